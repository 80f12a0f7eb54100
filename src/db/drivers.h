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

// The read snapshot (db/read_snapshot.h) on a connection of the driver; false when it is another's.
bool sqliteReadSnapshot(Connection *connection, bool begin, bool withTwin = false);
Connection *sqliteSnapshotTwin(Connection *connection);
bool odbcReadSnapshot(Connection *connection, bool begin);

} // namespace db
