#pragma once
// The embedded host database plugs itself into the sqlite driver through this interface:
// it prepares every new connection (functions, per-connection state) and translates SQL.

#include "db/driver.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct sqlite3;

namespace db {

struct TranslatedSql {
    QString sql;                          // SQLite text
    QStringList paramNames;               // upper-case names, in SQLite's parameter order (?1, ?2, ...)
    std::vector<FieldType> columnTypes;   // per result column; Unknown = take the declared type
    // Per result column: the name of the parameter it is when it is a bare one (typed as the value
    // bound to it, so a bound date reads back as a date); empty otherwise.
    QStringList columnParams;
};

class SqliteExtension {
public:
    virtual ~SqliteExtension() = default;
    // Called once a connection is open; params are the Database's NAME=value list.
    // May throw DatabaseError (e.g. unknown user) to refuse the connection.
    virtual void onOpen(sqlite3 *handle, const QStringList &params) = 0;
    virtual void onClose(sqlite3 *handle) = 0;
    // Throws DatabaseError naming the construct when the text is outside the supported subset.
    virtual TranslatedSql translate(const QString &sql) = 0;
    virtual QString userName(sqlite3 *handle) const = 0;
    // The message a failure of the translated SQL reports (SQLite's own by default).
    virtual QString errorMessage(const QString &sqliteMessage) const { return sqliteMessage; }
    // Whether an empty text parameter is bound as NULL (Oracle's rule; SQLite keeps '' by default).
    virtual bool emptyTextIsNull() const { return false; }
};

// Installs the extension that every later sqlite connection uses (nullptr: plain SQLite,
// SQL passed unchanged with :NAME parameters).
void installSqliteExtension(std::shared_ptr<SqliteExtension> ext);
std::shared_ptr<SqliteExtension> sqliteExtension();

} // namespace db
