#pragma once
// A small hand-built host database whose report answers are known, and helpers that compose the
// shipping report's texts the way the report form does and run them through db::Query.

#include "db/value.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace hostdb::test {

// Day numbers of the fixture: D is 09/12/2025.
constexpr double D = 46000;

// Builds the fixture file (users VE: all regions; V0: region 1 only; VZ: no region; NE: no employee row).
void buildReportFixture(const QString &path);

// The text of a file under src/reports/shipping/sql, split into lines; empty when absent.
QStringList shippingSql(const QString &name);
bool shippingSqlPresent();

struct Composition {
    QString base;                 // e.g. "analitico.sql"
    QStringList filters;          // condition lines appended to the inner WHERE list
    bool producao = false;        // production-date condition of the tail
    bool rastreabilidade = false; // extra sort line
    bool pedido = false;          // synthetic: detail columns
};
QStringList compose(const Composition &c);

using Row = std::map<QString, QString>;   // column (upper case) -> rendered cell
// Runs the text through the real data layer as user; params NAME -> value.
std::vector<Row> runQuery(const QString &dbPath, const QString &user, const QStringList &sql,
                          const std::map<QString, db::Value> &params, std::vector<QString> *dateColumns = nullptr);

// Renders a value: "<null>", numbers in the shortest form with a point, dates "dd/mm/yyyy hh:nn:ss".
QString render(const db::Value &v, bool isDate);

} // namespace hostdb::test
