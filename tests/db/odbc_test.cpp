// The ODBC driver against Debian's SQLite ODBC driver, on a real file.
#include "db_fixture.h"

#include <QFile>

using namespace db;
using dbtest::DbFixture;

namespace {

const QString kDriver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");

// Keeps the file and table of DbFixture but replaces the driver name and parameters before
// anything connects, so a Query opened on Data_Base goes through ODBC.
class OdbcFixture : public DbFixture {
protected:
    void SetUp() override
    {
        // This check comes first because a skip leaves SetUp at once, before a folder is filled or
        // a Database is made.
        if (!QFile::exists(kDriver))
            GTEST_SKIP() << "SQLite ODBC driver not installed";
        DbFixture::SetUp();
        dbtest::execRaw(file, "CREATE TABLE kinds(i INTEGER, f DOUBLE, t VARCHAR(40), d TIMESTAMP, b BLOB);");
        db->setDriverName(QStringLiteral("ODBC"));
        db->setParams({QStringLiteral("ODBC CONNECT=DRIVER=") + kDriver + QStringLiteral(";Database=") + file});
    }
};

TEST_F(OdbcFixture, ConnectsAndReadsTypedColumns)
{
    Query q(QStringLiteral("Data_Base"), &session);
    q.setSql(QStringLiteral("select id, name, price from item where id = :ID"));
    q.paramByName(QStringLiteral("id")).setAsInteger(2);
    q.open();
    EXPECT_EQ(db->handle()->driverName(), QStringLiteral("ODBC"));
    ASSERT_EQ(q.fieldCount(), 3);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ID")).dataType(), FieldType::Integer);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NAME")).dataType(), FieldType::String);
    EXPECT_EQ(q.fieldByName(QStringLiteral("id")).value(), Value::integer(2));
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Alcatra"));
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("price")).asFloat(), 42.5);
    q.next();
    EXPECT_TRUE(q.eof());
}

TEST_F(OdbcFixture, ParametersOfEachTypeRoundTrip)
{
    // 13:45:30 is 49530 seconds, so the fraction is 49530 / 86400, about 0.57326.
    const double when = 45366.0 + (13 * 3600 + 45 * 60 + 30) / 86400.0;
    // Accents, quotes and a colon word inside a bound value must pass through as data and not be
    // taken for SQL or a parameter.
    const QString text = QStringLiteral("Ação: 'quoted' :NOTPARAM");
    Query ins(QStringLiteral("Data_Base"), &session);
    ins.setSql(QStringLiteral("insert into kinds values (:I, :F, :T, :D, :B)"));
    // This is 2^53 + 1, which a double cannot hold; passing through one would return a number
    // ending in 992.
    ins.paramByName(QStringLiteral("I")).setAsInteger(9007199254740993LL);
    ins.paramByName(QStringLiteral("F")).setAsFloat(-1234.5625);
    ins.paramByName(QStringLiteral("T")).setAsString(text);
    ins.paramByName(QStringLiteral("D")).setAsDateTime(when);
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    ins.paramByName(QStringLiteral("B")).setValue(Value::blob(QByteArray("\x00\x01\xff", 3)));
    ins.execSql();
    EXPECT_EQ(ins.rowsAffected(), 1);
    // A cleared parameter is bound to null, so the second insert writes a row of nulls.
    for (const char *p : {"I", "F", "T", "D", "B"})
        ins.paramByName(QString::fromLatin1(p)).clear();
    ins.execSql();

    Query q(QStringLiteral("Data_Base"), &session);
    // SQLite sorts null below other values, so descending order puts the filled row first and the
    // null row second.
    q.setSql(QStringLiteral("select i, f, t, d, b from kinds order by i desc"));
    q.open();
    const struct { const char *name; FieldType type; } types[] = {
        {"i", FieldType::Integer}, {"f", FieldType::Float}, {"t", FieldType::String},
        {"d", FieldType::DateTime}, {"b", FieldType::Blob},
    };
    for (const auto &t : types)
        EXPECT_EQ(q.fieldByName(QString::fromLatin1(t.name)).dataType(), t.type) << t.name;
    EXPECT_EQ(q.fieldByName(QStringLiteral("i")).value(), Value::integer(9007199254740993LL));
    EXPECT_EQ(q.fieldByName(QStringLiteral("f")).value(), Value::floating(-1234.5625));
    EXPECT_EQ(q.fieldByName(QStringLiteral("t")).asString(), text);
    // A tolerance of 1e-8 days is a little under one millisecond.
    EXPECT_NEAR(q.fieldByName(QStringLiteral("d")).asDateTime(), when, 1e-8);
    EXPECT_EQ(q.fieldByName(QStringLiteral("b")).value(), Value::blob(QByteArray("\x00\x01\xff", 3)));
    q.next();
    for (int i = 0; i < q.fieldCount(); ++i)
        EXPECT_TRUE(q.field(i).isNull()) << i;
}

TEST_F(OdbcFixture, RepeatedNameIsBoundAtEachPosition)
{
    Query q(QStringLiteral("Data_Base"), &session);
    // ODBC markers have positions and no names, so the single value 3 must be supplied twice. Rows
    // 3 and 4 pass id >= 3, both prices exceed 3 - 100 = -97, and ':M' inside quotes stays a
    // literal that no name equals: the count is 2.
    q.setSql(QStringLiteral("select count(*) from item where id >= :M and price > :m - 100 and ':M' <> name"));
    q.paramByName(QStringLiteral("m")).setAsInteger(3);
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 2);
}

TEST_F(OdbcFixture, LongTextComesBackWhole)
{
    // The last letter takes two bytes in UTF-8, so a read that stops at a buffer's end or splits a
    // character makes the comparison fail.
    const QString big = QString(10000, QLatin1Char('x')) + QStringLiteral("ç");
    Query q(QStringLiteral("Data_Base"), &session);
    q.setSql(QStringLiteral("insert into kinds(t) values (:T)"));
    q.paramByName(QStringLiteral("t")).setAsString(big);
    q.execSql();
    q.setSql(QStringLiteral("select t from kinds"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), big);
}

TEST_F(OdbcFixture, ErrorsCarryTheDriversMessage)
{
    Query q(QStringLiteral("Data_Base"), &session);
    q.setSql(QStringLiteral("select * from nothing_here"));
    try {
        q.open();
        FAIL();
    } catch (const DatabaseError &e) {
        // The text is searched and not compared whole, so the driver may add words of its own
        // around it.
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table: nothing_here"))) << e.what();
    }
    EXPECT_FALSE(q.active());
    q.setSql(QStringLiteral("select 1"));   // the connection stays usable
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(OdbcFixture, OracleDriverNameIsServedByOdbc)
{
    auto c = openConnection(QStringLiteral("ORACLE"),
                            {QStringLiteral("ODBC CONNECT=DRIVER=") + kDriver + QStringLiteral(";Database=") + file},
                            session);
    // The connection keeps the name it was asked for, although the connect string is the same
    // SQLite one.
    EXPECT_EQ(c->driverName(), QStringLiteral("ORACLE"));
    auto st = c->prepare(QStringLiteral("select name from item where id = :1"));
    EXPECT_EQ(st->paramNames(), QStringList{QStringLiteral("1")});
    // The value is bound as text; SQLite applies the column's integer affinity to it, so '3' finds
    // id 3.
    st->bind(QStringLiteral("1"), Value::text(QStringLiteral("3")));
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->value(0).toText(), QStringLiteral("Fraldinha"));
}

TEST_F(OdbcFixture, PasswordNeverAppearsInAnError)
{
    const QString secret = QStringLiteral("S3cr3t-Pass");
    try {
        // The secret is also part of the data source name, so leaving out the PASSWORD entry is
        // not enough: it must be missing even where a message quotes the name.
        openConnection(QStringLiteral("ODBC"),
                       {QStringLiteral("ODBC DSN=no_such_dsn_") + secret, QStringLiteral("USER NAME=scott"),
                        QStringLiteral("PASSWORD=") + secret},
                       session);
        FAIL();
    } catch (const DatabaseError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_FALSE(e.message().contains(secret)) << e.what();
    }
    // A user name alone does not say what to connect to, so this fails with an error too.
    EXPECT_THROW(openConnection(QStringLiteral("ODBC"), {QStringLiteral("USER NAME=scott")}, session), DatabaseError);
}

} // namespace
