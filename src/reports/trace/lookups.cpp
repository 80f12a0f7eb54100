/*
 * Builds the search requests for lots and production orders, and turns a choice into the lot
 * field's text or an order's description. Both requests get their SQL from lookupText, which
 * registers the resource before reading it. The company number is joined to the very end, so each
 * SQL text must finish where that value belongs.
 */
#include "reports/trace/lookups.h"

#include "data/helpers.h"
#include "reports/common/sql_texts.h"
#include "reports/trace/filter.h"

// The lookup texts are resources of this static library: registered before the first read.
static void initTraceLookupResources()
{
    // Q_INIT_RESOURCE must not be expanded inside a namespace, so this helper stands ahead of
    // trace.
    Q_INIT_RESOURCE(trace);
}

namespace trace {

namespace {

QString lookupText(const char *name, qint64 company)
{
    initTraceLookupResources();
    return reports::sqlText(QStringLiteral(":/trace/sql"), QString::fromLatin1(name)) + QString::number(company);
}

} // namespace

LookupRequest loteLookup(qint64 company)
{
    LookupRequest r;
    r.sql = lookupText("lookup_lotes", company);
    r.defaultField = 3;
    r.defaultOperator = 3;
    return r;
}

LookupRequest ordemProducaoLookup(qint64 company)
{
    LookupRequest r;
    r.sql = lookupText("lookup_ordem_producao", company);
    r.defaultField = 2;
    r.defaultOperator = 3;
    return r;
}

QString addLote(const QString &text, qint64 lote)
{
    const QString number = QString::number(lote);
    if (const std::optional<QList<qint64>> listed = parseLotes(text); listed && listed->contains(lote))
        return text;
    // Trailing commas go first: "12, 15, ," is cut to "12, 15" and adding 18 gives "12, 15, 18".
    // Text of commas alone becomes just the number.
    QString head = text.trimmed();
    while (head.endsWith(QLatin1Char(',')))
        head = head.chopped(1).trimmed();
    return head.isEmpty() ? number : head + QStringLiteral(", ") + number;
}

QString ordemProducaoDescricao(qint64 ordem)
{
    if (ordem <= 0)
        return {};
    return data::BuscaValor(QStringLiteral("KORVA_PCP.TABELA_PCP"), QStringLiteral("DESCRICAO"),
                            QStringLiteral("ID_TABELA_PCP"), {}, db::Value::floating(double(ordem)))
        .toText();
}

} // namespace trace
