/*
 * Checks the filter, builds one query from SQL pieces and runs it for the company report.
 * execute() resets the result, stops at a refused filter, then composes and opens the query and
 * ends as Empty or Ready. The composed query is kept from that run, so reopenRows() can bind and
 * open it again for a further reader even if the filter has changed since. prepareRun() has to
 * come before layoutForRun(), which uses the layout and the author it sets.
 */
#include "example_report/company_list.h"

#include "data/helpers.h"
#include "report/layout.h"
#include "report/model.h"
#include "reports/common/sql_texts.h"

// The SQL texts and the layout are resources of this static library: registered by name before
// the first read, or the linker drops them.
static void initExampleResources()
{
    // Q_INIT_RESOURCE does not work inside a namespace, so this function stands outside example.
    Q_INIT_RESOURCE(example);
}

namespace example {

std::optional<CheckFailure> checkFilter(const CompanyFilter &f)
{
    if (f.codeTicked && (f.minCode < 0 || f.minCode > kMaxCode))
        return CheckFailure{QStringLiteral("Código inválido!!!"), QStringLiteral("nEditCodigo")};
    // Trimmed before counting, as composeCompanies() trims too: mt with blanks around it passes
    // and is bound as MT.
    if (f.ufTicked && f.uf.trimmed().size() != 2)
        return CheckFailure{QStringLiteral("Informe a UF!!!"), QStringLiteral("sEditUf")};
    return std::nullopt;
}

QStringList sqlLines(const QString &name)
{
    static const bool once = (initExampleResources(), true);
    (void)once;
    return reports::sqlLines(QStringLiteral(":/example/sql"), name);
}

reports::ComposedQuery composeCompanies(const CompanyFilter &f)
{
    reports::ComposedQuery q;
    q.sql = sqlLines(QStringLiteral("empresas"));
    if (f.codeTicked) {
        q.sql << sqlLines(QStringLiteral("filtro_codigo"));
        // Bound as floating point without loss: a double holds every whole number up to 2^53
        // exactly, far beyond kMaxCode.
        bind(q, {QStringLiteral("CODIGO_INICIAL"), db::FieldType::Float, db::Value::floating(double(f.minCode))});
    }
    if (f.ufTicked) {
        q.sql << sqlLines(QStringLiteral("filtro_uf"));
        bind(q, {QStringLiteral("UF"), db::FieldType::String, db::Value::text(f.uf.trimmed().toUpper())});
    }
    q.sql << sqlLines(QStringLiteral("ordem"));
    return q;
}

CompanyListJob::CompanyListJob(const QString &alias) : ReportJob(kNadaParaImprimir), Q_Empresas(alias)
{
    // The rows can be read forward only, hence reopenRows() for a further reading.
    Q_Empresas.setUniDirectional(true);
}

CompanyListJob::~CompanyListJob() = default;

const CompanyListJob::Result &CompanyListJob::execute()
{
    beginRun();
    result_ = {};
    result_.check = checkFilter(filter_);
    if (result_.check)
        return result_;
    composed_ = composeCompanies(filter_);
    openQuery();
    if (Q_Empresas.eof()) {
        result_.outcome = Outcome::Empty;
        return result_;
    }
    runHasRows(Q_Empresas);
    result_.outcome = Outcome::Ready;
    return result_;
}

void CompanyListJob::openQuery()
{
    reports::bindComposed(Q_Empresas, composed_);
    Q_Empresas.open();
}

void CompanyListJob::reopenRows()
{
    openQuery();
}

void CompanyListJob::prepareRun()
{
    if (!layout_) {
        initExampleResources();
        layout_ = report::loadLayout(QStringLiteral(":/example/layouts/empresas.json"));
    }
    layout_->bindPipeline(QStringLiteral("ppEmpresas"), &mainPipeline());
    author_ = data::UsuarioBanco();
}

report::Report &CompanyListJob::layoutForRun()
{
    report::Report &r = *layout_;
    const QString title = filter_.title.trimmed();
    // A title made of blanks counts as none and gives the default. The document title below copies
    // the caption, so the two agree.
    r.element(QStringLiteral("ppLabelTitulo")).caption = title.isEmpty() ? QStringLiteral("Relação de Empresas") : title;
    r.element(QStringLiteral("ppLabelUsuario")).caption = QStringLiteral("Usuário: ") + author_;
    r.documentTitle = r.element(QStringLiteral("ppLabelTitulo")).caption;
    r.author = author_;
    return r;
}

} // namespace example
