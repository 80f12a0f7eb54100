// One run reads one snapshot: between beginReadSnapshot() and endReadSnapshot() a connection sees
// the database as it was when the snapshot began, while another connection commits changes; on
// the embedded driver and through ODBC (Debian's SQLite ODBC driver on the same file).
#include "db_fixture.h"

#include "db/read_snapshot.h"

#include <QFile>
#include <sqlite3.h>
#include <thread>

using namespace db;
using dbtest::DbFixture;

namespace {

const QString kOdbcDriver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");

class ReadSnapshot : public DbFixture {
protected:
    QString total()
    {
        Query q(QStringLiteral("Data_Base"), &session);
        q.setSql(QStringLiteral("select sum(price) total, count(*) n from item"));
        q.open();
        return QStringLiteral("%1/%2").arg(q.fieldByName(QStringLiteral("total")).asFloat()).arg(
            q.fieldByName(QStringLiteral("n")).asInteger());
    }

    // Another program's commit, on a connection of its own.
    void writeElsewhere(const char *sql)
    {
        sqlite3 *w = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &w), SQLITE_OK);
        sqlite3_busy_timeout(w, 5000);
        char *err = nullptr;
        const int rc = sqlite3_exec(w, sql, nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(w);
    }
};

TEST_F(ReadSnapshot, EveryReadOfARunSeesTheDataAsItStartedWhileAnotherProgramCommits)
{
    dbtest::execRaw(file, "PRAGMA journal_mode=WAL;");
    struct Driver {
        const char *name;
        QStringList params;
    };
    const Driver drivers[] = {
        {"SQLITE", {QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=tester")}},
        {"ODBC", {QStringLiteral("ODBC CONNECT=DRIVER=") + kOdbcDriver + QStringLiteral(";Database=") + file}},
    };
    for (const Driver &d : drivers) {
        SCOPED_TRACE(d.name);
        if (QLatin1String(d.name) == QLatin1String("ODBC") && !QFile::exists(kOdbcDriver)) {
            ADD_FAILURE() << "SQLite ODBC driver not installed";
            continue;
        }
        db->close();
        db->setDriverName(QString::fromLatin1(d.name));
        db->setParams(d.params);
        db->open();
        const QString before = total();
        beginReadSnapshot(db->handle());
        const QString first = total();
        EXPECT_EQ(first, before);
        writeElsewhere("UPDATE item SET price = price + 1000; INSERT INTO item (id, name, price) VALUES (9, 'Acém', 5);");
        EXPECT_EQ(total(), first);   // a second output of the same run
        writeElsewhere("DELETE FROM item WHERE id = 1;");
        EXPECT_EQ(total(), first);   // and a third
        endReadSnapshot(db->handle());
        const QString after = total();
        EXPECT_NE(after, first);     // the next run sees the commits
        writeElsewhere("DELETE FROM item WHERE id = 9; UPDATE item SET price = price - 1000;"
                       " INSERT INTO item VALUES(1, 'Picanha', 59.9, 45366.5, 'first', x'0102');");
        EXPECT_EQ(total(), before);
    }
}

// A query of the run read on another thread, on the snapshot's twin connection: it sees what every
// other read of the run sees, not the commits made since the snapshot began.
TEST_F(ReadSnapshot, TheTwinConnectionReadsTheRunsSnapshotOnAnotherThread)
{
    dbtest::execRaw(file, "PRAGMA journal_mode=WAL;");
    db->close();
    db->setDriverName(QStringLiteral("SQLITE"));
    db->setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=tester")});
    db->open();
    beginReadSnapshot(db->handle(), true);
    const QString first = total();
    writeElsewhere("UPDATE item SET price = price + 1000; INSERT INTO item (id, name, price) VALUES (9, 'Acém', 5);");
    ConnectionHandle twin = snapshotTwin(db->handle());
    ASSERT_NE(twin, nullptr);
    QString onTwin;
    std::thread reader([&] {
        auto st = twin->prepare(QStringLiteral("select sum(price) total, count(*) n from item"));
        if (st->step())
            onTwin = QStringLiteral("%1/%2").arg(st->value(0).toDouble()).arg(st->value(1).toInt());
    });
    const QString meanwhile = total();   // both connections read at once
    reader.join();
    EXPECT_EQ(onTwin, first);
    EXPECT_EQ(meanwhile, first);
    endReadSnapshot(db->handle());
    EXPECT_EQ(snapshotTwin(db->handle()), nullptr);
    EXPECT_NE(total(), first);

    // Not asked for, no twin.
    beginReadSnapshot(db->handle());
    EXPECT_EQ(snapshotTwin(db->handle()), nullptr);
    endReadSnapshot(db->handle());
}

} // namespace
