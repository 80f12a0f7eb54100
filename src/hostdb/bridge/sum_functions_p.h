#pragma once
// Internal to the Oracle dialect bridge (korva_hostdb_bridge); not for use outside hostdb/bridge/.
// SUM and AVG over the embedded database with compensated summation (see sum_functions.cpp).

struct sqlite3;

namespace hostdb::bridge {

// Replaces SQLite's sum() and avg() (aggregate and window forms) on this connection.
void registerSumFunctions(sqlite3 *db);

} // namespace hostdb::bridge
