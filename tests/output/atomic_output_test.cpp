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
#include "../support/small_disk.h"
#include "../support/test_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Twenty-five bytes long, so it is longer than the 20 bytes a finished output must exceed further
// down; comparing the content, not the size, is what shows a replacement.
const QByteArray kPrevious = "the report of last month\n";

// A file that can't be opened reads as empty, so a target that has vanished compares unequal to
// kPrevious and fails the check instead of stopping the test.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this helper alone: the calling test is marked as failed but goes on.
// The data reaches the disk when f is destroyed on return.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Hidden files are listed too, so a leftover with a leading dot would be seen. Subfolders are not
// listed, and the names come sorted, which lets callers compare whole lists.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Rows that fail to read after `failAfter` of them, as a query whose connection breaks.
class BreakingPipeline : public report::MemoryPipeline {
public:
    // Fills field N with 0 to rows - 1. failAfter counts calls to next(), not rows: with 400 rows,
    // 300 breaks the reading partway, while 1000 lies beyond what one pass over the rows needs.
    BreakingPipeline(int rows, int failAfter) : failAfter_(failAfter)
    {
        setFields({QStringLiteral("N")});
        for (int i = 0; i < rows; ++i)
            addRow({db::Value::integer(i)});
    }
    void next() override
    {
        // Counts before comparing: with failAfter_ at 300, 299 calls advance and the 300th throws
        // without moving. The count keeps growing, so later calls throw as well.
        if (++read_ >= failAfter_)
            throw db::DatabaseError(QStringLiteral("ORA-03113: end-of-file on communication channel"));
        MemoryPipeline::next();
    }
private:
    int failAfter_;
    // Nothing here sets this back to zero, so a second pass over the same object goes on counting
    // where the first ended.
    int read_ = 0;
};

// The element's field "N" has to match the one field BreakingPipeline declares, and the list's
// name is the one passed to loadLayoutData by the PDF cases.
const char *kList = R"({ "name": "lista", "pipeline": "main",
  "detail": { "name": "det", "height": 5, "elements": [
    { "type": "field", "name": "n", "field": "N", "left": 10, "top": 0, "width": 30 } ] } })";

// Gives each test its own folder, a three-row SQLite table and a query over it. Members are
// destroyed in reverse order, so the query goes before the database, and both go before the folder
// that holds t.db.
class AtomicOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        ASSERT_TRUE(dir.isValid());
        // SQLite takes a zero-byte file as an empty database, so creating the file is enough for
        // the CREATE TABLE below.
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
        // A subfolder of its own keeps t.db out of the listings: entries(out) shows nothing but
        // outputs and their temporary files.
        out = QDir(dir.path()).filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
    }

    QTemporaryDir dir;
    // Queries find this connection by the shared name "Saida", which is why ddl in SetUp() needs
    // no pointer to it.
    db::Database database{QStringLiteral("Saida")};
    db::Query query{QStringLiteral("Saida")};
    QString out;
};

} // namespace

// Each writer runs twice on the same target, first made to fail and then allowed to finish, so the
// second run also shows that the failure left nothing in its way.
TEST_F(AtomicOutput, AFailedRunLeavesThePreviousFileAndNoLeftovers)
{
    // Thrown from inside the writer's own progress call, so the exception has to travel through
    // the writer and come out as the same type for EXPECT_THROW to accept it.
    const output::RowProgress failAtFirstRow = [](qint64) {
        throw db::DatabaseError(QStringLiteral("ORA-01013: user requested cancel of current operation"));
    };
    struct Case {
        const char *what;
        const char *file;
        // std::function rather than a plain function pointer, because the spreadsheet and CSV
        // cases capture the fixture's query and failAtFirstRow by reference.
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
        // A writer that threw may leave the query open. Closing it here lets the successful run
        // call open() from a known state.
        query.close();
        EXPECT_EQ(contents(path), kPrevious);
        EXPECT_EQ(entries(out), QStringList{QString::fromLatin1(c.file)});

        // A run that completes replaces the file, keeping its permissions.
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        c.write(path, false);
        query.close();
        const QByteArray written = contents(path);
        // A size above 20 rules out an empty or token file, but kPrevious would pass it too; the
        // next check tells the new content from the old.
        EXPECT_GT(written.size(), 20);
        EXPECT_NE(written, kPrevious);
        // The target was set to 0640. A replacement left at 0600 would lack the group's read bit,
        // and one at 0644 would show the others' bit; either makes the masked value differ from
        // ReadGroup.
        EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::WriteGroup | QFile::ReadGroup), QFile::ReadGroup);
        EXPECT_EQ(entries(out), QStringList{QString::fromLatin1(c.file)});
        QFile::remove(path);
    }
}

// Every target has to be refused by open() with a message in words, and commit() after a refused
// open() must report failure too.
TEST_F(AtomicOutput, TargetsThatCannotBeWrittenAreNamedInTheError)
{
    const QString fifo = QDir(out).filePath(QStringLiteral("fila"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString locked = QDir(out).filePath(QStringLiteral("protegido.csv"));
    writeFile(locked, kPrevious);
    // Renaming over a file needs write permission on the folder, not on the file, so a read-only
    // target would be replaced unless its own permissions are looked at.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    struct Case {
        const char *what;
        QString target;
        // A fragment of the Portuguese message. It is decoded as UTF-8 below because of the
        // accented letters.
        const char *message;
    } cases[] = {
        {"missing folder", QDir(out).filePath(QStringLiteral("nao/existe/r.pdf")), "não existe"},
        {"a folder as target", out, "é uma pasta"},
        {"no name", QString(), "nenhum nome de arquivo"},
        {"a device", QStringLiteral("/dev/null"), "não é um arquivo comum"},
        {"a pipe", fifo, "não é um arquivo comum"},
        {"a write-protected file", locked, "protegido contra gravação"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db::AtomicFile f(c.target);
        EXPECT_FALSE(f.open());
        EXPECT_TRUE(f.errorString().contains(QString::fromUtf8(c.message))) << f.errorString().toStdString();
        EXPECT_FALSE(f.commit());
    }
    // Nothing was replaced: the device and the pipe are what they were, the protected file unchanged.
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/null")).exists() && !QFileInfo(QStringLiteral("/dev/null")).isFile());
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_EQ(contents(locked), kPrevious);
    QFile::remove(fifo);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(locked);
    // Through a writer: the message names the file asked for.
    const QString bad = QDir(out).filePath(QStringLiteral("nao/existe/p.csv"));
    query.open();
    // A try block instead of EXPECT_THROW, since the text of the error is examined. ADD_FAILURE is
    // reached when writeCsv returns normally.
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
        // The temporary file must share the target's folder: a rename is atomic within one file
        // system and fails across two.
        EXPECT_TRUE(f.tempPath().startsWith(out + QLatin1Char('/')));
        writeFile(f.tempPath(), "half");
        // The target and the temporary file. Without this count, the later check for one entry
        // could pass although no second file had ever existed.
        EXPECT_EQ(entries(out).size(), 2);
    }
    EXPECT_EQ(contents(path), kPrevious);
    EXPECT_EQ(entries(out), QStringList{QStringLiteral("a.txt")});
    // Same target again, this time committed. f is still alive during the last checks, so it is
    // commit() and not the destructor that leaves a single file.
    db::AtomicFile f(path);
    ASSERT_TRUE(f.open());
    writeFile(f.tempPath(), "whole");
    ASSERT_TRUE(f.commit()) << f.errorString().toStdString();
    EXPECT_EQ(contents(path), QByteArray("whole"));
    EXPECT_EQ(entries(out), QStringList{QStringLiteral("a.txt")});
}

namespace {

// Every writer of the project, writing enough to pass a few kilobytes.
struct Writer {
    const char *what;
    const char *file;
    // The query is a parameter because writers() is a free function without access to the fixture;
    // the PDF entries ignore it.
    std::function<void(db::Query &query, const QString &path)> write;
};

std::vector<Writer> writers()
{
    return {
        {"own PDF writer", "r.pdf",
         [](db::Query &, const QString &path) {
             auto rep = report::loadLayoutData(kList, QStringLiteral("lista"));
             // The failure point lies far beyond the 3000 rows, so reading does not break and an
             // error has to come from the writing.
             BreakingPipeline pipe(3000, 100000);
             rep->setPipeline(&pipe);
             report::writePdf(*rep, path, report::PdfBackend::Own);
         }},
        {"Qt PDF writer", "q.pdf",
         [](db::Query &, const QString &path) {
             auto rep = report::loadLayoutData(kList, QStringLiteral("lista"));
             BreakingPipeline pipe(3000, 100000);
             rep->setPipeline(&pipe);
             report::writePdf(*rep, path, report::PdfBackend::Qt);
         }},
        {"typed XLSX", "t.xlsx", [](db::Query &q, const QString &path) { output::writeXlsxTyped(q, path); }},
        {"XLSX from text", "x.xlsx", [](db::Query &q, const QString &path) { output::writeXlsxFromText(q, path); }},
        {"CSV", "c.csv", [](db::Query &q, const QString &path) { output::writeCsv(q, path); }},
    };
}

// Runs one writer; the error it threw, or empty when it reported success.
QString failureOf(const Writer &w, db::Query &q, const QString &path)
{
    // The query arrives closed and is not opened here, so opening it is left to the writer. It is
    // closed on both paths, ready for the next one. Exceptions outside korva::Error pass through
    // and fail the test.
    try {
        w.write(q, path);
    } catch (const korva::Error &e) {
        q.close();
        return e.message();
    }
    q.close();
    return QString();
}

// n is the last value of column n, not the number of rows added: SetUp() inserted 1 to 3, so 20000
// adds 19997 rows. A separate query runs the insert, which leaves the SELECT of q as it was.
void addRows(db::Query &q, int n)
{
    db::Query ins(q.databaseName());
    ins.setSql(QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 4 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                              "INSERT INTO t SELECT i, 'linha de teste número ' || i FROM c").arg(n));
    ins.execSql();
}

} // namespace

// A write that fails midway (here: past the file-size limit, EFBIG, as a full disk fails) is an
// error that says so, never a shortened file reported as written.
TEST_F(AtomicOutput, AFailedWriteIsAnErrorInWordsAndTheFileIsKept)
{
    // Must come before the limit is lowered: RLIMIT_FSIZE holds for every file the process writes,
    // the database included.
    addRows(query, 20000);
    ::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ ends a process by default. Ignored, it lets the oversized write return EFBIG, which
    // the writer can report.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.what);
        const QString path = QDir(out).filePath(QString::fromLatin1(w.file));
        writeFile(path, kPrevious);
        // Starts from the old values so that the hard limit stays put. An unprivileged process may
        // raise its soft limit again only up to the hard one.
        rlimit small = old;
        small.rlim_cur = 2048;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        // The low limit covers this call and little else; failureOf turns the error into text, so
        // the line that restores the limit is reached.
        const QString error = failureOf(w, query, path);
        ::setrlimit(RLIMIT_FSIZE, &old);
        // The message has to give the path that was asked for, not that of the temporary file.
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("arquivo maior que o limite permitido"))) << error.toStdString();
        EXPECT_EQ(contents(path), kPrevious);
        EXPECT_EQ(entries(out), QStringList{QString::fromLatin1(w.file)});
        QFile::remove(path);
    }
}

// A real full disk: "disco cheio", the previous file intact, no temporary file left.
TEST_F(AtomicOutput, AFullDiskIsSaidInWords)
{
    korvatest::SmallDisk disk(256 * 1024);
    // Mounting usually needs privileges, so a machine without them skips the test instead of
    // failing it.
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    addRows(query, 20000);
    std::vector<std::pair<QString, QString>> previous;
    for (const Writer &w : writers()) {
        previous.emplace_back(disk.filePath(QString::fromLatin1(w.file)), QString());
        writeFile(previous.back().first, kPrevious);
    }
    // Filled after the previous files are written, since they need room themselves. The database
    // lies outside this disk, so it is the outputs that run out of space.
    disk.fill();
    for (const Writer &w : writers()) {
        SCOPED_TRACE(w.what);
        const QString path = disk.filePath(QString::fromLatin1(w.file));
        const QString error = failureOf(w, query, path);
        EXPECT_TRUE(error.contains(QStringLiteral("disco cheio"))) << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_EQ(contents(path), kPrevious);
    }
    QStringList expected{QStringLiteral("fill")};
    for (const Writer &w : writers())
        expected << QString::fromLatin1(w.file);
    // entries() sorts by name, so the expected list must as well: c.csv, fill, q.pdf and so on.
    expected.sort();
    EXPECT_EQ(entries(disk.path()), expected);
}

// SIGINT and SIGTERM remove the temporary files of unfinished outputs, then end the process as the
// signal would have.
TEST_F(AtomicOutput, AnInterruptedRunLeavesNoTemporaryFile)
{
    const QString path = QDir(out).filePath(QStringLiteral("r.csv"));
    writeFile(path, kPrevious);
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        db::AtomicFile f(path);
        ASSERT_TRUE(f.open());
        writeFile(f.tempPath(), "half of a report");
        ASSERT_EQ(entries(out).size(), 2);
        // The child gets a copy of the parent's memory, including whatever f recorded when it was
        // opened, so a handler in the child can find the temporary file.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Installed in the child alone, which leaves the signal handling of the test process
            // untouched.
            db::installTempFileCleanup();
            ::raise(sig);
            ::_exit(0);   // not reached
        }
        int status = 0;
        // Waiting comes first: until the child has ended, the folder may still hold the temporary
        // file.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A handler that cleaned up and then called exit() would fail here: the parent must see
        // death by that very signal.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(entries(out), QStringList{QStringLiteral("r.csv")});
        EXPECT_EQ(contents(path), kPrevious);
    }
}

TEST(OutputPaths, TheSameFileUnderTwoOptionsIsFound)
{
    QTemporaryDir dir;
    const auto p = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    writeFile(p("demo.db"), "database");
    // A hard link is a second name for the same file and points to no other path, so comparing
    // resolved paths cannot reveal it.
    ASSERT_EQ(::link(QFile::encodeName(p("demo.db")).constData(), QFile::encodeName(p("hard.db")).constData()), 0);
    ASSERT_TRUE(QFile::link(p("demo.db"), p("soft.db")));
    // The folder must exist for "sub/../a.out" to lead to a.out. Neither spelling names an
    // existing file, so these two must be matched by path.
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString db = p("demo.db");
    struct Case {
        const char *what;
        QList<db::NamedPath> outputs;
        const char *clash;   // empty: none
    } cases[] = {
        {"the database as output", {{"--csv", db}}, "--db e --csv"},
        {"a hard link to the database", {{"--pdf", p("hard.db")}}, "--db e --pdf"},
        {"a symbolic link to the database", {{"--xlsx", p("soft.db")}}, "--db e --xlsx"},
        {"two outputs, one name", {{"--pdf", p("a.out")}, {"--csv", p("a.out")}}, "--pdf e --csv"},
        {"two outputs, two spellings", {{"--pdf", p("a.out")}, {"--csv", p("sub/../a.out")}}, "--pdf e --csv"},
        {"distinct files", {{"--pdf", p("a.pdf")}, {"--csv", p("a.csv")}, {"--xlsx", p("sub/a.pdf")}}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The database goes in as the second list, apart from the outputs. The last case has a.pdf
        // and sub/a.pdf, equal names in different folders, which must not clash.
        const QString clash = db::conflictingPaths(c.outputs, {{QStringLiteral("--db"), db}});
        if (*c.clash)
            EXPECT_TRUE(clash.contains(QString::fromUtf8(c.clash))) << clash.toStdString();
        else
            EXPECT_TRUE(clash.isEmpty()) << clash.toStdString();
    }
}
