#include "hostdb/bridge/oracle_translator.h"

#include "hostdb/bridge/emitter_p.h"
#include "hostdb/bridge/parser_p.h"

#include <QHash>
#include <mutex>

namespace hostdb::bridge {

struct OracleTranslator::Impl {
    Catalog catalog;
    mutable std::mutex mutex;
    mutable QHash<QString, db::TranslatedSql> cache;
};

OracleTranslator::OracleTranslator(Catalog catalog) : d(std::make_unique<Impl>())
{
    d->catalog = std::move(catalog);
}

OracleTranslator::~OracleTranslator() = default;

db::TranslatedSql OracleTranslator::translate(const QString &oracleSql) const
{
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        auto it = d->cache.constFind(oracleSql);
        if (it != d->cache.constEnd())
            return *it;
    }
    // Parse and emit completely before anything is returned: a text outside the subset
    // fails as a whole.
    const auto statements = parseSql(oracleSql);
    Emitter emitter(d->catalog);
    db::TranslatedSql out = emitter.run(statements);
    // A role's password is not kept in memory longer than the call.
    for (const auto &s : statements)
        if (s.kind == ast::Statement::SetRole)
            return out;
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->cache.size() > 2000)
        d->cache.clear();
    d->cache.insert(oracleSql, out);
    return out;
}

} // namespace hostdb::bridge
