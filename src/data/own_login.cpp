/*
 * Reads, writes and checks the settings for a login made without a host. One table links each file
 * key to its field and environment variable, and drives parsing, the environment override and
 * saving alike. Loading goes from built-in defaults to the file, then to the environment, and last
 * refills an empty role or driver. The results then serve as the connection parameter list and,
 * once checked, as the role statement.
 */
#include "data/own_login.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace data {

namespace {

const char *const kSection = "OwnLogin";

struct Key {
    const char *name;
    QString OwnLoginSettings::*field;
    const char *env;
};

// A row added here is at once parsed, overridable from the environment and saved. The order is the
// order of the lines in a saved file.
const Key kKeys[] = {
    {"Driver", &OwnLoginSettings::driver, "KORVA_DB_DRIVER"},
    {"ServerName", &OwnLoginSettings::serverName, "KORVA_DB_SERVER"},
    {"UserName", &OwnLoginSettings::userName, "KORVA_DB_USER"},
    {"Password", &OwnLoginSettings::password, "KORVA_DB_PASSWORD"},
    {"RoleName", &OwnLoginSettings::roleName, "KORVA_DB_ROLE"},
    {"RolePassword", &OwnLoginSettings::rolePassword, "KORVA_DB_ROLE_PASSWORD"},
};

// Overwrites only the fields whose keys appear in the section, so the others keep what s already
// holds. Unknown keys are skipped, and of a repeated key the last one wins.
void parse(const QByteArray &data, const QString &path, OwnLoginSettings &s)
{
    // Splitting at the line feed alone is enough for Windows files too, as trimmed() drops the
    // carriage return.
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    bool inSection = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString t = lines.at(n).trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        // Any other section header switches reading off until the wanted section comes again.
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            inSection = t.mid(1, t.size() - 2).trimmed().compare(QLatin1String(kSection), Qt::CaseInsensitive) == 0;
            continue;
        }
        // This check comes before the section test, so a line without "=" or with nothing before
        // it is an error in a foreign section too.
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        // The line itself is never quoted back: it may hold a password.
        if (eq <= 0)
            throw ConfigError(QStringLiteral("Configuração do acesso próprio \"%1\" inválida na linha %2.")
                                  .arg(path).arg(n + 1));
        if (!inSection)
            continue;
        const QString name = t.left(eq).trimmed();
        for (const Key &k : kKeys) {
            // The value begins after the first "=", so it may contain more of them: "Password =
            // a=b" gives "a=b".
            if (name.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0)
                s.*k.field = t.mid(eq + 1).trimmed();
        }
    }
}

} // namespace

namespace {

QString settingsFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/korva");
}

} // namespace

QString OwnLoginSettings::defaultPath()
{
    return settingsFolder() + QStringLiteral("/expedicao.conf");
}

QString OwnLoginSettings::pathFor(const QString &plugin)
{
    const QString own = settingsFolder() + QLatin1Char('/') + plugin + QStringLiteral(".conf");
    // The shared file is chosen only when it exists and the plug-in's own does not; with neither
    // present the plug-in's own path is returned, so a later save there creates a separate file.
    if (!QFileInfo::exists(own) && QFileInfo::exists(defaultPath()))
        return defaultPath();
    return own;
}

OwnLoginSettings OwnLoginSettings::load(const QString &path)
{
    OwnLoginSettings s;
    s.origin = path;
    QFile f(path);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            throw ConfigError(QStringLiteral("Não foi possível ler a configuração do acesso próprio \"%1\": %2")
                                  .arg(path, f.errorString()));
        parse(f.readAll(), path, s);
    }
    for (const Key &k : kKeys) {
        // A variable that is set but empty still counts and clears the value from the file.
        if (qEnvironmentVariableIsSet(k.env))
            s.*k.field = qEnvironmentVariable(k.env);
    }
    // An empty key in the file or an empty variable may have wiped these two defaults, so they are
    // restored after both sources. The other fields may stay empty.
    if (s.roleName.isEmpty())
        s.roleName = QStringLiteral("KORVA_USER");
    if (s.driver.isEmpty())
        s.driver = QStringLiteral("SQLITE");
    return s;
}

void OwnLoginSettings::save(const QString &path) const
{
    const QFileInfo info(path);
    QDir dir = info.absoluteDir();
    if (!dir.exists()) {
        if (!QDir().mkpath(dir.absolutePath()))
            throw ConfigError(QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(dir.absolutePath()));
        // Only a folder created here is narrowed to its owner; one that already existed keeps its
        // permissions.
        QFile::setPermissions(dir.absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile f(path);
    // An existing file is narrowed before it is opened for writing, so the passwords are not
    // written while others may still read it. The permissions given to open() serve a file that is
    // new.
    if (f.exists() && !f.setPermissions(ownerOnly))
        throw ConfigError(QStringLiteral("Não foi possível proteger o arquivo \"%1\".").arg(path));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly))
        throw ConfigError(QStringLiteral("Não foi possível gravar a configuração do acesso próprio \"%1\": %2")
                              .arg(path, f.errorString()));
    QByteArray out;
    out += "; Own login of the shipping report plug-in: used only when no host lends its connection.\n"
           "; Driver: SQLITE (ServerName = database file), ODBC or ORACLE (ServerName = data source name).\n"
           "; RolePassword: 29 upper-case letters and digits.\n";
    out += '[';
    out += kSection;
    out += "]\n";
    for (const Key &k : kKeys) {
        out += k.name;
        out += '=';
        out += (this->*k.field).toUtf8();
        out += '\n';
    }
    // write() may only fill a buffer; flushing here brings a full disk to light while it can still
    // be reported.
    if (f.write(out) != out.size() || !f.flush())
        throw ConfigError(QStringLiteral("Não foi possível gravar a configuração do acesso próprio \"%1\": %2")
                              .arg(path, f.errorString()));
}

// The data module compares this list as a whole, order included, to see whether a host has changed
// the parameters, so equal settings must give an equal list.
QStringList OwnLoginSettings::connectionParams() const
{
    // SERVER NAME is the database file for SQLITE and the data source name for ODBC/ORACLE.
    const QStringList p{
        QStringLiteral("SERVER NAME=") + serverName,
        QStringLiteral("USER NAME=") + userName,
        QStringLiteral("PASSWORD=") + password,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
    return p;
}

QString roleStatement(const QString &roleName, const QString &rolePassword)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,127}$"));
    static const QRegularExpression passwordForm(QStringLiteral("^[A-Z0-9]{29}$"));
    // One letter and up to 127 further characters: "KORVA_USER" passes, "1ROLE" does not. The
    // message shows at most 40 characters of a rejected name.
    if (!identifier.match(roleName).hasMatch())
        throw ConfigError(QStringLiteral("O nome do papel de banco de dados configurado (\"%1\") não é um nome válido.")
                              .arg(roleName.left(40)));
    // Tested apart from the form, so that a missing password is reported as missing and not as
    // malformed.
    if (rolePassword.isEmpty())
        throw ConfigError(QStringLiteral("A senha do papel de banco de dados %1 não está configurada.").arg(roleName));
    // The form admits no quotation mark, so the password cannot end the quoted text early. The
    // message names the role, not the password.
    if (!passwordForm.match(rolePassword).hasMatch())
        throw ConfigError(QStringLiteral("A senha configurada para o papel de banco de dados %1 não tem a forma "
                                         "esperada (29 letras maiúsculas e algarismos).")
                              .arg(roleName));
    // Quoted: the server takes an unquoted password only when it begins with a letter.
    return QStringLiteral("SET ROLE %1 IDENTIFIED BY \"%2\"").arg(roleName, rolePassword);
}

double defaultCompany(const QString &value, const db::FormatSettings &fs)
{
    // Blank text gives company 1 without parsing; text that does not parse ends at the same value
    // through value_or.
    if (value.trimmed().isEmpty())
        return 1.0;
    return db::strToFloat(value, fs).value_or(1.0);
}

} // namespace data
