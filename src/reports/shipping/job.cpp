#include "reports/shipping/job.h"

#include "data/helpers.h"
#include "report/model.h"
#include "report/query_pipeline.h"

namespace shipping {

// The main query's pipeline, reporting the rows the report reads.
class ShippingJob::CountingPipeline : public report::QueryPipeline {
public:
    CountingPipeline(db::Query &q, const Progress &p) : QueryPipeline(q), progress_(p) {}
    void next() override
    {
        QueryPipeline::next();
        if (progress_)
            progress_(QStringLiteral("relatório"), ++rows_);
    }

private:
    const Progress &progress_;
    qint64 rows_ = 0;
};

ShippingJob::ShippingJob(const QString &alias) : alias_(alias), run_(alias) {}

ShippingJob::~ShippingJob() = default;

std::vector<Company> ShippingJob::companies() const
{
    return empresas(alias_);
}

bool ShippingJob::selectCompany(qint64 code)
{
    for (const Company &c : companies())
        if (c.code == code) {
            selectCompany(c);
            return true;
        }
    return false;
}

void ShippingJob::selectCompany(const Company &company)
{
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
    for (CodeField f : {CodeField::nEdit6, CodeField::nEdit1, CodeField::nEdit2, CodeField::nEdit5,
                        CodeField::nEdit4, CodeField::nEdit3, CodeField::nEdit7})
        if (codeRow(state_, f).ticked)
            describe(f);
}

const ShippingJob::Result &ShippingJob::execute()
{
    prepared_ = false;
    lastReader_ = Reader::None;
    main_.reset();
    summary_.reset();
    result_ = run_.execute(state_);
    if (ready()) {
        main_ = std::make_unique<CountingPipeline>(run_.Q_Expedicao, progress_);
        summary_ = std::make_unique<report::QueryPipeline>(run_.Q_ResumoAbate);
    }
    return result_;
}

db::Query &ShippingJob::openMainQueryOnly()
{
    aplicaEscolhaLayout(state_);
    result_ = {};
    result_.plan = composeRun(state_);
    run_.abreExpedicao(result_.plan);
    return run_.Q_Expedicao;
}

void ShippingJob::requireRows() const
{
    if (!main_)
        throw report::ReportError(kNadaParaImprimir);
}

ShippingLayouts &ShippingJob::layouts()
{
    if (!layouts_)
        layouts_ = std::make_unique<ShippingLayouts>(
            state_, [] { return data::UsuarioBanco(); }, [] { return data::LogoEmpresa(); });
    return *layouts_;
}

report::Pipeline &ShippingJob::mainPipeline()
{
    requireRows();
    return *main_;
}

report::Pipeline &ShippingJob::summaryPipeline()
{
    requireRows();
    return *summary_;
}

report::Report &ShippingJob::report()
{
    requireRows();
    ShippingLayouts &l = layouts();
    if (!prepared_) {
        const RunPlan &plan = result_.plan;
        l.prepareRun(plan, plan.manifestNotes && state_.imprimirObservacao
                               ? observacoesRomaneio(state_.romaneio.code, alias_) : QString());
        l.bindPipelines(main_.get(), summary_.get());
        author_ = data::UsuarioBanco();
        prepared_ = true;
    }
    // A written document carries the report's name as its title and the database user as its author.
    report::Report &r = l.forLayout(result_.plan.layout);
    const QString name = state_.nomeRelatorio.trimmed();
    r.documentTitle = !name.isEmpty() ? name : result_.plan.layout == Layout::Sintetico ? kNomeSintetico : kNomeAnalitico;
    r.author = author_;
    // A spreadsheet read the query on its own: closed, the pipeline opens it from the start.
    if (lastReader_ == Reader::Rows)
        run_.Q_Expedicao.close();
    lastReader_ = Reader::Report;
    return r;
}

std::unique_ptr<db::Query> ShippingJob::openRowsApart()
{
    requireRows();
    auto q = std::make_unique<db::Query>(run_.Q_Expedicao.databaseName());
    ShippingRun::abreExpedicao(*q, result_.plan);
    return q;
}

db::Query &ShippingJob::rows()
{
    requireRows();
    if (lastReader_ != Reader::None)
        run_.abreExpedicao(result_.plan);
    lastReader_ = Reader::Rows;
    return run_.Q_Expedicao;
}

output::ExportResult ShippingJob::exportTo(const output::Exporter &exporter, const output::ExportTarget &target)
{
    return exporter.write(*this, target);
}

output::ExportResult ShippingJob::exportTo(output::ExportFormat format, const output::ExportTarget &target)
{
    return exportTo(*output::makeExporter(format), target);
}

} // namespace shipping
