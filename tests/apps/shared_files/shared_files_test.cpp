// Outputs and names, and concurrency: one set of output rules for every program, through the
// skeleton; one snapshot per run under a concurrent writer; a database in use never replaced.
#include "shared_files_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <utime.h>

using namespace shared;

namespace {

// The report programs and what each needs besides its outputs to run.
struct Program {
    const char *name;
    QStringList filter;
};

class OutputRules : public Plant {
protected:
    std::vector<Program> programs() const
    {
        return {{"expedicao-report", {"--movimento", "01/01/2000 00:00..31/12/2100 23:59"}},
                {"rastreio-report", {"--lotes", lots[0]}},
                {"example-report", {}}};
    }
};

} // namespace

// A target that is the database or one of its side files, another output of the run, empty, a
// device or "-" for a binary output is refused before anything is read, by every program alike;
// the database and its files are untouched.
TEST_F(OutputRules, RefusedTargetsAreTheSameForEveryProgram)
{
    const QString db = copyOfDatabase(QStringLiteral("refused.db"));
    {
        hostdb::test::RawDb open(db);   // a connection that keeps -wal and -shm in place
        open.exec(QStringLiteral("UPDATE korva_ven__item_pedido_lote SET peso = peso"));
        struct Case {
            QStringList outputs;
            int code;
            QString message;
        };
        const QString same = QStringLiteral("são o mesmo arquivo");
        const Case cases[] = {
            {{"--csv", db}, 2, same},
            {{"--csv", db + "-wal"}, 2, same},
            {{"--csv", db + "-shm"}, 2, same},
            {{"--csv", db + "-journal"}, 2, same},
            {{"--pdf", file("twice.out"), "--csv", file("twice.out")}, 2, same},
            {{"--csv", ""}, 2, QStringLiteral("--csv: o nome do arquivo está vazio")},
            {{"--pdf", "-"}, 2, QStringLiteral("--pdf: \"-\" (a saída padrão) vale só para o CSV")},
            {{"--csv", "/dev/null"}, 3, QStringLiteral("não é um arquivo comum")},
        };
        const QByteArray wal = digest(db + "-wal");
        for (const Program &p : programs()) {
            for (const Case &c : cases) {
                SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(p.name), c.outputs.join(' ')).toStdString());
                const Result r = run(p.name, p.filter + QStringList{"--db", db} + c.outputs);
                EXPECT_EQ(r.code, c.code) << r.err.toStdString();
                EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
                EXPECT_FALSE(r.err.contains(QStringLiteral("gravado: ")) || r.err.contains(QStringLiteral("gravada: "))) << r.err.toStdString();
            }
        }
        EXPECT_EQ(digest(db + "-wal"), wal);
        EXPECT_TRUE(QFileInfo::exists(db + "-shm"));
        EXPECT_FALSE(QFileInfo::exists(db + "-journal"));
        EXPECT_FALSE(QFileInfo::exists(file("twice.out")));
    }
    hostdb::test::RawDb check(db);
    EXPECT_EQ(check.rows(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

// A link given as output is written through: the file it points to is replaced whole, the link
// stays; /dev/stdout into a file fills that file; "-" is standard output; /dev/stdout on a pipe is
// refused (a pipe is never replaced by a file).
TEST_F(OutputRules, LinksAreWrittenThroughAndDashIsStandardOutput)
{
    for (const Program &p : programs()) {
        SCOPED_TRACE(p.name);
        const QString real = file(QStringLiteral("%1-real.csv").arg(QLatin1String(p.name)));
        const QString link = file(QStringLiteral("%1-link.csv").arg(QLatin1String(p.name)));
        QFile::remove(real);
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(QFileInfo(real).fileName(), link));
        Result r = run(p.name, p.filter + QStringList{"--db", database(), "--csv", link});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        const QString written = readText(real);
        EXPECT_GT(written.count(QStringLiteral("\r\n")), 1);

        const QString redirected = file(QStringLiteral("%1-stdout.csv").arg(QLatin1String(p.name)));
        RunOptions toFile;
        toFile.stdoutFile = redirected;
        r = run(p.name, p.filter + QStringList{"--db", database(), "--csv", "/dev/stdout"}, toFile);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(readText(redirected), written);

        r = run(p.name, p.filter + QStringList{"--db", database(), "--csv", "-"});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, written);
        EXPECT_TRUE(r.err.contains(QStringLiteral("CSV gravado: saída padrão"))) << r.err.toStdString();

        r = run(p.name, p.filter + QStringList{"--db", database(), "--csv", "/dev/stdout"});
        EXPECT_EQ(r.code, 3) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("não é um arquivo comum"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// A link planted in the screenshot folder under a picture's name is replaced by the picture; the
// file it pointed to (the database) is untouched.
TEST_F(OutputRules, ScreenshotFolderNeverWritesThroughAPlantedLink)
{
    const QString db = copyOfDatabase(QStringLiteral("shots.db"));
    const QString shots = file(QStringLiteral("shots"));
    ASSERT_TRUE(QDir().mkpath(shots));
    const QString planted = shots + QStringLiteral("/expedicao.png");
    ASSERT_TRUE(QFile::link(QStringLiteral("../shots.db"), planted));
    const Result r = run("korva-host", {"--db", db, "--user", "DEMO", "--screenshots", shots});
    EXPECT_TRUE(r.out.contains(planted)) << r.out.toStdString() << r.err.toStdString();
    QFile database(db);   // still the database (korva-host wrote its hand-over rows in it)
    ASSERT_TRUE(database.open(QIODevice::ReadOnly));
    EXPECT_EQ(database.read(15), QByteArray("SQLite format 3"));
    EXPECT_FALSE(QFileInfo(planted).isSymLink());
    QFile picture(planted);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.read(4), QByteArray("\x89PNG"));
    hostdb::test::RawDb check(db);
    EXPECT_EQ(check.rows(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
}

// A hidden part left by a killed run (unlocked, older than a minute) is swept by the next write of
// the same file; one a running writer holds locked, or a fresh one, stays.
TEST_F(OutputRules, StalePartsOfAKilledRunAreSweptLiveOnesStay)
{
    const QString target = file(QStringLiteral("swept.csv"));
    const QString stale = file(QStringLiteral(".swept.csv.k1ll3d.part"));
    const QString locked = file(QStringLiteral(".swept.csv.runn1ng.part"));
    const QString fresh = file(QStringLiteral(".swept.csv.fr3sh.part"));
    for (const QString &f : {stale, locked, fresh}) {
        QFile part(f);
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write(QByteArray(4096, 'x'));
    }
    struct utimbuf old {};
    old.actime = old.modtime = ::time(nullptr) - 600;
    ASSERT_EQ(::utime(QFile::encodeName(stale).constData(), &old), 0);
    ASSERT_EQ(::utime(QFile::encodeName(locked).constData(), &old), 0);
    QFile holder(locked);
    ASSERT_TRUE(holder.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);

    const Result r = run("expedicao-report",
                         {"--db", database(), "--movimento", "01/01/2000 00:00..31/12/2100 23:59", "--csv", target});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(locked));
    EXPECT_TRUE(QFileInfo::exists(fresh));
}

namespace {

// Another program changing the weights of every shipped box, one commit after another, until told
// to stop; how many commits it made.
class WeightWriter {
public:
    explicit WeightWriter(const QString &db) : db_(db) { thread_ = std::thread([this] { loop(); }); }
    ~WeightWriter() { stop(); }
    int stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return commits_;
    }

private:
    void loop()
    {
        sqlite3 *w = nullptr;
        sqlite3_open(db_.toUtf8().constData(), &w);
        sqlite3_busy_timeout(w, 5000);
        while (!stop_) {
            if (sqlite3_exec(w, "UPDATE korva_ven__item_pedido_lote SET peso = peso + 0.125", nullptr, nullptr, nullptr)
                == SQLITE_OK)
                ++commits_;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        sqlite3_close(w);
    }

    QString db_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> commits_{0};
};

// A number of a CSV cell in either decimal form ("1390934,000", "1390934.000"), as kilograms.
double kilograms(QString text)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text.toDouble();
}

// A total as a page shows it, grouped in thousands, in either locale: "1.390.934,000", "1,390,934.000".
QStringList shownForms(double kg)
{
    QString point = QString::number(kg, 'f', 3);
    for (qsizetype at = point.indexOf(QLatin1Char('.')) - 3; at > 0; at -= 3)
        point.insert(at, QLatin1Char(','));
    QString comma = point;
    comma.replace(QLatin1Char(','), QLatin1Char('#')).replace(QLatin1Char('.'), QLatin1Char(',')).replace(QLatin1Char('#'), QLatin1Char('.'));
    return {point, comma};
}

} // namespace

// While another program commits new weights without pause, one run's outputs agree: the total the
// run reports, the sum of its CSV's weights and the total on its PDF's first page.
TEST_F(OutputRules, OneRunOneSnapshotUnderAConcurrentWriter)
{
    const QString db = copyOfDatabase(QStringLiteral("busy.db"));
    WeightWriter writer(db);
    const Result r = run("rastreio-report", {"--db", db, "--lotes", lots.join(','), "--empresa", "1", "--pdf",
                                             file("busy.pdf"), "--xlsx", file("busy.xlsx"), "--csv", file("busy.csv")});
    const int commits = writer.stop();
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_GT(commits, 3);   // the writer did change the weights while the run read

    // The delivered total, grouped in thousands in the user's locale: the last separator is the decimal one.
    static const QRegularExpression total(QStringLiteral("([0-9.,]+) kg líquidos"));
    const QRegularExpressionMatch reported = total.match(r.err);
    ASSERT_TRUE(reported.hasMatch()) << r.err.toStdString();
    QString digits = reported.captured(1);
    const qsizetype decimal = std::max(digits.lastIndexOf(QLatin1Char('.')), digits.lastIndexOf(QLatin1Char(',')));
    digits = digits.left(decimal).remove(QLatin1Char('.')).remove(QLatin1Char(',')) + QLatin1Char('.') + digits.mid(decimal + 1);
    const double runTotal = digits.toDouble();

    const QStringList lines = readText(file("busy.csv")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 1);
    const QStringList header = lines[0].split(QLatin1Char(';'));
    qsizetype net = -1, shipped = -1;
    for (qsizetype i = 0; i < header.size(); ++i) {
        if (header[i].compare(QStringLiteral("PESO"), Qt::CaseInsensitive) == 0)   // the net weight
            net = i;
        if (header[i].compare(QStringLiteral("EXPEDIDA"), Qt::CaseInsensitive) == 0)   // 1: left on a manifest
            shipped = i;
    }
    ASSERT_GE(net, 0) << lines[0].toStdString();
    ASSERT_GE(shipped, 0) << lines[0].toStdString();
    double csvTotal = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines[i].split(QLatin1Char(';'));
        if (cells.value(shipped) == QLatin1String("1"))   // boxes sold but not shipped are listed apart
            csvTotal += kilograms(cells.value(net));
    }
    EXPECT_NEAR(csvTotal, runTotal, 0.0005);

    QProcess pdf;
    pdf.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-l"), QStringLiteral("1"),
                                            file("busy.pdf"), QStringLiteral("-")});
    pdf.waitForFinished(60000);
    const QString firstPage = QString::fromUtf8(pdf.readAllStandardOutput());
    QString shown;
    for (const QString &form : shownForms(runTotal))
        if (firstPage.contains(form))
            shown = form;
    EXPECT_FALSE(shown.isEmpty()) << runTotal << "\n" << firstPage.toStdString();
    std::printf("concurrent writer: %d commits during the run; run total %.3f kg, CSV %.3f kg, PDF %s\n", commits,
                runTotal, csvTotal, shown.isEmpty() ? "(differs)" : qPrintable(shown));
}

// --create-demo --force over a database another program has open refuses, naming why, and leaves
// it whole; once nobody has it open it is replaced.
TEST_F(OutputRules, CreateDemoNeverReplacesADatabaseInUse)
{
    const QString db = copyOfDatabase(QStringLiteral("inuse.db"));
    const QByteArray before = digest(db);
    {
        hostdb::test::RawDb open(db);
        open.exec(QStringLiteral("BEGIN"));
        open.rows(QStringLiteral("SELECT count(*) FROM korva_ven__item_pedido_lote"));
        const Result r = run("korva-sql", {"--create-demo", db, "--force", "--boxes", "50"});
        EXPECT_EQ(r.code, 3) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("in use (another program has it open)"))) << r.err.toStdString();
        EXPECT_EQ(open.rows(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
        open.exec(QStringLiteral("COMMIT"));
    }
    EXPECT_EQ(digest(db), before);
    EXPECT_FALSE(QFileInfo::exists(db + ".building"));
    const Result r = run("korva-sql", {"--create-demo", db, "--force", "--boxes", "50"});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    hostdb::test::RawDb check(db);
    EXPECT_EQ(check.rows(QStringLiteral("PRAGMA integrity_check")), QStringList{"ok"});
    EXPECT_EQ(check.scalar(QStringLiteral("SELECT count(*) FROM korva_ven__item_pedido_lote")), QStringLiteral("50"));
}

// A write that waits for another program's transaction says so in words, with what to do.
TEST_F(OutputRules, DatabaseIsLockedInWords)
{
    const QString db = copyOfDatabase(QStringLiteral("locked.db"));
    hostdb::test::RawDb holder(db);
    holder.exec(QStringLiteral("BEGIN IMMEDIATE"));
    holder.exec(QStringLiteral("UPDATE korva_ven__item_pedido_lote SET peso = peso"));
    const Result r = run("korva-sql", {"--db", db, "--user", "DEMO", "update korva_ven.item_pedido_lote set peso = peso + 1"});
    holder.exec(QStringLiteral("ROLLBACK"));
    EXPECT_NE(r.code, 0);
    EXPECT_TRUE(r.err.contains(QStringLiteral("another program is writing to the database"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("try again once it has finished"))) << r.err.toStdString();
}

// Ctrl+C in korva-host's first moments never leaves hand-over rows behind.
TEST_F(OutputRules, InterruptedHostLeavesNoHandOverRows)
{
    const QString db = copyOfDatabase(QStringLiteral("sigint.db"));
    for (int delayMs : {20, 60, 100, 150, 200, 300, 450, 700}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(binary("korva-host"), {"--db", db, "--user", "DEMO", "--check"});
        ASSERT_TRUE(p.waitForStarted());
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid_t(p.processId()), SIGINT);
        p.waitForFinished(60000);
        hostdb::test::RawDb check(db);
        EXPECT_EQ(check.scalar(QStringLiteral("SELECT count(*) FROM korva__korva_session WHERE name LIKE '*BDE*%'")),
                  QStringLiteral("0"))
            << "SIGINT after " << delayMs << " ms";
    }
}

// The smaller faults, each with its message in words.
TEST_F(OutputRules, SmallerFaultsAreClearMessages)
{
    // A damaged index: the database's own error, not "select the company".
    const QString db = copyOfDatabase(QStringLiteral("corrupt.db"));
    {
        hostdb::test::RawDb raw(db);
        raw.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        const QString page = raw.scalar(QStringLiteral(
            "SELECT rootpage FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'korva__usuario_empresa' LIMIT 1"));
        ASSERT_FALSE(page.isEmpty());
        const int size = raw.scalar(QStringLiteral("PRAGMA page_size")).toInt();
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(qint64(page.toInt() - 1) * size));
        f.write(QByteArray(size, '\xA5'));
    }
    Result r = run("rastreio-report", {"--db", db, "--lotes", lots[0], "--pdf", file("corrupt.pdf")});
    EXPECT_EQ(r.code, 3) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral("selecione a empresa"))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("malformed")) || r.err.contains(QStringLiteral("corrupt")))
        << r.err.toStdString();

    // A file-size limit while building a demo database: the limit in words, not "disk I/O error".
    QProcess limited;
    limited.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral("ulimit -f 2000; exec \"$0\" --create-demo \"$1\" --boxes 20000"),
                                          binary("korva-sql"), file("limited.db")});
    limited.waitForFinished(300000);
    const QString limitedErr = QString::fromUtf8(limited.readAllStandardError());
    EXPECT_EQ(limited.exitCode(), 3) << limitedErr.toStdString();
    EXPECT_TRUE(limitedErr.contains(QStringLiteral("file larger than the allowed limit"))) << limitedErr.toStdString();
    EXPECT_FALSE(QFileInfo::exists(file("limited.db")));

    // --print with no printer installed.
    r = run("expedicao-report", {"--db", database(), "--movimento", "01/01/2000 00:00..31/12/2100 23:59", "--print"});
    if (r.code != 0) {
        EXPECT_EQ(r.code, 3);
        EXPECT_TRUE(r.err.contains(QStringLiteral("No printer: none is installed or set as the default printer")))
            << r.err.toStdString();
    }
}
