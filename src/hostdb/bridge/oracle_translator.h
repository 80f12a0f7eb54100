#pragma once
// Oracle dialect bridge: turns the Oracle SQL the product sends into SQLite SQL that runs on the
// embedded host database with the same results (outer joins, NULL rules, date and number formats).

#include "db/driver.h"
#include "db/sqlite_extension.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;

namespace hostdb::bridge {

struct ColumnDef {
    QString name;          // upper case
    db::FieldType type;
};

struct RoutineDef {
    db::FieldType returnType;
    bool isProcedure;
};

// What the database holds, as the translator needs to know it.
struct Catalog {
    std::map<QString, std::vector<ColumnDef>> relations;   // key "KORVA_VEN.PEDIDO" (upper), also "DUAL"
    std::map<QString, RoutineDef> routines;                 // key "KORVA.PKG_KORVA.GET_EMPRESA", ...
};

class OracleTranslator {
public:
    explicit OracleTranslator(Catalog catalog);
    ~OracleTranslator();
    OracleTranslator(const OracleTranslator &) = delete;
    OracleTranslator &operator=(const OracleTranslator &) = delete;

    // Cached by text; thread-safe. Throws db::DatabaseError ("ORA-nnnnn: ...").
    db::TranslatedSql translate(const QString &oracleSql) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Registers the SQLite functions the translated SQL calls (to_char, to_date, trunc, lpad, ...).
// korva_user() and korva_sysdate() are not among them: the host database registers those.
void registerOracleFunctions(sqlite3 *db);

} // namespace hostdb::bridge
