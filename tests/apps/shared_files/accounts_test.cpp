// Accounts and permissions, and secrets: a reader of another account's database leaves nothing its
// owner cannot use and reads a write-ahead-log database in a folder it may not write; password
// files are read bounded, regular and private, and refused where they cannot be used.
#include "shared_files_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

using namespace shared;

namespace {

constexpr uint kOwner = 64011;    // the database's account
constexpr uint kReader = 64012;   // another account reading it

class Accounts : public Plant {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to run the programs as two other accounts";
        ::chmod(QFile::encodeName(dir->path()).constData(), 0755);   // the accounts' folders lie inside
        // The build tree must be reachable by the other accounts.
        for (QString d = QStringLiteral(KORVA_BINARY_DIR); d != QLatin1String("/"); d = QFileInfo(d).absolutePath()) {
            struct stat st;
            if (::stat(QFile::encodeName(d).constData(), &st) != 0 || (st.st_mode & S_IXOTH) == 0)
                GTEST_SKIP() << d.toStdString() << " is not reachable by other accounts";
        }
    }

    // A folder owned by `uid` with `mode`, holding the owner's write-ahead-log database (644, no
    // side files: nobody has it open).
    QString ownersDatabase(const QString &folder, mode_t mode)
    {
        const QString path = file(folder);
        QDir(path).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(path));
        const QString db = copyOfDatabase(folder + QStringLiteral(".db"));
        EXPECT_TRUE(QFile::rename(db, path + QStringLiteral("/owner.db")));
        const QByteArray native = QFile::encodeName(path + QStringLiteral("/owner.db"));
        EXPECT_EQ(::chown(native.constData(), kOwner, kOwner), 0);
        EXPECT_EQ(::chmod(native.constData(), 0644), 0);
        EXPECT_EQ(::chown(QFile::encodeName(path).constData(), kOwner, kOwner), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path + QStringLiteral("/owner.db");
    }

    // A folder the reader may write its outputs (and HOME) into.
    QString readersFolder()
    {
        const QString path = file(QStringLiteral("reader"));
        QDir().mkpath(path);
        ::chown(QFile::encodeName(path).constData(), kReader, kReader);
        return path;
    }
};

} // namespace

TEST_F(Accounts, AReaderLeavesNothingTheOwnerCannotUseAndReadsAClosedFolder)
{
    struct Case {
        const char *folder;
        mode_t mode;   // shared 1777: anyone may create files there; 755: only the owner
    };
    const Case cases[] = {{"shared", 01777}, {"private", 0755}};
    const QString out = readersFolder();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString db = ownersDatabase(QString::fromLatin1(c.folder), c.mode);
        RunOptions asReader;
        asReader.uid = kReader;
        asReader.workDir = out;
        asReader.env = {QStringLiteral("HOME=") + out};
        const Result r = run("rastreio-report", {"--db", db, "--lotes", lots[0], "--empresa", "1", "--csv",
                                                 out + QStringLiteral("/%1.csv").arg(QLatin1String(c.folder))},
                             asReader);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        for (const char *side : {"-wal", "-shm", "-journal"}) {
            struct stat st;
            if (::stat(QFile::encodeName(db + QLatin1String(side)).constData(), &st) == 0) {
                EXPECT_EQ(st.st_uid, kOwner) << side << " left by the reader";
            }
        }
        // The owner writes as before.
        RunOptions asOwner;
        asOwner.uid = kOwner;
        asOwner.workDir = out;
        asOwner.env = {QStringLiteral("HOME=") + out};
        const Result w = run("korva-sql", {"--db", db, "--user", "DEMO",
                                           "update korva_ven.item_pedido_lote set peso = peso"},
                             asOwner);
        EXPECT_EQ(w.code, 0) << w.err.toStdString();
        EXPECT_FALSE(w.err.contains(QStringLiteral("readonly"))) << w.err.toStdString();
    }
}

// The password file: a regular file, private to its owner, read up to its first line (4 KB at
// most); an error wherever it cannot be used, never ignored, never read without end.
TEST_F(Plant, PasswordFilesAreReadBoundedPrivateAndNeverIgnored)
{
    const QString good = file(QStringLiteral("senha"));
    const QString open = file(QStringLiteral("senha-aberta"));
    const QString huge = file(QStringLiteral("senha-enorme"));
    for (const QString &f : {good, open, huge}) {
        QFile w(f);
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        if (f != huge)
            w.write("segredo\nsegunda linha\n");
    }
    ASSERT_TRUE(QFile::resize(huge, qint64(300) * 1024 * 1024));   // sparse: no line break in 300 MB
    ASSERT_EQ(::chmod(QFile::encodeName(good).constData(), 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(huge).constData(), 0600), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0644), 0);

    struct Case {
        const char *program;
        QStringList args;
        QStringList env;
        int code;
        QString message;
    };
    const QString dsn = QStringLiteral("nenhum-dsn");
    const Case cases[] = {
        {"korva-host", {"--db", database(), "--password-file", good, "--check"}, {}, 2,
         QStringLiteral("--password-file vale só com --dsn")},
        {"korva-host", {"--db", database(), "--password-file", file("nao-existe"), "--check"}, {}, 2,
         QStringLiteral("--password-file vale só com --dsn")},
        {"korva-host", {"--dsn", dsn, "--password-file", "/dev/zero", "--check"}, {}, 1,
         QStringLiteral("/dev/zero não é um arquivo comum")},
        {"korva-host", {"--dsn", dsn, "--password-file", open, "--check"}, {}, 1,
         QStringLiteral("pode ser lido ou alterado por outros usuários (permissões 644)")},
        {"korva-host", {"--dsn", dsn, "--password-file", huge, "--check"}, {}, 1, QStringLiteral("passa de 4096 bytes")},
        {"korva-sql", {"--create-demo", file("role.db")}, {QStringLiteral("KORVA_ROLE_PASSWORD_FILE=/dev/zero")}, 3,
         QStringLiteral("/dev/zero is not a regular file")},
        {"korva-sql", {"--create-demo", file("role.db")}, {QStringLiteral("KORVA_ROLE_PASSWORD_FILE=") + open}, 3,
         QStringLiteral("may be read or changed by other users (permissions 644)")},
        {"korva-sql", {"--create-demo", file("role.db")}, {QStringLiteral("KORVA_ROLE_PASSWORD_FILE=") + huge}, 3,
         QStringLiteral("is larger than 4096 bytes")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.program), c.args.join(' ')).toStdString());
        RunOptions o;
        o.env = c.env;
        o.env << QStringLiteral("QT_QPA_PLATFORM=offscreen");
        o.timeoutMs = 30000;
        const Result r = run(c.program, c.args, o);
        ASSERT_TRUE(r.finished) << "still reading";
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file("role.db")));
    }

    // A SOAP request to validate is a regular file too.
    const Result list = run("korva-contracts", {"--interfaces"});
    const QString name = list.out.section(QLatin1Char('\n'), 0, 0).section(QLatin1Char(' '), 1, 1).trimmed();
    ASSERT_FALSE(name.isEmpty()) << list.out.toStdString();
    RunOptions quick;
    quick.timeoutMs = 30000;
    const Result r = run("korva-contracts", {"--validate", name, "/dev/zero"}, quick);
    ASSERT_TRUE(r.finished) << "still reading /dev/zero";
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("/dev/zero is not a regular file"))) << r.err.toStdString();
}
