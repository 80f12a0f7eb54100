// Several report runs and several hosts writing their hand-over rows on one embedded host database
// at once, while a long report holds a read open the whole time: readers never block writers, so
// no run fails and no row is lost, on a file created now and on one made before write-ahead logging.

#include "hostdb/core/hostdb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {

QString scalar(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

struct Raw {
    sqlite3 *db = nullptr;
    explicit Raw(const QString &path) { sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr); }
    ~Raw() { sqlite3_close(db); }
};

std::unique_ptr<QProcess> start(const char *exe, const QStringList &args, const QByteArray &input = {})
{
    auto p = std::make_unique<QProcess>();
    p->start(QStringLiteral(KORVA_BINARY_DIR "/bin/") + QString::fromLatin1(exe), args);
    p->write(input);
    p->closeWriteChannel();
    return p;
}

} // namespace

TEST(ConcurrentAccess, ReadersNeverBlockWriters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("host.db"));
    hostdb::DemoOptions o;
    o.boxes = 3000;
    o.seed = 5;
    hostdb::createDatabase(db, o);
    {
        Raw raw(db);
        EXPECT_EQ(scalar(raw.db, "PRAGMA journal_mode"), QStringLiteral("wal")) << "a new file";
    }

    for (const bool olderFile : {false, true}) {
        SCOPED_TRACE(olderFile ? "a file made before write-ahead logging" : "a new file");
        if (olderFile) {
            {
                Raw raw(db);
                ASSERT_EQ(scalar(raw.db, "PRAGMA journal_mode=DELETE"), QStringLiteral("delete"));
            }
            // The first connection of the host database switches it.
            auto first = start("korva-sql", {QStringLiteral("--db"), db, QStringLiteral("--user"), QStringLiteral("DEMO"),
                                             QStringLiteral("select 1 from dual")});
            ASSERT_TRUE(first->waitForFinished(60000));
            ASSERT_EQ(first->exitCode(), 0) << first->readAllStandardError().toStdString();
            Raw raw(db);
            EXPECT_EQ(scalar(raw.db, "PRAGMA journal_mode"), QStringLiteral("wal"));
        }

        // A long report: a read transaction open through the whole test (the writers' busy wait of
        // 5 s would run out behind it under a rollback journal).
        Raw longReport(db);
        ASSERT_EQ(sqlite3_exec(longReport.db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
        ASSERT_FALSE(scalar(longReport.db, "SELECT count(*) FROM korva_ven__item_pedido_lote").isEmpty());
        const int before = scalar(longReport.db, "SELECT count(*) FROM korva__korva_session").toInt();

        constexpr int kWriters = 3, kRowsEach = 40, kReports = 3;
        std::vector<std::unique_ptr<QProcess>> writers, reports;
        for (int w = 0; w < kWriters; ++w) {
            QByteArray script;
            for (int i = 0; i < kRowsEach; ++i)
                script += QStringLiteral("insert into korva.korva_session (name, c_value, n_value) "
                                         "values ('*BDE*W%1', 'USER NAME=DEMO', %2);\n").arg(w).arg(i).toUtf8();
            writers.push_back(start("korva-sql", {QStringLiteral("--db"), db, QStringLiteral("--user"), QStringLiteral("DEMO")},
                                    script));
        }
        for (int r = 0; r < kReports; ++r)
            reports.push_back(start("expedicao-report", {QStringLiteral("--db"), db, QStringLiteral("--empresa"), QStringLiteral("1"),
                                                         QStringLiteral("--movimento"),
                                                         QStringLiteral("01/01/2000 00:00..31/12/2099 23:59"),
                                                         QStringLiteral("--pdf"),
                                                         dir.filePath(QStringLiteral("r%1.pdf").arg(r))}));
        for (auto &p : writers) {
            ASSERT_TRUE(p->waitForFinished(300000));
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        }
        for (auto &p : reports) {
            ASSERT_TRUE(p->waitForFinished(300000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        }
        // The long report still sees the file as it was when it began.
        EXPECT_EQ(scalar(longReport.db, "SELECT count(*) FROM korva__korva_session").toInt(), before);
        sqlite3_exec(longReport.db, "COMMIT", nullptr, nullptr, nullptr);

        Raw check(db);
        EXPECT_EQ(scalar(check.db, "SELECT count(*) FROM korva__korva_session").toInt(), before + kWriters * kRowsEach);
        EXPECT_EQ(scalar(check.db, "SELECT count(DISTINCT name || '/' || n_value) FROM korva__korva_session "
                                   "WHERE name LIKE '*BDE*W%'"),
                  QString::number(kWriters * kRowsEach));
        for (int r = 0; r < kReports; ++r)
            EXPECT_TRUE(QFile(dir.filePath(QStringLiteral("r%1.pdf").arg(r))).size() > 1000);
        sqlite3_exec(check.db, "DELETE FROM korva__korva_session WHERE name LIKE '*BDE*W%'", nullptr, nullptr, nullptr);
    }
}
