// korva-host from the outside: its options, and --screenshots drawing every registered window.

#include "host_session.h"

#include "hostdb/core/hostdb.h"
#include "../../support/raw_sql.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The host from the build tree, so these tests need no install step.
const QString kHost = QStringLiteral(KORVA_BINARY_DIR "/bin/korva-host");

struct HostRun {
    int code = -1;
    QString out, err;
};

// Runs the host as a separate process and blocks for up to four minutes (240000 ms). Standard
// output and error are kept apart because tests parse the first as a list of paths and search the
// second for messages.
HostRun runHost(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));   // as under cron or CI
    p.setProcessEnvironment(env);
    p.start(kHost, args);
    p.waitForFinished(240000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// A picture with something drawn on it: more than a handful of colours.
int colours(const QImage &img)
{
    QSet<QRgb> seen;
    // Samples every second pixel in both directions, about a quarter of the image. That can only
    // undercount the colours, which suits the lower bound it is compared with; a blank picture
    // gives 1.
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            seen.insert(img.pixel(x, y));
    return int(seen.size());
}

} // namespace

TEST(KorvaHost, ScreenshotsOfEveryWindow)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("demo.db");
    hostdb::DemoOptions o;
    o.boxes = 300;
    // The database is created in this process, before the host starts and opens the same file.
    hostdb::createDatabase(db, o);
    const HostRun r = runHost({"--db", db, "--user", "DEMO", "--screenshots", dir.filePath("png")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The host prints one picture path per line; skipping empty parts drops the piece after the
    // final newline.
    const QStringList files = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList names;
    for (const QString &f : files) {
        SCOPED_TRACE(f.toStdString());
        names << f.section(QLatin1Char('/'), -1);
        // Loading the file decodes it, so a truncated or non-image file shows up as a null image
        // and ends the test here.
        QImage img(f);
        ASSERT_FALSE(img.isNull());
        EXPECT_GT(img.width(), 100);
        EXPECT_GT(img.height(), 100);
        // At least nine distinct sampled colours are required, so a window that was grabbed before
        // it painted does not pass.
        EXPECT_GT(colours(img), 8);
    }
    // Checks presence by file name alone: additional pictures do not fail the test, but they must
    // still pass the size and colour checks above.
    for (const char *expected : {"erro.png", "inconsistencias-contabeis.png", "expedicao.png", "expedicao-equipe.png",
                                 "lookup_romaneio.png", "linhas.png", "preview.png", "exportar.png",
                                 "F_PesquisaGlobal.png", "F_PesquisaGlobal2.png", "F_PesquisaGlobal5.png",
                                 "F_PesquisaGlobal5Report.png", "rastreio.png", "rastreio-preview.png"})
        EXPECT_TRUE(names.contains(expected)) << expected << "\n" << r.out.toStdString();
}

TEST(KorvaHost, OptionsAndTheirMistakes)
{
    struct Case {
        QStringList args;
        bool ok;
        const char *error;
    };
    // Each refused case names a fragment its message must contain. Language 3 is accepted and 9
    // refused, company 2 accepted and -1 refused. A lone "--user" (value missing) and "--user"
    // with an empty string (value empty) are separate mistakes with separate messages.
    const Case cases[] = {
        {{"--db", "x.db", "--user", "DEMO", "--language", "3", "--company", "2"}, true, ""},
        {{}, true, ""},
        {{"--language", "abc"}, false, "--language"},
        {{"--language", "9"}, false, "--language"},
        {{"--company", "-1"}, false, "--company"},
        {{"--db", "a.db", "--dsn", "PROD"}, false, "não os dois"},
        {{"--dsn", "PROD", "--clock-offset", "60"}, false, "embutido"},
        {{"--user"}, false, "falta o valor"},
        {{"--bogus"}, false, "desconhecida"},
        {{"--plugin", ""}, false, "--plugin: o valor está vazio"},
        {{"--db", ""}, false, "--db: o valor está vazio"},
        {{"--user", ""}, false, "--user: o valor está vazio"},
        {{"--screenshots", ""}, false, "--screenshots: o valor está vazio"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        host::HostOptions o;
        QString error;
        EXPECT_EQ(host::parseOptions(c.args, o, error), c.ok);
        // Every string contains the empty one, so for the accepted cases this line checks nothing;
        // the return value above decides them.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        if (c.ok) {
            // Also holds for the empty argument list, so the parser has to supply a user by
            // default.
            EXPECT_FALSE(o.user.isEmpty());
        }
    }
    host::HostOptions o;
    o.db = "x.db";
    o.user = "DEMO";
    o.language = 2;
    o.company = 4;
    const auto rows = host::handOverRows(o);
    // Fatal, because the lines below index the rows. The order is part of what is checked, and
    // numbers are handed over as text: language 2 becomes "2".
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], std::make_pair(QString("SERVER NAME"), QString("x.db")));
    EXPECT_EQ(rows[1], std::make_pair(QString("USER NAME"), QString("DEMO")));
    EXPECT_EQ(rows[2], std::make_pair(QString("LANGUAGE"), QString("2")));
    EXPECT_EQ(rows[3], std::make_pair(QString("DEFAULT COMPANY"), QString("4")));
}

TEST(KorvaHost, MissingLibraryOrDatabaseIsAClearMessage)
{
    QTemporaryDir dir;
    // The options here are well formed, so the failure comes from the run itself and the exit code
    // is 1. The mistaken option further down gives 2, which lets a caller tell the two apart.
    const HostRun noDb = runHost({"--db", dir.filePath("missing.db"), "--user", "DEMO", "--screenshots", dir.path()});
    EXPECT_EQ(noDb.code, 1);
    EXPECT_TRUE(noDb.err.contains(QString::fromUtf8("não encontrado"))) << noDb.err.toStdString();

    const HostRun bad = runHost({"--language", "7"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains("--language")) << bad.err.toStdString();
}

// A library that fails to load leaves no hand-over rows for the next session on the database.
TEST(KorvaHost, AFailedLoadLeavesNoHandOverRows)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("demo.db");
    hostdb::DemoOptions o;
    o.boxes = 300;
    hostdb::createDatabase(db, o);
    const QString notALibrary = dir.filePath("nao-e-biblioteca.so");
    {
        QFile f(notALibrary);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not an ELF file");
    }
    // Two ways to fail: a file that is no library at all, and a real system program that is not a
    // plug-in.
    for (const QString &plugin : {notALibrary, QStringLiteral("/bin/sh")}) {
        SCOPED_TRACE(plugin.toStdString());
        const HostRun r = runHost({"--db", db, "--user", "DEMO", "--language", "3", "--plugin", plugin, "--check"});
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        // Opened after the host has exited, so it sees what was left in the database. In LIKE only
        // % is a wildcard here; the asterisks are literal, so the pattern matches names that begin
        // with *BDE*.
        hostdb::test::RawDb raw(db);
        EXPECT_EQ(raw.scalar(QStringLiteral("SELECT count(*) FROM korva__korva_session WHERE name LIKE '*BDE*%'")).toInt(), 0);
    }
}

// A value of ours is never taken for one of Qt's options.
TEST(KorvaHost, ValuesThatLookLikeQtOptionsStayOurs)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("demo.db");
    hostdb::DemoOptions o;
    o.boxes = 300;
    hostdb::createDatabase(db, o);
    // Qt has a -platform option that takes the next argument as its value. Were it picked up here,
    // "--check" would be swallowed as a platform name; instead the host must try to connect as a
    // user called "-platform" and fail with 1.
    const HostRun r = runHost({"--db", db, "--user", "-platform", "--check"});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QString::fromUtf8("Não foi possível conectar"))) << r.err.toStdString();
    // The counterpart on the same database: a valid user connects, which shows that the failure
    // above came from the user name.
    const HostRun ok = runHost({"--db", db, "--user", "DEMO", "--company", "1", "--check"});
    EXPECT_EQ(ok.code, 0) << ok.err.toStdString();
    // runHost removes this variable from the environment, so the host must cope without it and
    // print no complaint about it.
    EXPECT_FALSE(ok.err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << ok.err.toStdString();
}

// --check in the build tree loads every declared report: the two real ones in menu order and the
// guide's example, which is built beside the host and never offered in its menu.
TEST(KorvaHost, CheckLoadsEveryDeclaredReportWithTheExample)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("demo.db");
    hostdb::DemoOptions o;
    o.boxes = 300;
    hostdb::createDatabase(db, o);
    const HostRun r = runHost({"--db", db, "--user", "DEMO", "--check"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QStringList expected;
    for (const char *library : {"libkorva_expedicao.so", "libkorva_rastreio.so", "libkorva_example.so"})
        expected << QFileInfo(QStringLiteral(KORVA_BINARY_DIR "/bin/") + QString::fromLatin1(library)).canonicalFilePath();
    // Compares the whole list, so a missing, additional or reordered library fails the test.
    EXPECT_EQ(r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
}

// Option forms the parser reads: "=" values, values that look like options, repeated plug-ins.
TEST(KorvaHost, OptionFormsAndRepeatedPlugins)
{
    struct Case {
        QStringList args;
        const char *error;   // empty: parses
        QStringList plugins;
        // Cases that leave this out expect the parser's default user, since their arguments give
        // none.
        QString user = QStringLiteral("DEMO");
    };
    // An option that needs a value takes the next argument whatever it looks like: "--user"
    // followed by "--check" makes the user "--check" and requests no check. Repeated plug-ins
    // accumulate in order, in both spellings. A lone "--" is refused and does not end the options,
    // and with two mistakes ("--language 9 --bogus") the first is the one reported.
    const Case cases[] = {
        {{"--plugin", "a.so", "--plugin=b.so", "--plugin", "-c.so"}, "", {"a.so", "b.so", "-c.so"}},
        {{"--user=-platform", "--company=3"}, "", {}, "-platform"},
        {{"--user", "--check"}, "", {}, "--check"},
        {{"--plugin="}, "--plugin: o valor está vazio", {}},
        {{"--plugin", "a.so", "--plugin"}, "--plugin: falta o valor", {}},
        {{"-plugin", "a.so"}, "opção desconhecida: -plugin", {}},
        {{"--check=1"}, "--check: esta opção não leva valor", {}},
        {{"extra"}, "opção desconhecida: extra", {}},
        {{"--", "--check"}, "opção desconhecida: --", {}},
        {{"--language", "9", "--bogus"}, "--language: use 1, 2 ou 3", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        host::HostOptions o;
        QString error;
        const bool ok = host::parseOptions(c.args, o, error);
        // An empty error text starts with the terminating zero, so !*c.error is true exactly for
        // the cases that should parse.
        EXPECT_EQ(ok, !*c.error);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        if (ok) {
            EXPECT_EQ(o.plugins, c.plugins);
            EXPECT_EQ(o.user, c.user);
        }
    }
    host::HostOptions o;
    QString error;
    // Help is an ordinary successful parse that sets a flag; showing the text is left to the
    // caller.
    ASSERT_TRUE(host::parseOptions({"-h"}, o, error));
    EXPECT_TRUE(o.help);
    EXPECT_TRUE(host::usage().contains("[--plugin CAMINHO]..."));
}
