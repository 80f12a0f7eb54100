// The installed tree on its own: programs in bin/, versioned libraries and the plug-in in the
// library folder, each program finding what it needs without the build tree.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    int code = -1;
    QString out, err;
};

// The build tree's library folder is not on the search path: only the installed RPATH can help.
Outcome runProgram(const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(300000))
        p.kill();
    // A program ended by a signal counts as -1 whatever its exit code, so the comparisons with 0
    // below fail for a crash too.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The install runs once for the suite, and the tests share the resulting tree and the demo
// database in one temporary folder. They read the tree and add files beside it, so they can run in
// any order or alone.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        // Passing --prefix overrides the configured install location, so the files land under usr
        // in the temporary folder and not in the system.
        const Outcome r = runProgram(QStringLiteral(KORVA_CMAKE),
                          {QStringLiteral("--install"), QStringLiteral(KORVA_BINARY_DIR), QStringLiteral("--prefix"), prefix()});
        installLog = r.out + r.err;
        // The result is kept instead of asserted here; SetUp asserts it before each test, so every
        // test shows the install log when the install failed.
        installed = r.code == 0;
    }
    // Deleting the QTemporaryDir also removes the installed tree, the demo database and the files
    // the tests wrote.
    static void TearDownTestSuite() { delete dir; }

    void SetUp() override { ASSERT_TRUE(installed) << installLog.toStdString(); }

    // Valid only between SetUpTestSuite and TearDownTestSuite, because it reads dir.
    static QString prefix() { return dir->filePath(QStringLiteral("usr")); }
    static QString bin(const char *program) { return prefix() + QStringLiteral("/bin/") + QString::fromLatin1(program); }
    // The library folder: lib/ or lib/<multiarch>, wherever libkorva_db landed.
    static QString libDir()
    {
        // Looks in lib itself, then in its direct subfolders, then does the same for lib64. With
        // the library in lib/x86_64-linux-gnu, lib has no match of its own and the subfolder is
        // returned. An empty string means it was found nowhere.
        for (const QString &d : {prefix() + QStringLiteral("/lib"), prefix() + QStringLiteral("/lib64")}) {
            QDir dirOf(d);
            if (!dirOf.entryList({QStringLiteral("libkorva_db.so.*")}, QDir::Files).isEmpty())
                return d;
            for (const QString &sub : dirOf.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (!QDir(dirOf.filePath(sub)).entryList({QStringLiteral("libkorva_db.so.*")}, QDir::Files).isEmpty())
                    return dirOf.filePath(sub);
        }
        return {};
    }
    static QString demoDatabase()
    {
        const QString db = dir->filePath(QStringLiteral("demo.db"));
        // The first test that needs the database creates it and later ones reuse the file, so no
        // test depends on another having run.
        if (!QFileInfo::exists(db)) {
            const Outcome r = runProgram(bin("korva-sql"), {QStringLiteral("--create-demo"), db, QStringLiteral("--boxes"),
                                                 QStringLiteral("300"), QStringLiteral("--seed"), QStringLiteral("1")});
            // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
            // that returns a value.
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
        }
        return db;
    }

    // Static because GoogleTest builds a new fixture object for each test, while the installed
    // tree must outlive them all.
    static QTemporaryDir *dir;
    static bool installed;
    static QString installLog;
};
QTemporaryDir *Installed::dir = nullptr;
bool Installed::installed = false;
QString Installed::installLog;

} // namespace

TEST_F(Installed, ProgramsInBinLibrariesVersionedBesideThePlugin)
{
    for (const char *program : {"korva-host", "expedicao-report", "rastreio-report", "korva-sql"})
        EXPECT_TRUE(QFileInfo(bin(program)).isExecutable()) << program;
    const QString lib = libDir();
    ASSERT_FALSE(lib.isEmpty()) << "no libkorva_db.so.* under " << prefix().toStdString();
    // The programs load the name with the major version; the plug-in is loaded by its plain name.
    EXPECT_TRUE(QFileInfo::exists(lib + QStringLiteral("/libkorva_db.so.0")));
    for (const char *plugin : {"/libkorva_expedicao.so", "/libkorva_rastreio.so"})
        EXPECT_TRUE(QFileInfo::exists(lib + QString::fromLatin1(plugin))) << plugin;
    // The reverse check: no shared library may have been installed among the programs.
    EXPECT_EQ(QDir(prefix() + QStringLiteral("/bin")).entryList({QStringLiteral("*.so*")}, QDir::Files), QStringList());
}

TEST_F(Installed, HostLoadsTheInstalledPlugin)
{
    const QString db = demoDatabase();
    const Outcome r = runProgram(bin("korva-host"), {QStringLiteral("--db"), db, QStringLiteral("--user"), QStringLiteral("DEMO"),
                                          QStringLiteral("--check")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Every plug-in of the host's table, in its order.
    EXPECT_EQ(r.out.trimmed().split(QLatin1Char('\n')),
              (QStringList{QFileInfo(libDir() + QStringLiteral("/libkorva_expedicao.so")).canonicalFilePath(),
                           QFileInfo(libDir() + QStringLiteral("/libkorva_rastreio.so")).canonicalFilePath()}));
}

TEST_F(Installed, HostDrawsTheWindows)
{
    const QString db = demoDatabase();
    const QString shots = dir->filePath(QStringLiteral("png"));
    const Outcome r = runProgram(bin("korva-host"), {QStringLiteral("--db"), db, QStringLiteral("--user"), QStringLiteral("DEMO"),
                                          QStringLiteral("--screenshots"), shots});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("expedicao.png"))) << r.out.toStdString();
    // QFileInfo reports size 0 for a missing file, so this catches both an absent and an empty
    // picture.
    for (const char *picture : {"/expedicao.png", "/rastreio.png", "/rastreio-preview.png"})
        EXPECT_GT(QFileInfo(shots + QString::fromLatin1(picture)).size(), 0) << picture;
}

TEST_F(Installed, ReportWritesAPdfThatReadsBack)
{
    const QString db = demoDatabase();
    const Outcome manifest = runProgram(bin("korva-sql"),
                             {QStringLiteral("--db"), db, QStringLiteral("--user"), QStringLiteral("DEMO"), QStringLiteral("--csv"),
                              QStringLiteral("select max(sequencial_romaneio) ROMANEIO from korva_ven.romaneio where codigo_empresa = 1")});
    ASSERT_EQ(manifest.code, 0) << manifest.err.toStdString();
    // Takes the last line of the CSV output: a header line followed by 57 gives "57". The report
    // is then asked for that number, which has to turn up in the PDF's text.
    const QString romaneio = manifest.out.trimmed().section(QLatin1Char('\n'), -1);
    const QString pdf = dir->filePath(QStringLiteral("expedicao.pdf"));
    const Outcome r = runProgram(bin("expedicao-report"), {QStringLiteral("--db"), db, QStringLiteral("--user"), QStringLiteral("DEMO"),
                                                QStringLiteral("--empresa"), QStringLiteral("1"), QStringLiteral("--romaneio"),
                                                romaneio, QStringLiteral("--pdf"), pdf});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Needs pdftotext on the PATH; the "-" sends the extracted text to standard output, where
    // runProgram collects it.
    const Outcome text = runProgram(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_EQ(text.code, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains(romaneio)) << text.out.left(2000).toStdString();
}
