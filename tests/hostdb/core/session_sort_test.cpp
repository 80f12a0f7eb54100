// Large sorts and groupings of a host session: a result bigger than the session's cache is sorted in
// temporary files (in the system's temporary folder) with bounded memory, on a writable file and on
// a read-only connection alike.

#include "hostdb/core/extension.h"
#include "hostdb/core/hostdb.h"
#include "hostdb/core/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Temporary files SQLite holds open (unlinked, named etilqs_*), seen through /proc/self/fd.
int openTemporaryFiles()
{
    int n = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (fd.symLinkTarget().contains(QLatin1String("etilqs_")))
            ++n;
    return n;
}

struct SortCase {
    const char *name;
    const char *sql;   // 60,000 rows of 700 bytes, more than the session's 32 MB cache
    sqlite3_int64 rows;
};

const SortCase kCases[] = {
    {"order by", "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                 "SELECT i, randomblob(700) b FROM n ORDER BY b",
     60000},
    {"group by", "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                 "SELECT hex(randomblob(350)) k, count(*) FROM n GROUP BY k",
     60000},
    {"distinct", "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000) "
                 "SELECT DISTINCT i, hex(randomblob(350)) FROM n",
     60000},
};

class SessionSortTest : public ::testing::TestWithParam<bool> {};

TEST_P(SessionSortTest, ResultsBeyondTheCacheSpillToTemporaryFiles)
{
    const bool readOnly = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("host.db"));
    hostdb::createEmptyDatabase(path, QStringLiteral("TESTROLEPASSWORD0123456789ABC"));
    {
        sqlite3 *setup = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &setup), SQLITE_OK);
        hostdb::exec(setup, "INSERT INTO korva__usuario VALUES ('ANA','Ana')");
        sqlite3_close(setup);
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db,
                              readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    hostdb::openSession(db, {QStringLiteral("USER NAME=ANA")});

    for (const SortCase &c : kCases) {
        SCOPED_TRACE(c.name);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, c.sql, -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        const sqlite3_int64 before = sqlite3_memory_used();
        sqlite3_memory_highwater(1);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << sqlite3_errmsg(db);
        int spills = openTemporaryFiles();   // a sort is done once its first row is out
        sqlite3_int64 rows = 1;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            if (++rows == c.rows)
                spills = std::max(spills, openTemporaryFiles());   // DISTINCT fills its table as it goes
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
        EXPECT_EQ(rows, c.rows);
        EXPECT_GT(spills, 0);
        // About 42 MB of rows; the session may hold its 32 MB cache and the sorter's buffers.
        EXPECT_LT(sqlite3_memory_highwater(0) - before, 40ll << 20);
        sqlite3_finalize(st);
        EXPECT_EQ(openTemporaryFiles(), 0);
    }
    sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(WritableAndReadOnly, SessionSortTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &p) { return p.param ? "ReadOnly" : "Writable"; });

} // namespace
