#pragma once
// What every report needs to know of the user's companies: the companies granted to the user and
// how a company takes orders (region or sales-team mode), which decides the access clause of a
// report's query.

#include "data/alias.h"
#include "db/value.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace reports {

// A company granted to the user: its code and its shown text ("(01) NAME").
struct Company {
    qint64 code = 0;
    QString name;
};

// The texts of this library (":/reports/sql/<name>.sql").
QStringList commonSqlLines(const QString &name);

// Q_Empresa: the companies granted to the user, ordered by the shown text.
std::vector<Company> grantedCompanies(const QString &alias = data::hostAlias());

// CarregaFiltroDigitacaoPedido: the company's order-entry filter mode ("R" without a row). "R" is
// region mode (region-per-user grants), anything else team mode (team-per-user grants).
QStringList filtroDigitacaoPedidoSql();
QString filtroDigitacaoPedidoFrom(const std::optional<db::Value> &row);   // null (no row): "R"
QString filtroDigitacaoPedido(qint64 codigoEmpresa, const QString &alias = data::hostAlias());

// Q_Permissao: VISUALIZAR_REGIOES of the user's employee row (0 without one).
int visualizarRegioes(const QString &alias = data::hostAlias());

} // namespace reports
