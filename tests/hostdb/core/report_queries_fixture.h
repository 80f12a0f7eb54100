#pragma once
// A small hand-built host database whose report answers are known, and helpers that run the shipping
// report's composed texts through db::Query.

#include "db/value.h"
#include "reports/shipping/composition.h"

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

// The report form's state for a base text ("analitico.sql", "sintetico_equipe_rast.sql", ...) of a
// company: layout, order-entry mode and traceability option chosen for it, every filter row unticked.
shipping::FilterState reportState(const QString &base, qint64 empresa);

using Row = std::map<QString, QString>;   // column (upper case) -> rendered cell
// Runs a composed text with its parameters through the real data layer as user.
std::vector<Row> runQuery(const QString &dbPath, const QString &user, const shipping::ComposedQuery &query,
                          std::vector<QString> *dateColumns = nullptr);

// Renders a value: "<null>", numbers in the shortest form with a point, dates "dd/mm/yyyy hh:nn:ss".
QString render(const db::Value &v, bool isDate);

} // namespace hostdb::test
