#include "hostdb/core/extension.h"

#include "db/driver_support.h"
#include "db/error.h"
#include "db/sqlite_files.h"
#include "hostdb/bridge/oracle_translator.h"
#include "hostdb/core/hostdb.h"
#include "hostdb/core/schema.h"

#include <sqlite3.h>

namespace hostdb {

namespace {

const char *kLogonDenied = "ORA-01017: invalid username/password; logon denied";

bool userExists(sqlite3 *db, const QString &user)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM korva__usuario WHERE username = ?1", -1, &st, nullptr) != SQLITE_OK) {
        const char *file = sqlite3_db_filename(db, "main");
        throw db::DatabaseError(QStringLiteral("%1 is not a host database (%2)")
                                    .arg(QString::fromUtf8(file ? file : ""), QString::fromUtf8(sqlite3_errmsg(db))));
    }
    const QByteArray u = user.toUtf8();
    sqlite3_bind_text(st, 1, u.constData(), u.size(), SQLITE_STATIC);
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)   // a damaged file says so, not "logon denied"
        throw db::DatabaseError(db::sqliteFailureText(db));
    return rc == SQLITE_ROW;
}

// Readers must never block a writer (a report reading for minutes while a host writes its hand-over
// rows): a file built before write-ahead logging was the default is switched to it on first open.
// The switch needs a moment alone with the file; when another connection holds it (or the file is
// read-only) the file stays as it is and the next open tries again.
void useWriteAheadLog(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) != SQLITE_OK)
        return;
    const bool wal = sqlite3_step(st) == SQLITE_ROW
        && sqlite3_stricmp(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "wal") == 0;
    sqlite3_finalize(st);
    const char *file = sqlite3_db_filename(db, "main");
    if (!wal && file && *file && !sqlite3_db_readonly(db, "main"))
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
}

std::optional<double> firstGrantedCompany(sqlite3 *db, const QString &user)
{
    sqlite3_stmt *st = nullptr;
    // A damaged file is an error in the database's words, never "no company".
    if (sqlite3_prepare_v2(db, "SELECT MIN(codigo_empresa) FROM korva__usuario_empresa WHERE username = ?1", -1,
                           &st, nullptr) != SQLITE_OK)
        throw db::DatabaseError(db::sqliteFailureText(db));
    const QByteArray u = user.toUtf8();
    sqlite3_bind_text(st, 1, u.constData(), u.size(), SQLITE_STATIC);
    std::optional<double> r;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        r = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw db::DatabaseError(db::sqliteFailureText(db));
    return r;
}

} // namespace

std::shared_ptr<ConnectionState> openSession(sqlite3 *handle, const QStringList &params)
{
    // A misspelt double-quoted identifier must be an error, not a string.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // A 32 MB page cache, which also bounds the memory of a sort; sorts, groupings and DISTINCT
    // larger than that go to temporary files in the system's temporary folder (SQLITE_TMPDIR, TMPDIR,
    // else /var/tmp or /tmp), so a report of a whole history does not hold its rows in memory.
    sqlite3_exec(handle, "PRAGMA cache_size=-32768; PRAGMA temp_store=FILE;", nullptr, nullptr, nullptr);

    auto state = std::make_shared<ConnectionState>();
    state->user = db::paramOf(params, QStringLiteral("USER NAME")).trimmed().toUpper();
    if (state->user.isEmpty() || !userExists(handle, state->user))
        throw db::DatabaseError(QString::fromLatin1(kLogonDenied));
    useWriteAheadLog(handle);   // a host database, and a user of it: the file may be changed

    QString company = db::paramOf(params, QStringLiteral("DEFAULT COMPANY")).trimmed();
    company.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double c = company.toDouble(&ok);
    state->company = ok ? std::optional<double>(c) : firstGrantedCompany(handle, state->user);
    // The session language, as the client set it at login (1 when missing or not 1 to 3).
    const int language = db::paramOf(params, QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    state->language = ok && language >= 1 && language <= 3 ? language : 1;

    bridge::registerOracleFunctions(handle);
    registerPackages(handle, state);
    return state;
}

HostExtension::HostExtension() = default;
HostExtension::~HostExtension() = default;

void HostExtension::onOpen(sqlite3 *handle, const QStringList &params)
{
    auto state = openSession(handle, params);
    std::lock_guard lock(mutex_);
    states_[handle] = std::move(state);
}

void HostExtension::onClose(sqlite3 *handle)
{
    std::lock_guard lock(mutex_);
    states_.erase(handle);
}

const bridge::OracleTranslator &HostExtension::translator()
{
    std::call_once(translatorOnce_, [this] { translator_ = std::make_unique<bridge::OracleTranslator>(catalog()); });
    return *translator_;
}

db::TranslatedSql HostExtension::translate(const QString &sql)
{
    return translator().translate(sql);
}

QString HostExtension::userName(sqlite3 *handle) const
{
    std::lock_guard lock(mutex_);
    auto it = states_.find(handle);
    return it == states_.end() ? QString() : it->second->user;
}

QString HostExtension::errorMessage(const QString &sqliteMessage) const
{
    static const QLatin1String noTable("no such table: ");
    // SQLite's parser has a shallower stack than the bridge's limit for some constructs.
    if (sqliteMessage == QLatin1String("parser stack overflow")
        || sqliteMessage.startsWith(QLatin1String("Expression tree is too large")))
        return QStringLiteral("ORA-03001: unimplemented feature: a statement nested this deep (%1)").arg(sqliteMessage);
    // A host routine called with the wrong number of arguments.
    static const QLatin1String wrongArgs("wrong number of arguments to function ");
    if (sqliteMessage.startsWith(wrongArgs)) {
        QString name = sqliteMessage.mid(wrongArgs.size());
        name.chop(name.endsWith(QLatin1String("()")) ? 2 : 0);
        name = name.split(QStringLiteral("__")).join(QLatin1Char('.')).toUpper();
        return QStringLiteral("ORA-06553: PLS-306: wrong number or types of arguments in call to '%1'").arg(name);
    }
    if (!sqliteMessage.startsWith(noTable))
        return sqliteMessage;
    QStringList parts = sqliteMessage.mid(noTable.size()).trimmed().split(QStringLiteral("__"));
    for (QString &part : parts)
        part = QLatin1Char('"') + part.toUpper() + QLatin1Char('"');
    return QStringLiteral("ORA-00942: table or view %1 does not exist").arg(parts.join(QLatin1Char('.')));
}

std::shared_ptr<ConnectionState> HostExtension::state(sqlite3 *handle) const
{
    std::lock_guard lock(mutex_);
    auto it = states_.find(handle);
    return it == states_.end() ? nullptr : it->second;
}

std::shared_ptr<db::SqliteExtension> makeExtension()
{
    return std::make_shared<HostExtension>();
}

} // namespace hostdb
