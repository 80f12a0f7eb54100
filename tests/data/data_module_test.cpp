/*
 * Checks the data module that owns the application's database component, and the free query
 * helpers that reach its connection through the session-wide alias. Creating a module registers
 * the alias but does not connect. The first query logs in, then runs the role statement and
 * selects the company from DEFAULT COMPANY, so a test must change the parameters before it
 * queries. Attaching to a host's handle takes the other path: it shares the host's session and
 * skips those steps. The alias is shared, so where a test uses several modules, each is gone
 * before the next is created.
 */
#include "data/data_module.h"
#include "data/helpers.h"
#include "host_fixture.h"

#include <QColor>
#include <QDateTime>
#include <QRegularExpression>
#include <QFile>
#include <cmath>

using namespace data;
using fixture::kRolePassword;

namespace {

// Login settings for the fixture's SQLite file as VENDAS. Passing another role password makes the
// steps after the login fail while the login itself can still succeed.
OwnLoginSettings ownLogin(const fixture::HostDatabase &hdb, const QString &rolePassword = kRolePassword)
{
    OwnLoginSettings s;
    s.driver = QStringLiteral("SQLITE");
    s.serverName = hdb.path;
    s.userName = QStringLiteral("VENDAS");
    s.rolePassword = rolePassword;
    return s;
}

// Fills ownLogin directly, so the module has its settings in memory. The test of the settings file
// leaves ownLogin unset and gives ownLoginPath instead.
DataModuleOptions options(const fixture::HostDatabase &hdb, const QString &rolePassword = kRolePassword)
{
    DataModuleOptions o;
    o.executableDir = hdb.dir.path();   // no localizer file there unless a test writes one
    o.ownLogin = ownLogin(hdb, rolePassword);
    return o;
}

// Asks the server which company the session is on, going around EmpresaAtual. On a module that is
// not yet connected this query is also what triggers the own login, so its errors can surface
// here.
double currentCompany()
{
    db::Query q(QStringLiteral("data_base"));
    q.setSql(QStringLiteral("select KORVA.PKG_KORVA.GET_EMPRESA E from dual"));
    q.open();
    return q.field(0).asFloat();
}

// Returns void because ASSERT_TRUE needs that. A failed open ends just this function, and the
// calling test goes on without the file. The content reaches the disk when f is destroyed, and the
// folder must already exist.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

} // namespace

TEST(DataModule, CreationSetsUpTheDatabaseComponent)
{
    fixture::HostDatabase hdb;
    TDataModule_Library dm(options(hdb));
    EXPECT_EQ(dm.objectName(), "DataModule_Library");
    EXPECT_EQ(dm.Database1.alias(), "Data_Base");
    // Looked up in another letter case than the alias "Data_Base": session lookups ignore case,
    // and currentCompany relies on that too.
    EXPECT_EQ(db::Session::defaultSession().findDatabase("DATA_BASE"), &dm.Database1);
    EXPECT_EQ(dm.Database1.driverName(), "SQLITE");
    EXPECT_FALSE(dm.Database1.loginPrompt());
    EXPECT_FALSE(dm.Database1.connected());
    EXPECT_EQ(dm.Database1.paramValue("SERVER NAME"), hdb.path);
    EXPECT_EQ(dm.Database1.paramValue("default company"), "1");
    EXPECT_EQ(dm.siLangDispatcher_Main.activeLanguage(), 1);
    EXPECT_FALSE(dm.cxLocalizer.active());   // no localizer file
}

TEST(DataModule, LocalizerFileNextToTheExecutable)
{
    fixture::HostDatabase hdb;
    // The two sections translate Cancel differently, so getting "Cancelar" back proves that the
    // Espanol section was chosen and not the first one in the file.
    writeFile(hdb.dir.filePath("traducaodevexpress.ini"), "[English]\nCancel=Cancel\n[Espanol]\nCancel=Cancelar\n");
    TDataModule_Library dm(options(hdb));
    EXPECT_TRUE(dm.cxLocalizer.active());
    EXPECT_EQ(dm.cxLocalizer.languageName(), "Espanol");
    EXPECT_EQ(dm.cxLocalizer.translate("Cancel"), "Cancelar");
}

TEST(DataModule, CorruptLocalizerFileFailsCreation)
{
    fixture::HostDatabase hdb;
    writeFile(hdb.dir.filePath("traducaodevexpress.ini"), "Cancel=Cancelar\n");
    // The key stands before any section header, which makes the file invalid. The exception leaves
    // the constructor, so the module's own destructor never runs and the alias has to be released
    // as its members are destroyed.
    EXPECT_THROW(TDataModule_Library dm(options(hdb)), i18n::LocalizerError);
    // Nothing of the failed module stays registered under the alias.
    EXPECT_EQ(db::Session::defaultSession().findDatabase("Data_Base"), nullptr);
    // The lambda points executableDir at a folder that was never created. No localizer file is
    // found there, so creation succeeds and the alias can be registered again.
    TDataModule_Library again([&] {
        auto o = options(hdb);
        o.executableDir = hdb.dir.filePath("elsewhere");
        return o;
    }());
    EXPECT_EQ(db::Session::defaultSession().findDatabase("Data_Base"), &again.Database1);
}

TEST(DataModule, OwnLoginRunsTheAfterConnectSteps)
{
    fixture::HostDatabase hdb;
    TDataModule_Library dm(options(hdb));
    // params() is edited as a copy and handed back with setParams. This has to happen before the
    // first query, since the company is read during the steps that follow the login.
    QStringList params = dm.Database1.params();
    params.replaceInStrings(QRegularExpression("^DEFAULT COMPANY=.*$"), "DEFAULT COMPANY=2");
    dm.Database1.setParams(params);
    // The first query logs in by itself; the role statement and the company follow.
    EXPECT_EQ(UsuarioBanco(), "VENDAS");
    EXPECT_TRUE(dm.Database1.connected());
    EXPECT_FALSE(dm.Database1.attached());
    EXPECT_EQ(EmpresaAtual(), db::Value::integer(2));
}

TEST(DataModule, OwnLoginSettingsAreReadOnlyWhenAnOwnLoginNeedsThem)
{
    fixture::HostDatabase hdb;
    // ownLogin stays unset in the whole test, which makes the module take its settings from
    // ownLoginPath, and not before an own login needs them.
    DataModuleOptions o;
    o.executableDir = hdb.dir.path();
    {
        // A malformed settings file does not stop the creation; the first own login reports it.
        o.ownLoginPath = hdb.dir.filePath("bad.conf");
        // The second line has no equals sign, and that is the line number the error must name.
        writeFile(o.ownLoginPath, "[OwnLogin]\nRolePassword\n");
        TDataModule_Library dm(o);
        EXPECT_FALSE(dm.ownLoginRead());
        try {
            UsuarioBanco();
            ADD_FAILURE() << "logged in";
        } catch (const ConfigError &e) {
            EXPECT_TRUE(e.message().contains("linha 2")) << e.message().toStdString();
        }
        EXPECT_FALSE(dm.Database1.connected());
        // The host's connection needs no settings.
        fixture::Host host(hdb);
        // With the parameters emptied, the connection can come from nothing but the host's handle.
        // The same module stays usable after its failed own login.
        dm.Database1.setParams({});
        dm.Database1.attach(host.handle());
        EXPECT_EQ(UsuarioBanco(), "HOST");
    }
    {
        // Loading writes no file.
        o.ownLoginPath = hdb.dir.filePath("cfg/expedicao.conf");
        TDataModule_Library dm(o);
        EXPECT_FALSE(QFile::exists(o.ownLoginPath));
        EXPECT_FALSE(QFile::exists(hdb.dir.filePath("cfg")));
    }
    {
        // A role password that begins with a digit is accepted by the server.
        const QString digitFirst = QStringLiteral("0") + kRolePassword.mid(1);
        const QString path = hdb.dir.filePath("digit.db");
        // The database is created with the same changed password that the settings file carries,
        // so the role statement can succeed. Just the first character differs, which keeps the
        // length the module demands.
        hostdb::createEmptyDatabase(path, digitFirst);
        fixture::sqlite(path, "INSERT INTO korva__usuario(username, nome) VALUES ('VENDAS', 'Vendas');");
        o.ownLoginPath = hdb.dir.filePath("digit.conf");
        writeFile(o.ownLoginPath, "[OwnLogin]\nDriver=SQLITE\nServerName=" + path.toUtf8()
                                      + "\nUserName=VENDAS\nRolePassword=" + digitFirst.toUtf8() + "\n");
        TDataModule_Library dm(o);
        EXPECT_EQ(UsuarioBanco(), "VENDAS");
        EXPECT_TRUE(dm.ownLoginRead());
        EXPECT_EQ(currentCompany(), 1);   // the after-connect steps ran to the end
    }
}

TEST(DataModule, DefaultCompanyFollowsTheLocaleDecimalSeparator)
{
    fixture::HostDatabase hdb;
    struct Case {
        const char *value;
        db::FormatSettings fs;
        double expected;
    };
    // A value that does not parse under the current separator falls back to company 1. "2,5" gives
    // 2.5 with a decimal comma but 1 with a decimal point; empty text and a word give 1 as well.
    const Case cases[] = {
        {"2,5", db::FormatSettings::comma(), 2.5},
        {"2,5", db::FormatSettings::point(), 1},
        {"2.5", db::FormatSettings::point(), 2.5},
        {"", db::FormatSettings::comma(), 1},
        {"dois", db::FormatSettings::comma(), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.value) + " " + c.fs.decimalSeparator.toLatin1());
        // The format must still be in force when currentCompany logs in, because the parameter is
        // converted then. Declared before the module, the scope also outlives it.
        db::FormatSettings::Scope scope(c.fs);
        TDataModule_Library dm(options(hdb));
        QStringList params = dm.Database1.params();
        params.replaceInStrings(QRegularExpression("^DEFAULT COMPANY=.*$"), QString("DEFAULT COMPANY=") + c.value);
        dm.Database1.setParams(params);
        EXPECT_EQ(currentCompany(), c.expected);
    }
    // Missing altogether: 1 (the connection itself would start on the user's first company, 2).
    TDataModule_Library dm(options(hdb));
    QStringList params = dm.Database1.params();
    params.removeIf([](const QString &l) { return l.startsWith("DEFAULT COMPANY"); });
    dm.Database1.setParams(params);
    EXPECT_EQ(currentCompany(), 1);
}

TEST(DataModule, RolePasswordProblemsStopTheLoginSteps)
{
    fixture::HostDatabase hdb;
    const QString wrong = QStringLiteral("WRIJH9NPSZNZSE1BF9YZO6ZOEWQ8M");   // well formed, not the role's
    // The length must be right, or this password would be refused by the format check and never
    // reach the server's ORA-01979.
    ASSERT_EQ(wrong.size(), 29);
    struct Case {
        QString password;
        const char *fragment;
    };
    // One case per stage: refused by the server, too short, right length but with a quote and a
    // space in it, and not set at all. The middle two share the message about 29 letters, so that
    // check covers characters as well as length.
    const Case cases[] = {
        {wrong, "ORA-01979"},
        {QStringLiteral("short1"), "29 letras"},
        {QStringLiteral("K0RVA1USER2PASSWORD3FOR4TES' "), "29 letras"},
        {QString(), "não está configurada"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fragment);
        TDataModule_Library dm(options(hdb, c.password));
        // Without DEFAULT COMPANY the own login would select company 1; the connection starts on
        // the user's first granted company (2).
        QStringList params = dm.Database1.params();
        params.removeIf([](const QString &l) { return l.startsWith("DEFAULT COMPANY"); });
        dm.Database1.setParams(params);
        // Stays empty if nothing is thrown, and then the fragment check below fails. Catching
        // std::exception lets one loop serve errors of different types.
        QString message;
        try {
            EmpresaAtual();
        } catch (const std::exception &e) {
            message = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(message.contains(c.fragment)) << message.toStdString();
        // An empty string is contained in every message, so the check that the password is not
        // leaked would fail for the unset case.
        if (!c.password.isEmpty()) {
            EXPECT_FALSE(message.contains(c.password)) << message.toStdString();
        }
        // The login stays; the later steps did not run (the company is the connection's own).
        EXPECT_TRUE(dm.Database1.connected());
        // Company 2 is where the connection starts by itself. A result of 1 would mean that the
        // company step ran in spite of the failed role step.
        EXPECT_EQ(currentCompany(), 2);
    }
}

TEST(DataModule, AttachingDoesNotRunTheAfterConnectSteps)
{
    fixture::HostDatabase hdb;
    fixture::Host host(hdb);
    // Company 3 is neither the default of the parameters (1) nor the company the own login's user
    // starts on (2), so finding it after the attach shows that nothing selected another one.
    host.exec("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(3); END;");
    // A role password that would fail the own login: attaching must not try it.
    TDataModule_Library dm(options(hdb, QStringLiteral("bad")));
    dm.Database1.attach(host.handle());
    EXPECT_EQ(EmpresaAtual(), db::Value::integer(3));
    EXPECT_EQ(UsuarioBanco(), "HOST");
    dm.SetEmpresa(2);
    EXPECT_EQ(host.company(), 2);   // one session: the host sees the change
}

TEST(QueryHelpers, NomeEmpresa)
{
    fixture::HostDatabase hdb;
    {
        // Codes <= 0 never reach the database (this one cannot log in).
        auto o = options(hdb);
        o.ownLogin->serverName = hdb.dir.filePath("missing.db");
        TDataModule_Library dm(o);
        EXPECT_EQ(NomeEmpresa(0), "<Todas>");
        EXPECT_EQ(NomeEmpresa(-3), "<Todas>");
        EXPECT_FALSE(dm.Database1.connected());
        // A positive code needs a query, which makes the module log in to the missing file. The
        // failure is thrown to the caller, not turned into an empty name.
        EXPECT_THROW(NomeEmpresa(1), db::DatabaseError);
    }
    TDataModule_Library dm(options(hdb));
    // ASCII letters alone are raised to capitals; accented ones keep their stored case, hence the
    // small í, ã in the expected text.
    EXPECT_EQ(NomeEmpresa(1), QString::fromUtf8("FRIGORíFICO SãO JOãO LTDA"));
    EXPECT_EQ(NomeEmpresa(2), "ABC CARNES");
    EXPECT_EQ(NomeEmpresa(2.0000), "ABC CARNES");
    // An unknown code gives an empty name and no exception.
    EXPECT_EQ(NomeEmpresa(99), "");
}

TEST(QueryHelpers, LogoEmpresa)
{
    fixture::HostDatabase hdb;
    TDataModule_Library dm(options(hdb));
    const struct {
        double company;
        bool image;
    } cases[] = {{1, true}, {2, false}, {3, false}, {42, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.company);
        dm.SetEmpresa(c.company);
        // LogoEmpresa takes no argument: it follows the session's current company, so SetEmpresa
        // must come first.
        const std::optional<QImage> logo = LogoEmpresa();
        ASSERT_EQ(logo.has_value(), c.image);
        if (logo) {
            EXPECT_EQ(logo->size(), QSize(12, 7));
            EXPECT_EQ(QColor(logo->pixel(3, 3)), QColor(Qt::darkRed));
        }
    }
    // A database failure gives nothing too.
    fixture::sqlite(hdb.path, "DROP TABLE korva_fis__empresa");
    // Company 1 had a logo in the loop above, so the empty result now comes from the dropped
    // table.
    dm.SetEmpresa(1);
    EXPECT_FALSE(LogoEmpresa().has_value());
}

TEST(QueryHelpers, BuscaValor)
{
    fixture::HostDatabase hdb;
    TDataModule_Library dm(options(hdb));
    struct Case {
        const char *condition;
        db::Value key;
        db::Value expected;
    };
    const db::Value abc = db::Value::text("abc carnes");
    // The condition is joined to the key comparison. AND binds tighter than OR, so without the
    // parentheses the second half of an OR would match rows whatever their key. A null key or one
    // with no row gives a null value, not an error.
    const Case cases[] = {
        {"", db::Value::integer(2), abc},
        {"", db::Value::floating(2.0), abc},          // integral float: "2", no decimals
        {"", db::Value::text("2"), abc},
        {"", db::Value::integer(77), db::Value()},
        {"", db::Value(), db::Value()},
        {"UF = 'PR'", db::Value::integer(2), abc},    // second line narrows
        {"UF = 'SP'", db::Value::integer(2), db::Value()},
        {"UF = 'SP' OR UF = 'PR'", db::Value::integer(2), abc},   // kept inside parentheses
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition);
        EXPECT_EQ(BuscaValor("KORVA_FIS.EMPRESA E", "E.RAZAO_SOCIAL", "E.CODIGO_EMPRESA", c.condition, c.key),
                  c.expected);
    }
    // The key is a bound value, never part of the text.
    EXPECT_EQ(BuscaValor("KORVA_FIS.EMPRESA", "RAZAO_SOCIAL", "UF", "", db::Value::text("PR' OR '1'='1")),
              db::Value());
    // An unknown column throws, so callers can tell a broken query from a key that was not found.
    EXPECT_THROW(BuscaValor("KORVA_FIS.EMPRESA", "NAO_EXISTE", "UF", "", db::Value::text("PR")), db::DatabaseError);
}

TEST(QueryHelpers, ServerClockAndUser)
{
    fixture::HostDatabase hdb;
    TDataModule_Library dm(options(hdb));
    EXPECT_EQ(UsuarioBanco(), "VENDAS");
    // Times are in days, so 2.0 / 86400 is two seconds. The slack is needed because the server's
    // time has no fraction and can lie up to a second before the local reading.
    const double before = db::toDays(QDateTime::currentDateTime()) - 2.0 / 86400;
    const double server = DataServidor();
    const double after = db::toDays(QDateTime::currentDateTime()) + 2.0 / 86400;
    EXPECT_GE(server, before);
    EXPECT_LE(server, after);
    const double seconds = server * 86400;
    // A day number held as a double does not multiply back to an exact count of seconds, hence the
    // tolerance of a millisecond.
    EXPECT_NEAR(seconds, std::round(seconds), 1e-3);   // whole seconds
}

TEST(QueryHelpers, SubstituiNaSQLWorksLineByLineAndClosesTheQuery)
{
    fixture::HostDatabase hdb;
    TDataModule_Library dm(options(hdb));
    db::Query q(QStringLiteral("Data_Base"));
    // The WHERE marker fills one line while the ORDER BY marker is split over two, which covers
    // both outcomes of a search that compares within single lines.
    q.setSql(QStringList{"SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA", "/* Clausula WHERE */",
                         "/* Clausula", " ORDER BY */", "ORDER BY 1"});
    q.open();
    EXPECT_TRUE(q.active());
    SubstituiNaSQL(q, "/* Clausula WHERE */", "WHERE CODIGO_EMPRESA = 2");
    EXPECT_FALSE(q.active());
    SubstituiNaSQL(q, "/* Clausula ORDER BY */", "X");   // spans two lines: not found
    EXPECT_EQ(q.sql(), QStringList({"SELECT RAZAO_SOCIAL FROM KORVA_FIS.EMPRESA", "WHERE CODIGO_EMPRESA = 2",
                                    "/* Clausula", " ORDER BY */", "ORDER BY 1"}));
    // The replaced text takes effect on reopening, since the substitution closed the query. The
    // name comes back in its stored small letters, unlike through NomeEmpresa.
    q.open();
    EXPECT_EQ(q.field(0).asString(), "abc carnes");
}

TEST(QueryHelpers, OnTheDemoDatabase)
{
    QTemporaryDir dir;
    hostdb::install();
    hostdb::DemoOptions demo;
    demo.boxes = 200;
    demo.rolePassword = kRolePassword;
    hostdb::createDatabase(dir.filePath("demo.db"), demo);

    DataModuleOptions o;
    o.executableDir = dir.path();
    // Puts a value into the optional before its fields are set through the arrow. The driver keeps
    // its default here, unlike in ownLogin above.
    o.ownLogin = OwnLoginSettings();
    o.ownLogin->serverName = dir.filePath("demo.db");
    o.ownLogin->userName = QStringLiteral("DEMO");
    o.ownLogin->rolePassword = kRolePassword;
    TDataModule_Library dm(o);

    EXPECT_EQ(UsuarioBanco(), "DEMO");
    EXPECT_EQ(EmpresaAtual(), db::Value::integer(1));   // DEFAULT COMPANY of the design-time parameters

    db::Query companies(QStringLiteral("Data_Base"));
    companies.setSql(QStringLiteral("select CODIGO_EMPRESA, RAZAO_SOCIAL from KORVA_FIS.EMPRESA order by 1"));
    companies.open();
    // These counters guard against a loop that passes without having met the interesting rows;
    // they are checked after it.
    int withLogo = 0, withoutLogo = 0, accented = 0;
    for (; !companies.eof(); companies.next()) {
        const double code = companies.field(0).asFloat();
        const QString name = companies.field(1).asString();
        const QString upper = NomeEmpresa(code);
        SCOPED_TRACE(name.toStdString());
        // Must stop the test on a mismatch, because the loop below indexes both strings with the
        // same position.
        ASSERT_EQ(upper.size(), name.size());
        for (qsizetype i = 0; i < name.size(); ++i) {
            const QChar c = name.at(i);
            EXPECT_EQ(upper.at(i), c.unicode() < 128 ? c.toUpper() : c);
            // Counts small letters outside ASCII, the ones a full Unicode upper-casing would have
            // changed.
            accented += c.unicode() >= 128 && c.isLower();
        }
        dm.SetEmpresa(code);
        (LogoEmpresa() ? withLogo : withoutLogo)++;
    }
    EXPECT_GT(accented, 0);
    EXPECT_GT(withLogo, 0);
    EXPECT_GT(withoutLogo, 0);   // the demo carries a corrupt logo
    EXPECT_EQ(BuscaValor("KORVA_FIS.EMPRESA", "CODIGO_EMPRESA", "CODIGO_EMPRESA", "", db::Value::integer(2)).toInt(), 2);
}
