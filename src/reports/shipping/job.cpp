/*
 * Carries out a report run: it turns the filter state into a plan, opens the queries for that plan
 * and prepares the layouts with their data. The plan kept from the last run drives the later
 * steps, so execute has to come before preparing a layout or opening the rows again.
 */
#include "reports/shipping/job.h"

#include "data/helpers.h"
#include "report/model.h"
#include "report/query_pipeline.h"

namespace shipping {

ShippingJob::ShippingJob(const QString &alias) : ReportJob(kNadaParaImprimir), alias_(alias), queries_(alias) {}

ShippingJob::~ShippingJob() = default;

std::vector<Company> ShippingJob::companies() const
{
    return empresas(alias_);
}

bool ShippingJob::selectCompany(qint64 code)
{
    // An unknown code returns false and leaves the state untouched.
    for (const Company &c : companies())
        if (c.code == code) {
            selectCompany(c);
            return true;
        }
    return false;
}

void ShippingJob::selectCompany(const Company &company)
{
    // The order-entry mode is read for the company just set, so the two stay in step.
    state_.company = company;
    state_.filtroDigitacaoPedido = carregaFiltroDigitacaoPedido(company.code, alias_);
    state_.visualizarRegioes = visualizarRegioes(alias_);
}

void ShippingJob::describe(CodeField field)
{
    atualizaDescricao(state_, field, buscaValorNoBanco());
}

void ShippingJob::describeTicked()
{
    // Descriptions of unticked rows are left as they are, which saves their lookups.
    for (CodeField f : {CodeField::Regiao, CodeField::Romaneio, CodeField::Pedido, CodeField::Agente,
                        CodeField::Cliente, CodeField::Produto, CodeField::Op})
        if (codeRow(state_, f).ticked)
            describe(f);
}

const ShippingJob::Result &ShippingJob::execute()
{
    beginRun();
    // Dropped before the queries run, so a run that is not ready leaves no summary from an earlier
    // one.
    summary_.reset();
    result_ = queries_.execute(state_);
    if (ready()) {
        runHasRows(queries_.Q_Expedicao);
        summary_ = std::make_unique<report::QueryPipeline>(queries_.Q_ResumoAbate);
    }
    return result_;
}

db::Query &ShippingJob::openMainQueryOnly()
{
    // The layout choice is applied first because the plan is composed from the state. Clearing
    // result_ leaves only the new plan in it.
    aplicaEscolhaLayout(state_);
    result_ = {};
    result_.plan = composeRun(state_);
    queries_.abreExpedicao(result_.plan);
    return queries_.Q_Expedicao;
}

ShippingLayouts &ShippingJob::layouts()
{
    // Created on first use and then reused; user and logo are passed as functions, to be fetched
    // when asked for.
    if (!layouts_)
        layouts_ = std::make_unique<ShippingLayouts>(
            state_, [] { return data::UsuarioBanco(); }, [] { return data::LogoEmpresa(); });
    return *layouts_;
}

report::Pipeline &ShippingJob::summaryPipeline()
{
    // Comes before the dereference because summary_ is set only by a run that was ready.
    requireRows();
    return *summary_;
}

void ShippingJob::prepareRun()
{
    const RunPlan &plan = result_.plan;
    ShippingLayouts &l = layouts();
    // The notes are read only if the plan allows them and the user asked for them; otherwise an
    // empty text is passed.
    l.prepareRun(plan, plan.manifestNotes && state_.imprimirObservacao
                           ? observacoesRomaneio(state_.romaneio.code, alias_) : QString());
    l.bindPipelines(&mainPipeline(), summary_.get());
    author_ = data::UsuarioBanco();
}

report::Report &ShippingJob::layoutForRun()
{
    // A written document carries the report's name as its title and the database user as its author.
    report::Report &r = layouts().forLayout(result_.plan.layout);
    const QString name = state_.nomeRelatorio.trimmed();
    // A name of blanks trims to nothing and gives way to the default of the planned layout.
    r.documentTitle = !name.isEmpty() ? name : result_.plan.layout == Layout::Sintetico ? kNomeSintetico : kNomeAnalitico;
    r.author = author_;
    return r;
}

std::unique_ptr<db::Query> ShippingJob::openRowsApart()
{
    requireRows();
    // A second query on the same database, owned by the caller, can be read without moving the
    // main query's position.
    auto q = std::make_unique<db::Query>(queries_.Q_Expedicao.databaseName());
    ShippingQueries::abreExpedicao(*q, result_.plan);
    return q;
}

void ShippingJob::reopenRows()
{
    // Uses the stored plan, so filters changed since the run have no effect.
    queries_.abreExpedicao(result_.plan);
}

} // namespace shipping
