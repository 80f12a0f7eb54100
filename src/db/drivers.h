#pragma once
// Driver factories (internal to the data-access layer; use openConnection()).

#include "db/driver.h"
#include <QStringList>
#include <memory>

namespace db {

std::unique_ptr<Connection> openSqliteConnection(const QStringList &params);
// driverName: "ODBC" or "ORACLE" (what driverName() of the connection reports).
std::unique_ptr<Connection> openOdbcConnection(const QStringList &params, const QString &driverName);

// NAME=value look-up without regard to case, shared by the drivers.
QString paramOf(const QStringList &params, const QString &name);

} // namespace db
