#include "hostdb/core/extension.h"

#include "db/driver_support.h"
#include "db/error.h"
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
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

std::optional<double> firstGrantedCompany(sqlite3 *db, const QString &user)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT MIN(codigo_empresa) FROM korva__usuario_empresa WHERE username = ?1", -1,
                           &st, nullptr) != SQLITE_OK)
        return std::nullopt;
    const QByteArray u = user.toUtf8();
    sqlite3_bind_text(st, 1, u.constData(), u.size(), SQLITE_STATIC);
    std::optional<double> r;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        r = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    return r;
}

} // namespace

std::shared_ptr<ConnectionState> openSession(sqlite3 *handle, const QStringList &params)
{
    // A misspelt double-quoted identifier must be an error, not a string.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_exec(handle, "PRAGMA cache_size=-32768; PRAGMA temp_store=MEMORY;", nullptr, nullptr, nullptr);

    auto state = std::make_shared<ConnectionState>();
    state->user = db::paramOf(params, QStringLiteral("USER NAME")).trimmed().toUpper();
    if (state->user.isEmpty() || !userExists(handle, state->user))
        throw db::DatabaseError(QString::fromLatin1(kLogonDenied));

    QString company = db::paramOf(params, QStringLiteral("DEFAULT COMPANY")).trimmed();
    company.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double c = company.toDouble(&ok);
    state->company = ok ? std::optional<double>(c) : firstGrantedCompany(handle, state->user);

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
