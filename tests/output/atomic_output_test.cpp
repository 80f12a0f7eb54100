// Output files are written beside their target and moved into place only when complete: a run that
// fails midway leaves the previous file exactly as it was, and no temporary file behind.

#include "db/atomic_file.h"
#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "output/spreadsheet.h"
#include "report/layout.h"
#include "report/output.h"
#include "report/pipeline.h"
#include "../support/test_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QByteArray kPrevious = "the report of last month\n";

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Rows that fail to read after `failAfter` of them, as a query whose connection breaks.
class BreakingPipeline : public report::MemoryPipeline {
public:
    BreakingPipeline(int rows, int failAfter) : failAfter_(failAfter)
    {
        setFields({QStringLiteral("N")});
        for (int i = 0; i < rows; ++i)
            addRow({db::Value::integer(i)});
    }
    void next() override
    {
        if (++read_ >= failAfter_)
            throw db::DatabaseError(QStringLiteral("ORA-03113: end-of-file on communication channel"));
        MemoryPipeline::next();
    }
private:
    int failAfter_;
    int read_ = 0;
};

const char *kList = R"({ "name": "lista", "pipeline": "main",
  "detail": { "name": "det", "height": 5, "elements": [
    { "type": "field", "name": "n", "field": "N", "left": 10, "top": 0, "width": 30 } ] } })";

class AtomicOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        ASSERT_TRUE(dir.isValid());
        QFile empty(dir.filePath(QStringLiteral("t.db")));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        database.setDriverName(QStringLiteral("SQLITE"));
        database.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("t.db"))});
        db::Query ddl(QStringLiteral("Saida"));
        ddl.setSql(QStringLiteral("CREATE TABLE t(n INTEGER, nome VARCHAR2(20))"));
        ddl.execSql();
        ddl.setSql(QStringLiteral("INSERT INTO t VALUES (1, 'um'), (2, 'dois'), (3, 'tres')"));
        ddl.execSql();
        query.setSql(QStringLiteral("SELECT n, nome FROM t ORDER BY n"));
        out = QDir(dir.path()).filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
    }

    QTemporaryDir dir;
    db::Database database{QStringLiteral("Saida")};
    db::Query query{QStringLiteral("Saida")};
    QString out;
};

} // namespace

TEST_F(AtomicOutput, AFailedRunLeavesThePreviousFileAndNoLeftovers)
{
    const output::RowProgress failAtFirstRow = [](qint64) {
        throw db::DatabaseError(QStringLiteral("ORA-01013: user requested cancel of current operation"));
    };
    struct Case {
        const char *what;
        const char *file;
        std::function<void(const QString &path, bool fail)> write;
    } cases[] = {
        {"own PDF writer", "r.pdf",
         [](const QString &path, bool fail) {
             auto rep = report::loadLayoutData(kList, QStringLiteral("lista"));
             BreakingPipeline pipe(400, fail ? 300 : 1000);   // several pages written before the break
             rep->setPipeline(&pipe);
             report::writePdf(*rep, path, report::PdfBackend::Own);
         }},
        {"Qt PDF writer", "q.pdf",
         [](const QString &path, bool fail) {
             auto rep = report::loadLayoutData(kList, QStringLiteral("lista"));
             BreakingPipeline pipe(400, fail ? 300 : 1000);
             rep->setPipeline(&pipe);
             report::writePdf(*rep, path, report::PdfBackend::Qt);
         }},
        {"typed XLSX", "t.xlsx",
         [&](const QString &path, bool fail) {
             query.open();
             output::writeXlsxTyped(query, path, fail ? failAtFirstRow : output::RowProgress{});
         }},
        {"XLSX from text", "x.xlsx",
         [&](const QString &path, bool fail) {
             query.open();
             output::writeXlsxFromText(query, path, 0, fail ? failAtFirstRow : output::RowProgress{});
         }},
        {"CSV", "c.csv",
         [&](const QString &path, bool fail) {
             query.open();
             output::writeCsv(query, path, fail ? failAtFirstRow : output::RowProgress{});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = QDir(out).filePath(QString::fromLatin1(c.file));
        writeFile(path, kPrevious);
        EXPECT_THROW(c.write(path, true), db::DatabaseError);
        query.close();
        EXPECT_EQ(contents(path), kPrevious);
        EXPECT_EQ(entries(out), QStringList{QString::fromLatin1(c.file)});

        // A run that completes replaces the file, keeping its permissions.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        c.write(path, false);
        query.close();
        const QByteArray written = contents(path);
        EXPECT_GT(written.size(), 20);
        EXPECT_NE(written, kPrevious);
        EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::WriteGroup | QFile::ReadGroup), QFile::ReadGroup);
        EXPECT_EQ(entries(out), QStringList{QString::fromLatin1(c.file)});
        QFile::remove(path);
    }
}

TEST_F(AtomicOutput, TargetsThatCannotBeWrittenAreNamedInTheError)
{
    struct Case {
        const char *what;
        QString target;
        const char *message;
    } cases[] = {
        {"missing folder", QDir(out).filePath(QStringLiteral("nao/existe/r.pdf")), "does not exist"},
        {"a folder as target", out, "is a folder"},
        {"no name", QString(), "No file name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db::AtomicFile f(c.target);
        EXPECT_FALSE(f.open());
        EXPECT_TRUE(f.errorString().contains(QString::fromLatin1(c.message))) << f.errorString().toStdString();
        EXPECT_FALSE(f.commit());
    }
    // Through a writer: the message names the file asked for.
    const QString bad = QDir(out).filePath(QStringLiteral("nao/existe/p.csv"));
    query.open();
    try {
        output::writeCsv(query, bad);
        ADD_FAILURE() << "no error";
    } catch (const output::SpreadsheetError &e) {
        EXPECT_TRUE(e.message().contains(bad)) << e.message().toStdString();
    }
    EXPECT_TRUE(entries(out).isEmpty());
}

TEST_F(AtomicOutput, AnUncommittedFileIsRemovedAndTheTargetKept)
{
    const QString path = QDir(out).filePath(QStringLiteral("a.txt"));
    writeFile(path, kPrevious);
    {
        db::AtomicFile f(path);
        ASSERT_TRUE(f.open());
        EXPECT_TRUE(f.tempPath().startsWith(out + QLatin1Char('/')));
        writeFile(f.tempPath(), "half");
        EXPECT_EQ(entries(out).size(), 2);
    }
    EXPECT_EQ(contents(path), kPrevious);
    EXPECT_EQ(entries(out), QStringList{QStringLiteral("a.txt")});
    db::AtomicFile f(path);
    ASSERT_TRUE(f.open());
    writeFile(f.tempPath(), "whole");
    ASSERT_TRUE(f.commit()) << f.errorString().toStdString();
    EXPECT_EQ(contents(path), QByteArray("whole"));
    EXPECT_EQ(entries(out), QStringList{QStringLiteral("a.txt")});
}
