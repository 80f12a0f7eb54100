#pragma once
// A small host database for the data module and hand-over tests: the schema of the embedded host
// database, a few companies (one with a bitmap logo, one with none, one with a corrupt blob), two
// users (VENDAS's first granted company is 2, HOST's 3) and whatever hand-over rows a test writes. The "host" opens its own connection and lends it.

#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "db/session.h"
#include "hostdb/core/hostdb.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "../support/sqlite_file.h"
#include <sqlite3.h>

#include <memory>

namespace fixture {

inline const QString kRolePassword = QStringLiteral("K0RVA1USER2PASSWORD3FOR4TEST5");   // 29

inline QByteArray bitmap(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkRed);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return out;
}

// Runs SQLite statements on the file directly (the host's own tooling, outside the product).
inline void sqlite(const QString &path, const char *sql, const QByteArray &blob = {})
{
    if (blob.isNull()) {
        execSqlite(path, sql);
        return;
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_bind_blob(st, 1, blob.constData(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

struct HostDatabase {
    QTemporaryDir dir;
    QString path;

    HostDatabase()
    {
        hostdb::install();
        path = dir.filePath("host.db");
        hostdb::createEmptyDatabase(path, kRolePassword);
        sqlite(path,
               "INSERT INTO korva__usuario(username, nome) VALUES ('VENDAS', 'Vendas'), ('HOST', 'Host');"
               "INSERT INTO korva__usuario_empresa VALUES ('VENDAS', 2), ('VENDAS', 3), ('HOST', 3);"
               "INSERT INTO korva_fis__empresa(codigo_empresa, razao_social, uf) VALUES"
               " (1, 'Frigorífico São joão ltda', 'SP'),"
               " (2, 'abc carnes', 'PR'),"
               " (3, 'Zeta', 'MT');");
        sqlite(path, "UPDATE korva_fis__empresa SET logotipo = ?1 WHERE codigo_empresa = 1", bitmap(12, 7));
        sqlite(path, "UPDATE korva_fis__empresa SET logotipo = ?1 WHERE codigo_empresa = 3",
               QByteArray("BM this is not a bitmap at all"));
    }

    QStringList connectParams(const QString &user = QStringLiteral("HOST")) const
    {
        return {QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + user};
    }
};

// The host's side: its own database component on the host database, logged in; its handle is lent.
struct Host {
    db::Database database;
    explicit Host(const HostDatabase &hdb, db::Session *session = nullptr,
                  const QString &alias = QStringLiteral("HOSTAPP"))
        : database(alias, session)
    {
        database.setDriverName(QStringLiteral("SQLITE"));
        database.setParams(hdb.connectParams());
        database.open();
    }
    db::ConnectionHandle handle() { return database.handle(); }

    void exec(const QString &sql)
    {
        db::Query q(database.alias(), &database.session());
        q.setSql(sql);
        q.execSql();
    }
    void addHandOverRow(const QString &name, const QString &value, double order, bool nullValue = false)
    {
        db::Query q(database.alias(), &database.session());
        q.setSql(QStringLiteral("insert into korva.korva_session (name, c_value, n_value) values (:n, :c, :o)"));
        q.paramByName(QStringLiteral("n")).setAsString(name);
        if (nullValue) {
            q.paramByName(QStringLiteral("c")).setDataType(db::FieldType::String);
            q.paramByName(QStringLiteral("c")).clear();
        } else {
            q.paramByName(QStringLiteral("c")).setAsString(value);
        }
        q.paramByName(QStringLiteral("o")).setAsFloat(order);
        q.execSql();
    }
    QStringList sessionRowNames()
    {
        db::Query q(database.alias(), &database.session());
        q.setSql(QStringLiteral("select name from korva.korva_session order by name"));
        q.open();
        QStringList names;
        for (; !q.eof(); q.next())
            names << q.field(0).asString();
        return names;
    }
    double company()
    {
        db::Query q(database.alias(), &database.session());
        q.setSql(QStringLiteral("select KORVA.PKG_KORVA.GET_EMPRESA E from dual"));
        q.open();
        return q.field(0).asFloat();
    }
};

} // namespace fixture
