// A loadable SQLite extension with the host database's functions, so that the bare sqlite3 shell can
// run the bridge's translated text (".load"): the benchmark's reference run.
#include "hostdb/core/extension.h"

#include <QString>
#include <sqlite3.h>

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3 *db, char **errMsg,
                                                                             const void * /*api*/)
{
    const QString user = qEnvironmentVariable("KORVA_SQLITE_USER", QStringLiteral("DEMO"));
    try {
        hostdb::openSession(db, {QStringLiteral("USER NAME=") + user, QStringLiteral("DEFAULT COMPANY=1")});
    } catch (const std::exception &e) {
        if (errMsg)
            *errMsg = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}
