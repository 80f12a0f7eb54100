#include "hostdb/bridge/oracle_translator.h"

#include <sqlite3.h>

namespace hostdb::bridge {

struct OracleTranslator::Impl {
    Catalog catalog;
};

OracleTranslator::OracleTranslator(Catalog catalog) : d(std::make_unique<Impl>())
{
    d->catalog = std::move(catalog);
}

OracleTranslator::~OracleTranslator() = default;

db::TranslatedSql OracleTranslator::translate(const QString &oracleSql) const
{
    Q_UNUSED(oracleSql);
    throw db::DatabaseError(QStringLiteral("ORA-03001: unimplemented feature: translation"));
}

void registerOracleFunctions(sqlite3 *db)
{
    Q_UNUSED(db);
}

} // namespace hostdb::bridge
