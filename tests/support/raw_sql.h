/*
 * Opens an existing SQLite file for reading and writing and turns query results into strings that
 * tests can compare. The work is done in rows(): scalar() takes its first row and error() turns
 * its exception into text, while exec() passes the statement to hostdb::exec. The object owns the
 * connection, so the pointer from handle() is valid only as long as the object lives.
 */
#pragma once
// Small helpers over a raw SQLite handle for the host database tests.

#include "db/error.h"
#include "hostdb/core/schema.h"

#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace hostdb::test {

class RawDb {
public:
    explicit RawDb(const QString &path)
    {
        // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw db::DatabaseError(QStringLiteral("cannot open %1").arg(path));
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;
    sqlite3 *handle() const { return db_; }

    void exec(const QString &sql) { hostdb::exec(db_, sql.toUtf8().constData()); }

    // Every row, columns joined with '|', NULL as "<null>".
    QStringList rows(const QString &sql)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)));
        QStringList out;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList cols;
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                cols << (sqlite3_column_type(st, i) == SQLITE_NULL
                             ? QStringLiteral("<null>")
                             : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))));
            out << cols.join(QLatin1Char('|'));
        }
        // Copied before sqlite3_finalize, which can change the connection's message.
        const QString err = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        // A step can fail after some rows were read; those are then dropped.
        if (rc != SQLITE_DONE)
            throw db::DatabaseError(err);
        return out;
    }
    QString scalar(const QString &sql)
    {
        const QStringList r = rows(sql);
        // No row and a row holding NULL give different marker texts.
        return r.isEmpty() ? QStringLiteral("<none>") : r.first();
    }
    // The error text of a statement expected to fail ("" when it succeeds).
    QString error(const QString &sql)
    {
        try {
            rows(sql);
        } catch (const db::DatabaseError &e) {
            return e.message();
        }
        return QString();
    }

private:
    sqlite3 *db_ = nullptr;
};

} // namespace hostdb::test
