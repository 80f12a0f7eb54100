/*
 * Runs TakeOverHostSession against a database shared with a simulated host, then checks the data
 * module and the rows the host has left. The failure tests pin the order of steps: the handle is
 * attached first, then the "*BDE*" rows are read, deleted and made into the parameter list, and
 * the language is chosen after that. Rows must be written before the call, since a take-over sees
 * what is stored at that moment. Own login and host use different users, so the current user tells
 * which session a query runs in.
 */
#include "data/data_module.h"
#include "data/helpers.h"
#include "plugin/session_handover.h"
#include "../data/host_fixture.h"

using namespace plugin;

namespace {

data::DataModuleOptions options(const fixture::HostDatabase &hdb)
{
    data::DataModuleOptions o;
    o.executableDir = hdb.dir.path();
    data::OwnLoginSettings s;
    s.serverName = hdb.path;
    s.userName = QStringLiteral("VENDAS");
    s.rolePassword = fixture::kRolePassword;
    o.ownLogin = s;
    return o;
}

} // namespace

TEST(SessionHandOver, RowsBecomeTheParameterListInOrderAndAreDeleted)
{
    fixture::HostDatabase hdb;
    fixture::Host host(hdb);
    host.addHandOverRow("*BDE*LANGUAGE", "3", 2);
    host.addHandOverRow("*BDE*SERVER NAME", "X", 1);
    host.addHandOverRow("*BDE*A*BDE*B", "v", 10);
    host.addHandOverRow("*BDE*EMPTY", "", 5, true);
    host.addHandOverRow("LANGUAGE", "2", 0);          // not a hand-over row: ignored and kept
    host.addHandOverRow("OUTRO*BDE*", "z", 3);
    host.addHandOverRow("*bde*LOWER", "y", 4);         // the prefix is matched exactly

    data::TDataModule_Library dm(options(hdb));
    TakeOverHostSession(dm, host.handle());

    // The third argument of addHandOverRow sets the order, compared as a number: 1, 2, 5, 10,
    // where text order would put 10 before 2. The prefix is removed wherever it occurs, so
    // "*BDE*A*BDE*B" becomes "AB", and a null value leaves nothing after the equals sign.
    EXPECT_EQ(dm.Database1.params(), QStringList({"SERVER NAME=X", "LANGUAGE=3", "EMPTY=", "AB=v"}));
    EXPECT_TRUE(dm.Database1.attached());
    EXPECT_EQ(dm.Database1.handle(), host.handle());
    EXPECT_EQ(dm.siLangDispatcher_Main.activeLanguage(), 3);
    EXPECT_EQ(dm.siLangDispatcher_Main.languageName(), "English");
    EXPECT_EQ(host.sessionRowNames(), QStringList({"*bde*LOWER", "LANGUAGE", "OUTRO*BDE*"}));
    // Every query now runs in the host's session.
    EXPECT_EQ(data::UsuarioBanco(), "HOST");
    EXPECT_EQ(data::EmpresaAtual(), db::Value::integer(3));

    // A second take-over finds only what the host wrote since.
    host.addHandOverRow("*BDE*USER NAME", "HOST", 1);
    TakeOverHostSession(dm, host.handle());
    // The list is replaced, not extended. With no LANGUAGE among the new rows the language falls
    // back to 1 instead of staying at 3.
    EXPECT_EQ(dm.Database1.params(), QStringList({"USER NAME=HOST"}));
    EXPECT_EQ(dm.siLangDispatcher_Main.activeLanguage(), 1);
    EXPECT_EQ(dm.siLangDispatcher_Main.languageName(), "Portuguese");
}

TEST(SessionHandOver, LanguageValues)
{
    struct Case {
        const char *name;
        const char *value;
        bool null;
        int active;
        const char *languageName;
    };
    // The dispatcher starts each case on Spanish (2).
    const Case cases[] = {
        {"*BDE*LANGUAGE", "3", false, 3, "English"},
        {"*BDE*language", "1", false, 1, "Portuguese"},     // found without regard to case
        {"*BDE*Language", "3", false, 3, "English"},
        {"*BDE*LANGUAGE", "3a", false, 1, "Portuguese"},
        {"*BDE*LANGUAGE", "", false, 1, "Portuguese"},
        {"*BDE*LANGUAGE", "", true, 1, "Portuguese"},
        {"*BDE*LANGUAGE", "7", false, 7, "Spanish"},         // outside the list: the name stays
        {"*BDE*LANGUAGE", "0", false, 0, "Spanish"},
        {"*BDE*OTHER", "3", false, 1, "Portuguese"},         // missing
    };
    fixture::HostDatabase hdb;
    fixture::Host host(hdb);
    // One host serves every case because each take-over deletes its row. "3a" is rejected as a
    // whole instead of being read as 3, while 7 and 0 are valid numbers and become active as they
    // are.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        host.addHandOverRow(c.name, c.value, 1, c.null);
        data::TDataModule_Library dm(options(hdb));
        // Starting on 2 separates the outcomes: 1 means the fallback ran, and a name still
        // "Spanish" means no listed language was found.
        dm.siLangDispatcher_Main.setActiveLanguage(2);
        TakeOverHostSession(dm, host.handle());
        EXPECT_EQ(dm.siLangDispatcher_Main.activeLanguage(), c.active);
        EXPECT_EQ(dm.siLangDispatcher_Main.languageName(), c.languageName);
    }
}

TEST(SessionHandOver, NoRowsEmptyTheParametersAndSelectPortuguese)
{
    fixture::HostDatabase hdb;
    fixture::Host host(hdb);
    data::TDataModule_Library dm(options(hdb));
    // Starting away from 1 makes the fallback visible.
    dm.siLangDispatcher_Main.setActiveLanguage(3);
    TakeOverHostSession(dm, host.handle());
    EXPECT_TRUE(dm.Database1.params().isEmpty());
    EXPECT_EQ(dm.siLangDispatcher_Main.activeLanguage(), 1);
    EXPECT_TRUE(dm.Database1.attached());
}

TEST(SessionHandOver, OwnLoginIsClosedBeforeTheTakeOver)
{
    fixture::HostDatabase hdb;
    fixture::Host host(hdb);
    host.addHandOverRow("*BDE*LANGUAGE", "2", 1);
    data::TDataModule_Library dm(options(hdb));
    db::Query open(QStringLiteral("Data_Base"));
    open.setSql(QStringLiteral("select * from KORVA_FIS.EMPRESA"));
    // The dataset must be open before the take-over, otherwise its closing could not be observed.
    open.open();                                  // own login as VENDAS
    EXPECT_EQ(data::UsuarioBanco(), "VENDAS");
    TakeOverHostSession(dm, host.handle());
    EXPECT_FALSE(open.active());                  // the datasets were closed
    EXPECT_EQ(data::UsuarioBanco(), "HOST");
    EXPECT_EQ(dm.siLangDispatcher_Main.activeLanguage(), 2);
}

TEST(SessionHandOver, LeParametrosSessaoJoinsWithCrLf)
{
    fixture::HostDatabase hdb;
    fixture::Host host(hdb);
    host.addHandOverRow("*BDE*B", "2", 2);
    host.addHandOverRow("*BDE*A", "1", 1);
    data::TDataModule_Library dm(options(hdb));
    // Attached directly, because TakeOverHostSession would already have consumed the rows. The
    // second read below returns an empty string since the first one deleted what it read.
    dm.Database1.attach(host.handle());
    EXPECT_EQ(LeParametrosSessao(), "A=1\r\nB=2");
    EXPECT_EQ(LeParametrosSessao(), "");
}

TEST(SessionHandOver, HandleOfAnotherSessionFailsAtTheAttach)
{
    fixture::HostDatabase hdb;
    // Declared before the host that is given its address, so it is destroyed after it.
    db::Session other(QStringLiteral("Other"));
    fixture::Host foreign(hdb, &other);
    foreign.addHandOverRow("*BDE*LANGUAGE", "3", 1);
    data::TDataModule_Library dm(options(hdb));
    const QStringList before = dm.Database1.params();
    EXPECT_THROW(TakeOverHostSession(dm, foreign.handle()), db::DatabaseError);
    EXPECT_FALSE(dm.Database1.connected());
    EXPECT_EQ(dm.Database1.params(), before);
    // The waiting row says 3, so 1 shows that the language step was not reached.
    EXPECT_EQ(dm.siLangDispatcher_Main.activeLanguage(), 1);
    EXPECT_EQ(foreign.sessionRowNames(), QStringList{"*BDE*LANGUAGE"});   // nothing read or deleted

    EXPECT_THROW(TakeOverHostSession(dm, nullptr), db::DatabaseError);
    EXPECT_FALSE(dm.Database1.connected());
}

TEST(SessionHandOver, MissingSessionTableFailsWhileReadingAndKeepsTheLanguage)
{
    fixture::HostDatabase hdb;
    fixture::sqlite(hdb.path, "DROP TABLE korva__korva_session");
    fixture::Host host(hdb);
    data::TDataModule_Library dm(options(hdb));
    dm.siLangDispatcher_Main.setActiveLanguage(2);
    const QStringList before = dm.Database1.params();
    EXPECT_THROW(TakeOverHostSession(dm, host.handle()), db::DatabaseError);
    EXPECT_TRUE(dm.Database1.attached());                 // attached with its previous parameters
    EXPECT_EQ(dm.Database1.params(), before);
    // A failed read differs from a read without rows: the latter would have selected 1.
    EXPECT_EQ(dm.siLangDispatcher_Main.activeLanguage(), 2);
    EXPECT_EQ(dm.siLangDispatcher_Main.languageName(), "Spanish");
}
