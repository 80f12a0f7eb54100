/*
 * Gives each test a new SQLite file holding four rows of table item, and a Database named
 * Data_Base that belongs to the fixture's own session. SetUp writes the file first and only then
 * points the Database at it through SERVER NAME, because the driver needs an existing file. Test
 * bodies then reach it by name through a Query.
 */
#pragma once
// A real SQLite file in a temporary folder, created with the C API (the driver never creates files).

#include "db/database.h"
#include "db/query.h"
#include "db/session.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "../support/sqlite_file.h"

namespace dbtest {

inline void execRaw(const QString &file, const char *sql)
{
    execSqlite(file, sql);
}

class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("host.db"));
        execRaw(file,
                "BEGIN; CREATE TABLE item(id INTEGER, name VARCHAR2(30), price NUMBER, made DATE, note CLOB, pic BLOB);"
                "INSERT INTO item VALUES(1, 'Picanha', 59.9, 45366.5, 'first', x'0102');"
                "INSERT INTO item VALUES(2, 'Alcatra', 42.5, 45367, NULL, NULL);"
                "INSERT INTO item VALUES(3, 'Fraldinha', 35, 45368.25, 'third', NULL);"
                "INSERT INTO item VALUES(4, 'Cupim', 29.75, NULL, NULL, NULL); COMMIT;");
        db = std::make_unique<db::Database>(QStringLiteral("Data_Base"), &session);
        db->setDriverName(QStringLiteral("SQLITE"));
        db->setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=tester")});
    }

    void TearDown() override
    {
        // Destroys the Database while its session and the folder still exist. After a skipped
        // SetUp db is still null, and reset does nothing.
        db.reset();
    }

    QStringList params() const { return {QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=host")}; }

    QTemporaryDir dir;
    QString file;
    db::Session session{QStringLiteral("Test")};
    std::unique_ptr<db::Database> db;
};

} // namespace dbtest
