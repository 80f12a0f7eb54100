/*
 * Follows a database connection from login or loan to close, using a SQLite file supplied by the
 * fixture. A Query looks up its Database by alias within one session, logs it in on first use if
 * needed, and is closed when that Database lets go of its connection. A Database holds either its
 * own login or a handle borrowed through attach, and giving back a borrowed handle must leave the
 * owner's connection working. The last test installs an extension that takes part in opening,
 * translating and closing, and removes it again because it is shared by all connections.
 */
#include "db_fixture.h"
#include "db/sqlite_extension.h"

#include <QFile>

using namespace db;
using dbtest::DbFixture;

namespace {

TEST_F(DbFixture, AliasAndParameterNamesIgnoreCase)
{
    EXPECT_EQ(session.findDatabase(QStringLiteral("DATA_BASE")), db.get());
    EXPECT_EQ(session.findDatabase(QStringLiteral("data_base")), db.get());
    EXPECT_EQ(session.findDatabase(QStringLiteral("other")), nullptr);

    // Allowed because nothing is connected yet. Names match in any case and the value begins after
    // the first equals sign, so URL yields "a=b".
    db->setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("*BDE*x=1"), QStringLiteral("Language=3"),
                   QStringLiteral("EMPTY="), QStringLiteral("URL=a=b")});
    EXPECT_EQ(db->paramValue(QStringLiteral("LANGUAGE")), QStringLiteral("3"));
    EXPECT_EQ(db->paramValue(QStringLiteral("server name")), file);
    EXPECT_EQ(db->paramValue(QStringLiteral("url")), QStringLiteral("a=b"));
    // A parameter with an empty value still counts as present, unlike one that is not listed.
    EXPECT_TRUE(db->hasParam(QStringLiteral("empty")));
    EXPECT_EQ(db->paramValue(QStringLiteral("EMPTY")), QString());
    EXPECT_FALSE(db->hasParam(QStringLiteral("DEFAULT COMPANY")));

    // Aliases belong to a session: this one registers with the default session, so the fixture's
    // session still does not find it.
    Database other(QStringLiteral("Other"));   // default session
    EXPECT_EQ(&other.session(), &Session::defaultSession());
    EXPECT_EQ(Session::defaultSession().name(), QStringLiteral("Default"));
    EXPECT_EQ(session.findDatabase(QStringLiteral("other")), nullptr);
}

TEST_F(DbFixture, QueryLogsInOnceAndRunsTheAfterConnectHandler)
{
    int calls = 0;
    // Runs once the login is in place, so the inner query uses the same connection and does not
    // start a second login or call the handler again.
    db->setAfterConnect([&](Database &d) {
        ++calls;
        Query q(QStringLiteral("Data_Base"), &d.session());   // the handler may use the connection
        q.setSql(QStringLiteral("update item set name = 'Logged' where id = 4"));
        q.execSql();
    });
    Query q(QStringLiteral("Data_Base"), &session);
    q.setSql(QStringLiteral("select name from item where id = 4"));
    // Opening the query triggers the login, and the handler finishes before the select runs; that
    // is why the name reads Logged.
    q.open();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(db->connected());
    EXPECT_FALSE(db->attached());
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("Logged"));
    EXPECT_TRUE(session.ownsHandle(db->handle()));   // an own login can be lent
    EXPECT_EQ(db->handle()->userName(), QStringLiteral("tester"));
    EXPECT_EQ(db->handle()->driverName(), QStringLiteral("SQLITE"));
    // Closing a query leaves the database connected, so reopening it brings no new login and the
    // count stays at 1.
    q.close();
    q.open();
    EXPECT_EQ(calls, 1);

    // Parameters and driver are locked while connected. The same setParams call is accepted again
    // after the close below.
    EXPECT_THROW(db->setParams({}), DatabaseError);
    EXPECT_THROW(db->setDriverName(QStringLiteral("ODBC")), DatabaseError);
    db->close();   // closes the open query too
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(db->connected());
    db->setParams({QStringLiteral("SERVER NAME=") + file});
}

TEST_F(DbFixture, FailingAfterConnectLeavesTheLoginInPlace)
{
    // The login itself succeeds before this throws. The error reaches the caller of q.open() and
    // the query stays closed, but the connection is kept.
    db->setAfterConnect([](Database &) { throw DatabaseError(QStringLiteral("ORA-01979: missing or invalid password for role 'KORVA_USER'")); });
    Query q(QStringLiteral("Data_Base"), &session);
    q.setSql(QStringLiteral("select 1"));
    EXPECT_THROW(q.open(), DatabaseError);
    EXPECT_TRUE(db->connected());
    EXPECT_FALSE(q.active());
    q.open();   // logged in already: the handler does not run again
    EXPECT_TRUE(q.active());
}

TEST_F(DbFixture, AttachBorrowsAHandleOfTheSameSessionOnly)
{
    // This pointer owns the host's connection, while host.get() is the handle that is lent. The
    // driver name is accepted in lower case too.
    auto host = openConnection(QStringLiteral("sqlite"), params(), session);
    Session otherSession(QStringLiteral("Other"));
    // Uses the same parameters as host but belongs to another session, which alone is the reason
    // attach refuses it.
    auto foreign = openConnection(QStringLiteral("SQLITE"), params(), otherSession);
    EXPECT_TRUE(session.ownsHandle(host.get()));
    EXPECT_FALSE(session.ownsHandle(foreign.get()));

    int calls = 0;
    db->setAfterConnect([&](Database &) { ++calls; });
    EXPECT_THROW(db->attach(foreign.get()), DatabaseError);
    // A refused attach must leave the database as it was, not half connected.
    EXPECT_FALSE(db->connected());
    EXPECT_THROW(db->attach(nullptr), DatabaseError);

    db->attach(host.get());
    EXPECT_TRUE(db->attached());
    EXPECT_TRUE(db->connected());
    EXPECT_EQ(db->handle(), host.get());
    // A borrowed connection locks the parameters just as an own login does.
    EXPECT_THROW(db->setParams({QStringLiteral("LANGUAGE=2")}), DatabaseError);

    Query q(QStringLiteral("data_base"), &session);
    q.setSql(QStringLiteral("select count(*) from item"));
    q.open();
    EXPECT_EQ(calls, 0);   // attaching is not a login
    EXPECT_EQ(q.field(0).asInteger(), 4);

    // Gives the handle back and closes the queries that were using it, without closing the
    // connection.
    db->detach();
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(db->connected());
    // The host's connection is still alive and usable.
    auto st = host->prepare(QStringLiteral("select count(*) from item"));
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->value(0).toInt(), 4);
    // Releases the finished statement before the same connection is lent a second time.
    st.reset();

    // Accepted again now that the handle has been given back.
    db->setParams({QStringLiteral("LANGUAGE=2")});
    db->attach(host.get());
    // The query was closed by detach, yet it opens again unchanged because it finds the database
    // by alias each time.
    q.open();
    db->close();   // close of a borrowed handle only lets go of it
    EXPECT_FALSE(q.active());
    EXPECT_FALSE(db->attached());
    auto again = host->prepare(QStringLiteral("select 1"));
    EXPECT_TRUE(again->step());
    // Covers both loans: neither attach, nor a query opened through it, ran the login handler.
    EXPECT_EQ(calls, 0);
}

TEST_F(DbFixture, HandleClosedByItsOwnerDetachesTheBorrower)
{
    auto host = openConnection(QStringLiteral("SQLITE"), params(), session);
    db->attach(host.get());
    Query q(QStringLiteral("Data_Base"), &session);
    q.setSql(QStringLiteral("select id from item"));
    q.open();
    // Kept as a plain value for the checks after the connection is gone; it must not be
    // dereferenced from then on.
    const ConnectionHandle gone = host.get();
    // Here the owner closes first. The borrower has to be told, or it and its open query would go
    // on using a connection that no longer exists.
    host.reset();
    EXPECT_FALSE(db->attached());
    EXPECT_FALSE(q.active());
    // A handle that was closed is no longer one of the session's: refused without being touched.
    EXPECT_FALSE(session.ownsHandle(gone));
    EXPECT_THROW(db->attach(gone), DatabaseError);
}

TEST_F(DbFixture, UnknownAliasAndDriver)
{
    // An unknown alias is not noticed here or by setSql; the error comes when the query is opened.
    Query q(QStringLiteral("Nowhere"), &session);
    q.setSql(QStringLiteral("select 1"));
    EXPECT_THROW(q.open(), DatabaseError);
    EXPECT_THROW(openConnection(QStringLiteral("PARADOX"), params(), session), DatabaseError);
}

TEST_F(DbFixture, DestroyingAnOpenDatabaseClosesItsQueries)
{
    Query q(QStringLiteral("Data_Base"), &session);
    q.setSql(QStringLiteral("select id from item"));
    q.open();
    // The query outlives its database, so the destructor has to close it and take the alias out of
    // the session.
    db.reset();
    EXPECT_FALSE(q.active());
    EXPECT_THROW(q.open(), DatabaseError);   // the alias is gone
}

TEST_F(DbFixture, MissingFileIsNamedAndNotCreated)
{
    // SQLite by default creates a database file that does not exist, which would turn a mistyped
    // path into an empty database. Opening must fail instead, name the path and leave no file
    // behind.
    const QString missing = dir.filePath(QStringLiteral("missing.db"));
    try {
        openConnection(QStringLiteral("SQLITE"), {QStringLiteral("DATABASE=") + missing}, session);
        FAIL();
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.what();
    }
    EXPECT_FALSE(QFile::exists(missing));
    // Parameters without any file path are an error as well.
    EXPECT_THROW(openConnection(QStringLiteral("SQLITE"), {QStringLiteral("USER NAME=x")}, session), DatabaseError);
}

TEST_F(DbFixture, CorruptFileIsAClearError)
{
    const QString bad = dir.filePath(QStringLiteral("bad.db"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These bytes lack the SQLite file header. SQLite reads a file only when first needed, so the
    // error appears here only because openConnection already touches the content.
    f.write(QByteArray(8192, 'x'));
    // Writes out the buffered bytes before SQLite opens the file.
    f.close();
    try {
        openConnection(QStringLiteral("SQLITE"), {QStringLiteral("SERVER NAME=") + bad}, session);
        FAIL();
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("file is not a database"))) << e.what();
        EXPECT_TRUE(e.message().contains(bad)) << e.what();
    }
}

// A small extension standing in for the host database: a function per connection, a rewrite of
// one statement into several, typed expression columns, a user name and Oracle's '' is NULL.
class TestExtension : public SqliteExtension {
public:
    // Both counters and the list of texts are read by the test through the pointer it keeps to the
    // extension.
    int opened = 0;
    int closed = 0;
    QStringList seen;

    bool emptyTextIsNull() const override { return true; }

    void onOpen(sqlite3 *h, const QStringList &params) override
    {
        // The refusal comes before the counter, so a rejected login does not count as opened.
        for (const QString &p : params)
            if (p.startsWith(QStringLiteral("USER NAME=")) && p.endsWith(QStringLiteral("nobody")))
                throw DatabaseError(QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        ++opened;
        // SQLite functions belong to one connection, so this must be repeated for each one opened.
        // SQLITE_STATIC is fine because the literal lives as long as the program.
        sqlite3_create_function(h, "korva_user", 0, SQLITE_UTF8, nullptr,
                                [](sqlite3_context *c, int, sqlite3_value **) { sqlite3_result_text(c, "TESTER", -1, SQLITE_STATIC); },
                                nullptr, nullptr);
    }
    void onClose(sqlite3 *) override { ++closed; }
    // Rewrites apply only when the text matches character for character, so the statements in the
    // test must be spelled exactly like these. Other text passes through unchanged, apart from
    // MERGE, which is refused.
    TranslatedSql translate(const QString &sql) override
    {
        seen << sql;
        // One call becomes two statements, and the name list ties N to the placeholder ?1.
        if (sql == QLatin1String("BEGIN ADD_ONE(:N); END;"))
            return {QStringLiteral("UPDATE item SET price = price + 1 WHERE id = ?1;\nSELECT NULL"), {QStringLiteral("N")}, {}, {}};
        // An expression such as max(made) has no declared type in SQLite, so the types are
        // supplied in column order; Unknown leaves X without one.
        if (sql == QLatin1String("select max(made) m, :X x, user u from item"))
            return {QStringLiteral("SELECT max(made) AS M, ?1 AS X, korva_user() AS U FROM item"),
                    {QStringLiteral("X")},
                    {FieldType::DateTime, FieldType::Unknown, FieldType::String},
                    {}};
        if (sql.contains(QLatin1String("MERGE")))
            throw DatabaseError(QStringLiteral("ORA-03001: unimplemented feature: MERGE"));
        return {sql, {}, {}, {}};
    }
    QString userName(sqlite3 *) const override { return QStringLiteral("TESTER"); }
};

TEST_F(DbFixture, ExtensionPreparesConnectionsAndTranslatesEveryText)
{
    auto ext = std::make_shared<TestExtension>();
    installSqliteExtension(ext);
    // Removes the extension on every way out, including a failed check or an exception; otherwise
    // later tests would run with it.
    struct Uninstall { ~Uninstall() { installSqliteExtension(nullptr); } } uninstall;
    EXPECT_EQ(sqliteExtension(), ext);

    Query q(QStringLiteral("Data_Base"), &session);
    q.setSql(QStringLiteral("BEGIN ADD_ONE(:N); END;"));
    // The lower-case name finds the parameter that the translation lists as N.
    q.paramByName(QStringLiteral("n")).setAsInteger(4);
    q.execSql();
    // The statement logged the database in first, so the extension saw exactly one opening.
    EXPECT_EQ(ext->opened, 1);
    // The name now comes from the extension; without it the handle reports "tester" from the login
    // parameters.
    EXPECT_EQ(db->handle()->userName(), QStringLiteral("TESTER"));

    q.setSql(QStringLiteral("select max(made) m, :X x, user u from item"));
    q.paramByName(QStringLiteral("x")).setAsString(QString());   // '' travels as NULL
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("M")).dataType(), FieldType::DateTime);
    EXPECT_EQ(q.fieldByName(QStringLiteral("M")).value(), Value::dateTime(45368.25));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("X")).isNull());
    EXPECT_EQ(q.fieldByName(QStringLiteral("U")).asString(), QStringLiteral("TESTER"));

    Query check(QStringLiteral("Data_Base"), &session);
    check.setSql(QStringLiteral("select price from item where id = 4"));
    check.open();
    // This is the price after ADD_ONE has raised it by 1 exactly once, which shows that the update
    // in the two-statement text really ran.
    EXPECT_DOUBLE_EQ(check.field(0).asFloat(), 30.75);

    check.setSql(QStringLiteral("MERGE INTO item"));
    try {
        check.open();
        FAIL();
    } catch (const DatabaseError &e) {
        // The whole message is compared, so an error from translate must arrive without added
        // text.
        EXPECT_EQ(e.message(), QStringLiteral("ORA-03001: unimplemented feature: MERGE"));
    }
    // Ordinary statements pass through translate too, not just those it rewrites.
    EXPECT_TRUE(ext->seen.contains(QStringLiteral("select price from item where id = 4")));
    db->close();
    EXPECT_EQ(ext->closed, 1);

    // Possible because the database was closed just before. The extension refuses this user, so
    // open() must pass its error on and leave the database unconnected.
    db->setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=nobody")});
    try {
        db->open();
        FAIL();
    } catch (const DatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-01017")));
    }
    EXPECT_FALSE(db->connected());
}

} // namespace
