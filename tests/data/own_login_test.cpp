/*
 * Checks how the own login is configured: the SET ROLE text built from a role name and password,
 * the default company parsed from text, and settings read from a file with environment variables
 * laid over it. The settings tests mostly write a small file into a temporary directory, load it
 * and compare the fields or the connection parameters built from them. Each test that calls load
 * creates an EnvGuard first, because a variable already set on the machine would win over the
 * file. Rejected input arrives as a ConfigError, whose message must explain the problem without
 * repeating the password.
 */
#include "data/own_login.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace data;

namespace {

// Several rejected passwords below are cut from this one with left(), so their lengths depend on
// it staying at 29.
const QString kGoodPassword = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012");   // 29

// The folder must exist already, as QFile does not create it. The content reaches the disk when f
// goes out of scope, so the caller can load the file at once. A failed ASSERT ends only this
// helper, not the calling test.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Clears the variables that override the settings file, and puts them back.
struct EnvGuard {
    const char *names[6] = {"KORVA_DB_DRIVER", "KORVA_DB_SERVER", "KORVA_DB_USER",
                            "KORVA_DB_PASSWORD", "KORVA_DB_ROLE", "KORVA_DB_ROLE_PASSWORD"};
    QByteArray saved[6];
    // Tells an unset variable from one set to an empty text, which look alike in saved.
    bool set[6] = {};
    // Must run before the first load of a test, or the surrounding environment decides the result.
    EnvGuard()
    {
        for (int i = 0; i < 6; ++i) {
            set[i] = qEnvironmentVariableIsSet(names[i]);
            saved[i] = qgetenv(names[i]);
            qunsetenv(names[i]);
        }
    }
    // The unset branch also removes variables the test itself added with qputenv, so they do not
    // reach the next test.
    ~EnvGuard()
    {
        for (int i = 0; i < 6; ++i) {
            if (set[i])
                qputenv(names[i], saved[i]);
            else
                qunsetenv(names[i]);
        }
    }
};

} // namespace

TEST(RoleStatement, PasswordAndNameAreCheckedBeforeTheyEnterTheStatement)
{
    EXPECT_EQ(roleStatement("KORVA_USER", kGoodPassword),
              "SET ROLE KORVA_USER IDENTIFIED BY \"" + kGoodPassword + "\"");
    // A password that begins with a digit is quoted like any other.
    EXPECT_EQ(roleStatement("KORVA_USER", "0" + kGoodPassword.mid(1)),
              "SET ROLE KORVA_USER IDENTIFIED BY \"0" + kGoodPassword.mid(1) + "\"");

    struct Case {
        QString role, password, fragment;
    };
    // The lower-case, semicolon, line-break and accented rows are all 29 characters long, so only
    // the check of the characters can refuse them. For example, left(27) plus "; " is 27 + 2 = 29.
    // The 28 and 30 character rows test the length alone.
    const Case bad[] = {
        {"KORVA_USER", "", "não está configurada"},
        {"KORVA_USER", kGoodPassword.left(28), "29 letras"},
        {"KORVA_USER", kGoodPassword + "3", "29 letras"},
        {"KORVA_USER", kGoodPassword.left(28) + "a", "29 letras"},            // lower case
        {"KORVA_USER", kGoodPassword.left(27) + "; ", "29 letras"},
        {"KORVA_USER", kGoodPassword.left(26) + "\nX1", "29 letras"},
        {"KORVA_USER", QString::fromUtf8("ÁBCDEFGHIJKLMNOPQRSTUVWXYZ012"), "29 letras"},
        {"KORVA_USER; DROP", kGoodPassword, "não é um nome válido"},
        {"1ROLE", kGoodPassword, "não é um nome válido"},
        {"", kGoodPassword, "não é um nome válido"},
    };
    for (const Case &c : bad) {
        SCOPED_TRACE(c.role.toStdString() + " / " + c.password.toStdString());
        try {
            roleStatement(c.role, c.password);
            ADD_FAILURE() << "accepted";
        } catch (const ConfigError &e) {
            EXPECT_TRUE(e.message().contains(c.fragment)) << e.message().toStdString();
            // An empty text is contained in every message, so the check would fail for the row
            // without a password.
            if (!c.password.isEmpty()) {
                // Looks for the first 20 characters only, so a message that quotes part of the
                // password fails too.
                EXPECT_FALSE(e.message().contains(c.password.left(20)));
            }
        }
    }
}

TEST(DefaultCompany, ReadWithTheLocaleDecimalSeparator)
{
    struct Case {
        const char *value;
        double underComma, underPoint;
    };
    // Text that does not parse as a whole gives company 1. Under the comma format "2.5" therefore
    // yields 1, not 25 or 2, because the point is not skipped as a thousands separator. Blanks
    // around a number are ignored and a negative number passes through.
    const Case cases[] = {
        {"2", 2, 2},
        {"2,5", 2.5, 1},
        {"2.5", 1, 2.5},
        {"", 1, 1},
        {"   ", 1, 1},
        {"abc", 1, 1},
        {"3x", 1, 1},
        {" 7 ", 7, 7},
        {"-4", -4, -4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(defaultCompany(c.value, db::FormatSettings::comma()), c.underComma);
        EXPECT_EQ(defaultCompany(c.value, db::FormatSettings::point()), c.underPoint);
    }
    // Without a format argument the call follows the format in force, which this scope sets to the
    // comma until the test ends. A parse with the point would fall back to 1.
    db::FormatSettings::Scope comma(db::FormatSettings::comma());
    EXPECT_EQ(defaultCompany("1,25"), 1.25);
}

TEST(OwnLoginSettings, MissingFileGivesTheDefaultsAndWritesNothing)
{
    EnvGuard env;
    QTemporaryDir dir;
    // The subfolder is missing as well, so the last check can tell whether load creates folders.
    const QString path = dir.filePath("korva/expedicao.conf");
    const OwnLoginSettings s = OwnLoginSettings::load(path);
    EXPECT_EQ(s.driver, "SQLITE");
    EXPECT_EQ(s.roleName, "KORVA_USER");
    EXPECT_TRUE(s.rolePassword.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(dir.filePath("korva")));
}

TEST(OwnLoginSettings, FileThenEnvironment)
{
    EnvGuard env;
    QTemporaryDir dir;
    const QString path = dir.filePath("expedicao.conf");
    // The password under [Other] must not be picked up. Key names ignore case, blanks around the
    // equals sign are dropped, and a value starts after the first equals sign, so "a=b,c" stays
    // whole.
    writeFile(path, "; comment\n"
                    "[Other]\nPassword=ignored\n"
                    "[OwnLogin]\n"
                    "Driver = odbc\n"
                    "ServerName=HOSTDSN\n"
                    "username=vendas\n"
                    "Password=a=b,c\n"
                    "RolePassword=" + kGoodPassword.toUtf8() + "\n");
    OwnLoginSettings s = OwnLoginSettings::load(path);
    EXPECT_EQ(s.driver, "odbc");
    EXPECT_EQ(s.serverName, "HOSTDSN");
    EXPECT_EQ(s.userName, "vendas");
    EXPECT_EQ(s.password, "a=b,c");
    // The file names no role, so the default remains.
    EXPECT_EQ(s.roleName, "KORVA_USER");
    EXPECT_EQ(s.rolePassword, kGoodPassword);
    EXPECT_EQ(s.connectionParams().first(), "SERVER NAME=HOSTDSN");

    // These three now override the file on the next load. The user variable stays cleared by the
    // guard, so the user name still comes from the file.
    qputenv("KORVA_DB_SERVER", "/tmp/demo.db");
    qputenv("KORVA_DB_DRIVER", "SQLITE");
    qputenv("KORVA_DB_ROLE", "OUTRO_PAPEL");
    s = OwnLoginSettings::load(path);
    EXPECT_EQ(s.serverName, "/tmp/demo.db");
    EXPECT_EQ(s.roleName, "OUTRO_PAPEL");
    EXPECT_EQ(s.userName, "vendas");
}

TEST(OwnLoginSettings, MalformedLineIsReportedWithoutItsText)
{
    EnvGuard env;
    QTemporaryDir dir;
    const QString path = dir.filePath("expedicao.conf");
    // The second line lacks its equals sign. Lines are counted from 1 with the section header
    // included, and the text is withheld because it may hold a password, as here.
    writeFile(path, "[OwnLogin]\nRolePassword " + kGoodPassword.toUtf8() + "\n");
    try {
        OwnLoginSettings::load(path);
        ADD_FAILURE() << "accepted";
    } catch (const ConfigError &e) {
        EXPECT_TRUE(e.message().contains("linha 2")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(kGoodPassword));
    }
}

TEST(OwnLoginSettings, SaveIsOwnerOnlyAndReadsBack)
{
    EnvGuard env;
    QTemporaryDir dir;
    const QString path = dir.filePath("expedicao.conf");
    writeFile(path, "old");
    // The file exists beforehand and others may read it, so a save that only replaced the content
    // would keep that permission and fail the check below.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    OwnLoginSettings s;
    s.serverName = "demo.db";
    s.userName = "VENDAS";
    s.rolePassword = kGoodPassword;
    s.save(path);
    EXPECT_FALSE(QFile::permissions(path) & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
    const OwnLoginSettings back = OwnLoginSettings::load(path);
    EXPECT_EQ(back.serverName, "demo.db");
    EXPECT_EQ(back.userName, "VENDAS");
    EXPECT_EQ(back.rolePassword, kGoodPassword);
}

TEST(OwnLoginSettings, DesignTimeParameters)
{
    OwnLoginSettings s;
    s.serverName = "demo.db";
    s.userName = "VENDAS";
    const QStringList p = s.connectionParams();
    EXPECT_EQ(p.first(), "SERVER NAME=demo.db");
    EXPECT_TRUE(p.contains("USER NAME=VENDAS"));
    EXPECT_TRUE(p.contains("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"));
    EXPECT_TRUE(p.contains("SCHEMA CACHE DIR="));
    EXPECT_TRUE(p.contains("BLOBS TO CACHE=6144"));
    EXPECT_EQ(p.last(), "DEFAULT COMPANY=1");
    // The total catches a parameter added or lost between those checked by name; adjust it
    // together with the list.
    EXPECT_EQ(p.size(), 21);
}

// Each plug-in reads a settings file named for it; the file every plug-in read before is still read
// while the plug-in's own does not exist.
TEST(OwnLoginSettings, EachPluginHasItsFileAndTheSharedOneIsStillRead)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    // Both paths follow this variable, so settings files of the account running the test cannot
    // influence which one is chosen. EnvGuard does not cover it, hence the saving and restoring by
    // hand.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    const QString shared = dir.filePath("korva/expedicao.conf");
    const QString own = dir.filePath("korva/rastreio.conf");

    EXPECT_EQ(OwnLoginSettings::defaultPath(), shared);
    EXPECT_EQ(OwnLoginSettings::pathFor("rastreio"), own);   // neither exists: its own
    ASSERT_TRUE(QDir().mkpath(dir.filePath("korva")));
    // The files are never loaded here; what counts is which of them exist. With only the shared
    // one present it is chosen, and once the plug-in's own file appears that one wins.
    writeFile(shared, "SERVER NAME=antigo.db\n");
    EXPECT_EQ(OwnLoginSettings::pathFor("rastreio"), shared);
    EXPECT_EQ(OwnLoginSettings::pathFor("expedicao"), shared);
    writeFile(own, "SERVER NAME=rastreio.db\n");
    EXPECT_EQ(OwnLoginSettings::pathFor("rastreio"), own);

    if (wasSet)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
