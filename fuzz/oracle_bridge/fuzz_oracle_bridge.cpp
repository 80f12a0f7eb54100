// Oracle dialect bridge on arbitrary text: the lexer, parser and emitter either translate it or
// raise an "ORA-" error; whatever they emit SQLite prepares (and runs without crashing) on a
// host database schema with the bridge's functions and the host packages. The only refusals of
// SQLite allowed are those the host database reports as Oracle errors of their own (a routine
// called with the wrong number of arguments, nesting deeper than SQLite's parser takes).

#include "db/error.h"
#include "fuzz_common.h"
#include "hostdb/bridge/oracle_translator.h"
#include "hostdb/core/extension.h"
#include "hostdb/core/hostdb.h"
#include "hostdb/core/schema.h"

#include <sqlite3.h>

namespace {

struct Host {
    sqlite3 *db = nullptr;
    hostdb::bridge::OracleTranslator translator{hostdb::catalog()};
    Host()
    {
        sqlite3_open(":memory:", &db);
        hostdb::createSchema(db);
        hostdb::exec(db, "INSERT INTO korva__usuario VALUES ('DEMO', 'Demo')");
        state = hostdb::openSession(db, {QStringLiteral("USER NAME=DEMO")});
        // A statement that runs away is stopped, not waited for.
        sqlite3_progress_handler(db, 10000, [](void *) { return 1; }, nullptr);
    }
    std::shared_ptr<hostdb::ConnectionState> state;
    std::shared_ptr<db::SqliteExtension> extension = hostdb::makeExtension();
};

Host &host()
{
    static Host *h = new Host;
    return *h;
}

void runAll(sqlite3 *db, const db::TranslatedSql &t, const db::SqliteExtension &ext)
{
    const QByteArray all = t.sql.toUtf8();
    const char *tail = all.constData();
    while (tail && *tail) {
        sqlite3_stmt *st = nullptr;
        const char *next = nullptr;
        if (sqlite3_prepare_v2(db, tail, -1, &st, &next) != SQLITE_OK) {
            const QString raw = QString::fromUtf8(sqlite3_errmsg(db));
            const QString reported = ext.errorMessage(raw);
            if (reported != raw && fuzz::clearOracleError(reported))
                return;
            fuzz::fail("SQLite cannot prepare the translation", raw + QLatin1Char('\n') + t.sql);
        }
        tail = next;
        if (!st)
            continue;
        for (int i = 0; i < 50 && sqlite3_step(st) == SQLITE_ROW; ++i) {
        }
        sqlite3_finalize(st);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    Host &h = host();
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    db::TranslatedSql t;
    try {
        t = h.translator.translate(sql);
    } catch (const db::DatabaseError &e) {
        fuzz::check(fuzz::clearOracleError(e.message()), "translation error without an ORA- message", e.message());
        return 0;
    }
    sqlite3_exec(h.db, "SAVEPOINT fuzz", nullptr, nullptr, nullptr);
    runAll(h.db, t, *h.extension);
    sqlite3_exec(h.db, "ROLLBACK TO fuzz; RELEASE fuzz", nullptr, nullptr, nullptr);
    return 0;
}
