#pragma once
// Settings of the own login: used only when Database1 logs in by itself (no host has lent its
// connection). Read from a settings file in the user's configuration folder, then from the
// environment, which wins. Passwords are never logged, shown or put into an error message.

#include "common/error.h"
#include "db/format.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace data {

// A setting that cannot be used; the message never holds a password.
class ConfigError : public korva::Error {
public:
    explicit ConfigError(const QString &message) : korva::Error(message) {}
};

struct OwnLoginSettings {
    QString driver = QStringLiteral("SQLITE");    // "SQLITE" (embedded file), "ODBC" or "ORACLE" (a server)
    QString serverName;                            // database file, or ODBC data source name
    QString userName;
    QString password;
    QString roleName = QStringLiteral("KORVA_USER");
    QString rolePassword;
    QString origin;                                // where they were read (for messages)

    // <user configuration folder>/korva/expedicao.conf: the file every plug-in read before each had
    // its own, and the data module's default.
    static QString defaultPath();
    // The settings file of the plug-in called `plugin`: <user configuration folder>/korva/<plugin>.conf;
    // while that file does not exist and defaultPath() does, defaultPath().
    static QString pathFor(const QString &plugin);
    // Reads `path` (a missing file gives the defaults; nothing is written), then applies the
    // environment: KORVA_DB_DRIVER, KORVA_DB_SERVER, KORVA_DB_USER,
    // KORVA_DB_PASSWORD, KORVA_DB_ROLE, KORVA_DB_ROLE_PASSWORD. Throws ConfigError when the file
    // exists but cannot be read or has a malformed line.
    static OwnLoginSettings load(const QString &path = defaultPath());
    // Writes the settings to `path`, readable and writable by the owner only (folder likewise).
    void save(const QString &path) const;

    // Design-time connection parameters of Database1 for these settings.
    QStringList connectionParams() const;
};

// The statement that enables the role. Both texts enter it unbound (the statement takes no
// parameters), so the role name must be a plain identifier and the password 29 upper-case letters
// and digits (ConfigError otherwise); the password is quoted, so one that begins with a digit is
// accepted by the server.
QString roleStatement(const QString &roleName, const QString &rolePassword);

// DEFAULT COMPANY as a number with the locale's decimal separator; 1 when empty or not a number.
double defaultCompany(const QString &value, const db::FormatSettings &fs = db::FormatSettings::current());

} // namespace data
