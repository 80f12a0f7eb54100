/*
 * Builds one shared host extension on first use and plugs it into the sqlite driver.
 */
#include "hostdb/core/hostdb.h"

#include <mutex>

namespace hostdb {

void install()
{
    static std::once_flag once;
    static std::shared_ptr<db::SqliteExtension> ext;
    std::call_once(once, [] { ext = makeExtension(); });
    if (db::sqliteExtension() != ext)
        db::installSqliteExtension(ext);
}

} // namespace hostdb
