#include "reports/trace/job.h"

#include "reports/trace/composition.h"

#include "data/helpers.h"
#include "db/format.h"
#include "report/layout.h"
#include "report/model.h"

namespace trace {

namespace {

using reports::kNadaParaImprimir;

QString kilos(double v)
{
    return db::formatFloat(QStringLiteral("#,0.000"), v) + QStringLiteral(" kg");
}

QString count(double v)
{
    return db::formatFloat(QStringLiteral("#,0"), v);
}

} // namespace

TraceJob::TraceJob(const QString &alias) : ReportJob(kNadaParaImprimir), alias_(alias), Q_Rastreio(alias)
{
    Q_Rastreio.setUniDirectional(true);
}

TraceJob::~TraceJob() = default;

std::vector<Company> TraceJob::companies() const
{
    return reports::grantedCompanies(alias_);
}

qint64 TraceJob::runCompany() const
{
    if (filter_.empresa != 0)
        return filter_.empresa;
    return data::EmpresaAtual().toInt();
}

void TraceJob::compose(qint64 empresa)
{
    const AccessMode mode = accessModeOf(reports::filtroDigitacaoPedido(empresa, alias_));
    composed_ = composeTrace(filter_, empresa, mode);
    totalsComposed_ = composeTotals(filter_, empresa, mode);
}

const TraceJob::Result &TraceJob::execute()
{
    beginRun();
    result_ = {};
    Q_Rastreio.close();
    auto refuse = [this](CheckFailure c) -> const Result & {
        result_.message = c.message;
        result_.check = std::move(c);
        return result_;
    };
    if (auto c = checkFilter(filter_))
        return refuse(*c);
    const qint64 empresa = runCompany();
    if (empresa == 0)
        return refuse({QStringLiteral("Empresa: selecione a empresa!!!"), QStringLiteral("cbEmpresa")});
    companyName_.clear();
    for (const Company &c : companies())
        if (c.code == empresa)
            companyName_ = c.name;
    if (companyName_.isEmpty())
        return refuse({QStringLiteral("Empresa: a empresa %1 não está liberada para o usuário!!!").arg(empresa),
                       QStringLiteral("cbEmpresa")});

    compose(empresa);
    searched_ = describeFilter(filter_);
    result_.totals = readTotals();
    if (result_.totals.boxes == 0) {
        result_.outcome = Outcome::Empty;
        result_.message = kNenhumaCaixa.arg(searched_.join(QStringLiteral("; ")));
        return result_;
    }
    openQuery();
    if (Q_Rastreio.eof()) {
        result_.outcome = Outcome::Empty;
        result_.message = kNenhumaCaixa.arg(searched_.join(QStringLiteral("; ")));
        return result_;
    }
    runHasRows(Q_Rastreio);
    result_.outcome = Outcome::Ready;
    return result_;
}

TraceJob::Totals TraceJob::readTotals()
{
    db::Query q(alias_);
    reports::bindComposed(q, totalsComposed_);
    q.open();
    Totals t;
    if (q.eof())
        return t;
    t.customers = q.fieldByName(QStringLiteral("CLIENTES")).asInteger();
    t.boxes = q.fieldByName(QStringLiteral("CAIXAS")).asInteger();
    t.pieces = q.fieldByName(QStringLiteral("PECAS")).asFloat();
    t.net = q.fieldByName(QStringLiteral("PESO")).asFloat();
    t.gross = q.fieldByName(QStringLiteral("PESO_BRUTO")).asFloat();
    return t;
}

void TraceJob::openQuery()
{
    reports::bindComposed(Q_Rastreio, composed_);
    Q_Rastreio.open();
    for (const char *name : {"PESO", "PESO_BRUTO"})
        if (db::Field *f = Q_Rastreio.findField(QString::fromLatin1(name)))
            f->setDisplayFormat(QStringLiteral("#,0.000"));
}

db::Query &TraceJob::openMainQueryOnly()
{
    compose(runCompany());
    openQuery();
    return Q_Rastreio;
}

std::unique_ptr<db::Query> TraceJob::openRowsApart()
{
    auto q = std::make_unique<db::Query>(alias_);
    reports::bindComposed(*q, composed_);
    q->open();
    return q;
}

void TraceJob::reopenRows()
{
    openQuery();
}

void TraceJob::prepareRun()
{
    if (!layout_) {
        initResources();
        layout_ = report::loadLayout(QStringLiteral(":/trace/layouts/rastreio.json"));
    }
    layout_->bindPipeline(QStringLiteral("ppRastreio"), &mainPipeline());
    author_ = data::UsuarioBanco();
}

report::Report &TraceJob::layoutForRun()
{
    report::Report &r = *layout_;
    const Totals &t = result_.totals;
    r.element(QStringLiteral("ppLabelEmpresa")).caption = companyName_;
    r.element(QStringLiteral("ppMemoPesquisa")).caption = searched_.join(QLatin1Char('\n'));
    r.element(QStringLiteral("ppLabelEncontrado")).caption =
        QStringLiteral("Encontrado: %1 %2, %3 %4, %5 líquidos (%6 brutos), %7 peças")
            .arg(count(double(t.customers)), t.customers == 1 ? QStringLiteral("cliente") : QStringLiteral("clientes"),
                 count(double(t.boxes)), t.boxes == 1 ? QStringLiteral("caixa") : QStringLiteral("caixas"),
                 kilos(t.net), kilos(t.gross), count(t.pieces));
    r.element(QStringLiteral("ppLabelUsuario")).caption = QStringLiteral("Usuário: ") + author_;
    r.documentTitle = QStringLiteral("Rastreio de Lote");
    r.author = author_;
    return r;
}

} // namespace trace
