/*
 * Answers three questions about the user's companies with one query each: which are granted, how
 * one of them takes orders, and whether regions may be shown. Each function takes its SQL through
 * commonSqlLines, opens a local query on the given alias and copies plain values out before that
 * query goes out of scope. A missing row is no error: it gives an empty list, "R" or 0.
 */
#include "reports/common/company_access.h"

#include "db/query.h"
#include "reports/common/sql_texts.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares an external function, which has to
// be found at global scope.
static void initCommonResources()
{
    Q_INIT_RESOURCE(reports_common);
}

namespace reports {

QStringList commonSqlLines(const QString &name)
{
    // A local static is initialised once, even when threads race for the first call; the comma
    // expression gives the void call a value to store.
    static const bool once = (initCommonResources(), true);
    (void)once;
    return sqlLines(QStringLiteral(":/reports/sql"), name);
}

std::vector<Company> grantedCompanies(const QString &alias)
{
    db::Query q(alias);
    q.setSql(commonSqlLines(QStringLiteral("empresas")));
    q.open();
    std::vector<Company> out;
    for (; !q.eof(); q.next())
        out.push_back({q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(),
                       q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString()});
    return out;
}

QStringList filtroDigitacaoPedidoSql()
{
    return commonSqlLines(QStringLiteral("filtro_digitacao_pedido"));
}

QString filtroDigitacaoPedidoFrom(const std::optional<db::Value> &row)
{
    // Only a missing row gives "R"; a row that exists passes its own text on unchanged.
    return row ? row->toText() : QStringLiteral("R");
}

QString filtroDigitacaoPedido(qint64 codigoEmpresa, const QString &alias)
{
    db::Query q(alias);
    q.setSql(filtroDigitacaoPedidoSql());
    // A double holds whole numbers exactly up to 2^53 (about 9 * 10^15), so a twelve-digit code is
    // bound without rounding.
    q.paramByName(QStringLiteral("codigo_empresa")).setAsFloat(double(codigoEmpresa));
    q.open();
    std::optional<db::Value> row;
    if (!q.eof())
        row = q.fieldByName(QStringLiteral("filtro_digitacao_pedido")).value();
    return filtroDigitacaoPedidoFrom(row);
}

int visualizarRegioes(const QString &alias)
{
    db::Query q(alias);
    q.setSql(commonSqlLines(QStringLiteral("permissao")));
    q.open();
    return q.eof() ? 0 : int(q.fieldByName(QStringLiteral("VISUALIZAR_REGIOES")).asInteger());
}

} // namespace reports
