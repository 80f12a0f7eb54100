#include "reports/trace/composition.h"

#include "reports/common/sql_texts.h"

#include <cmath>
#include <functional>

// Resources of a static library are dropped by the linker unless registered by name.
static void initTraceResources()
{
    Q_INIT_RESOURCE(trace);
}

namespace trace {

namespace {

using reports::Binding;
using reports::ComposedQuery;

// One filter of the inner select: when it applies, its condition and what
// it binds. A lot list binds LOTE_1..n (the condition's %1 is their list); a date range _INI and _FIM.
struct FilterRow {
    const char *condition;
    std::function<bool(const TraceFilter &)> applies;
    std::function<void(ComposedQuery &, const TraceFilter &, QString &condition)> bind;
};

Binding dateBinding(const QString &name, double day)
{
    return {name, db::FieldType::Date, db::Value::dateTime(std::floor(day))};
}

void bindRange(ComposedQuery &q, const char *parameter, const DateRange &r)
{
    const QString name = QString::fromLatin1(parameter);
    bind(q, dateBinding(name + QStringLiteral("_INI"), r.ini));
    bind(q, dateBinding(name + QStringLiteral("_FIM"), r.fim));
}

// In the order the conditions are appended: the lot side first.
const FilterRow kFilterRows[] = {
    {"  AND LA.NUMERO_LOTE IN (%1)",
     [](const TraceFilter &f) { return !f.lotes.isEmpty(); },
     [](ComposedQuery &q, const TraceFilter &f, QString &cond) {
         QStringList names;
         for (int i = 0; i < f.lotes.size(); ++i) {
             const QString n = QStringLiteral("LOTE_%1").arg(i + 1);
             names << QLatin1Char(':') + n;
             bind(q, {n, db::FieldType::Float, db::Value::floating(double(f.lotes[i]))});
         }
         cond = cond.arg(names.join(QStringLiteral(", ")));
     }},
    {"  AND LA.DATA_ABATE BETWEEN :DT_ABATE_INI AND :DT_ABATE_FIM + 0.99999",
     [](const TraceFilter &f) { return f.abate.ticked; },
     [](ComposedQuery &q, const TraceFilter &f, QString &) { bindRange(q, "DT_ABATE", f.abate); }},
    // A subquery each for origin and production day: the planner then starts from the lots or
    // entry lots that match instead of from every box of the company.
    {"  AND LA.ID_LOTE_ABATE IN (SELECT LAO.ID_LOTE_ABATE FROM KORVA_PEC.LOTE_ABATE LAO"
     " WHERE INSTR(UPPER(LAO.ORIGEM), UPPER(:ORIGEM)) > 0)",
     [](const TraceFilter &f) { return !f.origem.trimmed().isEmpty(); },
     [](ComposedQuery &q, const TraceFilter &f, QString &) {
         bind(q, {QStringLiteral("ORIGEM"), db::FieldType::String, db::Value::text(f.origem.trimmed())});
     }},
    {"  AND IPL.ID_ITEM_PEDIDO_LOTE IN (SELECT LEP.ID_ITEM_PEDIDO_LOTE FROM KORVA_PCP.LOTE_ENTRADA LEP"
     " WHERE LEP.DATA_PRODUCAO BETWEEN :DT_PROD_INI AND :DT_PROD_FIM + 0.99999)",
     [](const TraceFilter &f) { return f.producao.ticked; },
     [](ComposedQuery &q, const TraceFilter &f, QString &) { bindRange(q, "DT_PROD", f.producao); }},
    {"  AND ITPCP.ID_TABELA_PCP = :ID_TABELA_PCP",
     [](const TraceFilter &f) { return f.ordemProducao != 0; },
     [](ComposedQuery &q, const TraceFilter &f, QString &) {
         bind(q, {QStringLiteral("ID_TABELA_PCP"), db::FieldType::Float, db::Value::floating(double(f.ordemProducao))});
     }},
    {"  AND IPL.NUMERO_CAIXA = :CAIXA",
     [](const TraceFilter &f) { return !f.caixa.trimmed().isEmpty(); },
     [](ComposedQuery &q, const TraceFilter &f, QString &) {
         bind(q, {QStringLiteral("CAIXA"), db::FieldType::String, db::Value::text(f.caixa.trimmed())});
     }},
};

// The rows of both queries up to the grouping: base text, lot chain, filters, the printed code.
ComposedQuery composeRows(const TraceFilter &f, qint64 empresa, AccessMode mode)
{
    ComposedQuery q;
    q.sql = sqlLines(mode == AccessMode::Region ? QStringLiteral("rastreio") : QStringLiteral("rastreio_equipe"));
    q.sql << sqlLines(filtersOnLot(f) ? QStringLiteral("ligacao_lote_interna") : QStringLiteral("ligacao_lote_externa"));
    for (const FilterRow &r : kFilterRows) {
        if (!r.applies(f))
            continue;
        QString cond = QString::fromLatin1(r.condition);
        r.bind(q, f, cond);
        q.sql << cond;
    }
    bind(q, {QStringLiteral("EMPRESA"), db::FieldType::Float, db::Value::floating(double(empresa))});
    q.sql << sqlLines(QStringLiteral("fecha_selecao_interna"));
    if (!f.rastreabilidade.trimmed().isEmpty()) {
        q.sql << sqlLines(QStringLiteral("filtro_rastreabilidade"));
        bind(q, {QStringLiteral("RASTREABILIDADE"), db::FieldType::String, db::Value::text(f.rastreabilidade.trimmed())});
    }
    q.sql << sqlLines(QStringLiteral("agrupamento"));
    return q;
}

} // namespace

AccessMode accessModeOf(const QString &filtroDigitacaoPedido)
{
    return filtroDigitacaoPedido == QLatin1String("R") ? AccessMode::Region : AccessMode::Team;
}

void initResources()
{
    static const bool once = (initTraceResources(), true);
    (void)once;
}

QStringList sqlLines(const QString &name)
{
    initResources();
    return reports::sqlLines(QStringLiteral(":/trace/sql"), name);
}

bool filtersOnLot(const TraceFilter &f)
{
    return !f.lotes.isEmpty() || f.abate.ticked || !f.origem.trimmed().isEmpty();
}

ComposedQuery composeTrace(const TraceFilter &f, qint64 empresa, AccessMode mode)
{
    ComposedQuery q = composeRows(f, empresa, mode);
    q.sql << sqlLines(QStringLiteral("ordem"));
    return q;
}

ComposedQuery composeTotals(const TraceFilter &f, qint64 empresa, AccessMode mode)
{
    ComposedQuery rows = composeRows(f, empresa, mode);
    ComposedQuery q = rows;
    q.sql = sqlLines(QStringLiteral("totais"));
    q.sql << rows.sql << sqlLines(QStringLiteral("totais_fim"));
    return q;
}

} // namespace trace
