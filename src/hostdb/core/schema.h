#pragma once
// The host's objects as the embedded database holds them: one SQLite table or view per Oracle
// object (SCHEMA.NAME -> schema__name), with Oracle-style declared types.

#include "hostdb/bridge/oracle_translator.h"

#include <QString>
#include <vector>

struct sqlite3;

namespace hostdb {

struct ColumnSpec {
    const char *name;   // upper case
    const char *decl;   // declared type, e.g. "NUMBER", "VARCHAR2(60)", "DATE", "INTEGER PRIMARY KEY"
};

struct RelationSpec {
    const char *oracleName;            // "KORVA_VEN.PEDIDO"
    std::vector<ColumnSpec> columns;
    const char *viewSelect = nullptr;  // SQLite body of a view; nullptr for a table
};

struct RoutineSpec {
    const char *oracleName;            // "KORVA.PKG_KORVA.GET_EMPRESA"
    db::FieldType returnType;
    bool isProcedure;
};

// "KORVA_VEN.PEDIDO" -> "korva_ven__pedido"; "DUAL" -> "dual"; "A.B.C" -> "a__b__c".
QString sqliteName(const QString &oracleName);

const std::vector<RelationSpec> &relations();
const std::vector<RoutineSpec> &routines();

// What the dialect bridge needs to know of this database.
bridge::Catalog catalog();

// Creates every table and view (no indexes); DUAL gets its one row. Throws db::DatabaseError.
void createSchema(sqlite3 *db);
// The indexes for the report's joins and filters (created after bulk loading).
void createIndexes(sqlite3 *db);

// Runs SQL text on a raw handle; throws db::DatabaseError with SQLite's message.
void exec(sqlite3 *db, const char *sql);

} // namespace hostdb
