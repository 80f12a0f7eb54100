#pragma once
// Driver factories (internal to the data-access layer; use openConnection()).

#include "db/driver.h"
#include "db/driver_support.h"
#include <QStringList>
#include <memory>

namespace db {

std::unique_ptr<Connection> openSqliteConnection(const QStringList &params);
// driverName: "ODBC" or "ORACLE" (what driverName() of the connection reports).
std::unique_ptr<Connection> openOdbcConnection(const QStringList &params, const QString &driverName);

} // namespace db
