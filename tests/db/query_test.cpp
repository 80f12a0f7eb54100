/*
 * Checks how Query, Param and Field behave, first by parsing parameters without any connection and
 * then by running statements on the four-row item table of DbFixture. A test usually sets the SQL,
 * gives its parameters values and calls open, then reads the fields of the current row and moves
 * on with next; execSql takes the place of open for writes. Much of it pins down state: where the
 * cursor stands after the end or an error, what closes a query, and that edited rows stay inside
 * their Query.
 */
#include "db_fixture.h"
#include "db/format.h"

using namespace db;
using dbtest::DbFixture;

namespace {

// A statement and the parameter names it must yield, in order of first appearance and in the
// spelling used there.
struct ParamCase {
    const char *sql;
    QStringList names;
};

TEST(QueryParams, ParsedOutsideLiteralsQuotedNamesAndComments)
{
    // A doubled quote does not end a literal, and q'[ runs on to ]', so the lone quote inside it
    // does not end it either. Neither := nor :: starts a parameter. :Cod, :COD and :cod are one
    // parameter named Cod. Names may contain _, $ and #, so :A#B is a single name.
    const ParamCase cases[] = {
        {"select * from t where a = :A and b = :b", {"A", "b"}},
        {"select ':NOT' from t where a = :X", {"X"}},
        {"select 'it''s :no' from t where a = :Y", {"Y"}},
        {"select \"col:no\" from t where a = :Z", {"Z"}},
        {"select a -- :COMMENT\nfrom t where b = :B", {"B"}},
        {"select /* :C1 \n :C2 */ a from t where b = :B", {"B"}},
        {"select a from t where x = :Cod and y = :COD and z = :cod", {"Cod"}},
        {"SELECT NOME FROM T WHERE CODIGO = :1", {"1"}},
        {"begin x := :VAL; end;", {"VAL"}},
        {"select a::text from t where b = :P", {"P"}},
        {"select q'[:Q1 ']' from t where b = :P", {"P"}},
        {"select :SEQ_ROM, :EMP$1, :A#B from dual", {"SEQ_ROM", "EMP$1", "A#B"}},
        {"select 1 from dual", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        // Parsing happens in setSql, so no session or database is needed as long as the query is
        // not opened.
        Query q(QStringLiteral("Data_Base"));
        q.setSql(QString::fromUtf8(c.sql));
        QStringList got;
        for (const Param &p : q.params())
            got << p.name();
        EXPECT_EQ(got, c.names);
    }
}

TEST(QueryParams, LookupIgnoresCaseAndValuesSurviveSqlChanges)
{
    Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select :Empresa, :SEQ"));
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(12);
    q.paramByName(QStringLiteral("seq")).setAsInteger(7);
    EXPECT_THROW(q.paramByName(QStringLiteral("nope")), DatabaseError);
    EXPECT_EQ(q.findParam(QStringLiteral("nope")), nullptr);

    // The new text keeps the value and type of Empresa although its case changed, drops SEQ, and
    // adds OTHER without a value. The two list entries are joined by a line break.
    q.setSql(QStringList{QStringLiteral("select :EMPRESA,"), QStringLiteral("  :OTHER")});
    ASSERT_EQ(q.params().size(), 2u);
    EXPECT_TRUE(q.paramByName(QStringLiteral("empresa")).isBound());
    EXPECT_EQ(q.paramByName(QStringLiteral("empresa")).value(), Value::floating(12));
    EXPECT_EQ(q.paramByName(QStringLiteral("empresa")).dataType(), FieldType::Float);
    EXPECT_FALSE(q.paramByName(QStringLiteral("other")).isBound());
    EXPECT_EQ(q.sqlText(), QStringLiteral("select :EMPRESA,\n  :OTHER"));
}

TEST(QueryParams, SetValueConvertsToTheDeclaredType)
{
    // The comma settings matter below: "1,5" is only a number under them.
    FormatSettings::Scope scope(FormatSettings::comma());
    Param p;
    // With the type declared first, setValue converts to it: 12.0 becomes the text "12", and later
    // "1,5" becomes 1.5. Text that cannot be converted throws.
    p.setDataType(FieldType::String);
    p.setValue(Value::floating(12));
    EXPECT_EQ(p.value(), Value::text(QStringLiteral("12")));
    p.setDataType(FieldType::Float);
    p.setValue(Value::text(QStringLiteral("1,5")));
    EXPECT_EQ(p.value(), Value::floating(1.5));
    EXPECT_THROW(p.setValue(Value::text(QStringLiteral("abc"))), DatabaseError);
    p.setDataType(FieldType::Date);
    p.setValue(Value::text(QStringLiteral("30/12/1899")));
    EXPECT_EQ(p.value(), Value::dateTime(0));
}

TEST_F(DbFixture, MissingParameterValueIsNamed)
{
    // The fixture registered the name as Data_Base; the lookup ignores case.
    Query q(QStringLiteral("data_base"), &session);
    q.setSql(QStringLiteral("select * from item where id = :ID and name = :Nome"));
    q.paramByName(QStringLiteral("id")).setAsInteger(1);
    try {
        q.open();
        FAIL() << "opened without a value for Nome";
    } catch (const DatabaseError &e) {
        // The message must use the spelling from the SQL, so the user can find the parameter
        // there.
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nome"))) << e.what();
    }
    EXPECT_FALSE(q.active());
    // Comparing with null is never true in SQL, so the statement now runs but returns no row.
    q.paramByName(QStringLiteral("NOME")).clear();   // an explicit null is a value
    q.open();
    EXPECT_TRUE(q.eof());
}

TEST_F(DbFixture, TypeChangedAfterTheValueConvertsItOrLeavesTheParameterMissing)
{
    FormatSettings::Scope scope(FormatSettings::comma());
    Query q(QStringLiteral("data_base"), &session);
    q.setSql(QStringLiteral("select count(*) from item where id = :ID"));
    // The reference is kept across open and close, which is possible here because the SQL does not
    // change in between.
    Param &id = q.paramByName(QStringLiteral("id"));
    id.setAsString(QStringLiteral("4"));
    id.setDataType(FieldType::Integer);
    // Changing the type converts the value already held: the text "4" becomes the integer 4 and
    // then matches one row.
    EXPECT_EQ(id.value(), Value::integer(4));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    q.close();

    id.setAsString(QStringLiteral("four"));
    id.setDataType(FieldType::Integer);   // text that is no number is never bound to a number
    EXPECT_FALSE(id.isBound());
    try {
        q.open();
        FAIL() << "opened with a value of the wrong type";
    } catch (const DatabaseError &e) {
        // The failed conversion left the parameter without a value, so open reports it by name
        // instead of binding a wrong one.
        EXPECT_TRUE(e.message().contains(QStringLiteral("ID"))) << e.what();
    }
    id.clear();
    id.setDataType(FieldType::DateTime);   // an explicit null stays a value
    EXPECT_TRUE(id.isBound());
}

TEST_F(DbFixture, RepeatedAndNumericParametersBindOnce)
{
    Query q(QStringLiteral("DATA_BASE"), &session);
    // :a and :A are one parameter, so 2 + 2 * 10 gives 22. The colon in the value "x:y" is data
    // and creates no parameter.
    q.setSql(QStringLiteral("select :a + :A * 10 as v, :1 as t"));
    ASSERT_EQ(q.params().size(), 2u);
    q.paramByName(QStringLiteral("a")).setAsInteger(2);
    q.paramByName(QStringLiteral("1")).setAsString(QStringLiteral("x:y"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("V")).asInteger(), 22);
    EXPECT_EQ(q.fieldByName(QStringLiteral("t")).asString(), QStringLiteral("x:y"));
}

TEST_F(DbFixture, FieldTypesComeFromDeclarationsAndValues)
{
    Query q(QStringLiteral("Data_Base"), &session);
    // The first six columns have a declared type, such as NUMBER for a float or CLOB for a memo.
    // The three expressions have none, so their values decide: on row 1, id * 2 is the integer 2,
    // name || '!' is text and 59.9 / 2 is a float.
    q.setSql(QStringLiteral("select id, name, price, made, note, pic, id * 2 as twice, name || '!' as shout, "
                            "price / 2 as half from item order by id"));
    q.open();
    const struct { const char *name; FieldType type; } expected[] = {
        {"ID", FieldType::Integer}, {"NAME", FieldType::String}, {"PRICE", FieldType::Float},
        {"MADE", FieldType::DateTime}, {"NOTE", FieldType::Memo}, {"PIC", FieldType::Blob},
        {"TWICE", FieldType::Integer}, {"SHOUT", FieldType::String}, {"HALF", FieldType::Float},
    };
    ASSERT_EQ(q.fieldCount(), 9);
    for (const auto &e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(q.fieldByName(QString::fromUtf8(e.name)).dataType(), e.type);
    }
    // Lookup ignores case, but the field keeps the name as the statement wrote it.
    EXPECT_EQ(q.field(0).fieldName(), QStringLiteral("id"));
    EXPECT_EQ(q.field(2).index(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("made")).value(), Value::dateTime(45366.5));
    EXPECT_EQ(q.fieldByName(QStringLiteral("price")).value(), Value::floating(59.9));
    EXPECT_EQ(q.fieldByName(QStringLiteral("pic")).value(), Value::blob(QByteArray("\x01\x02", 2)));
    // Row 2 has a null note, which must be told apart through isNull, since asString gives empty
    // text for it.
    q.next();
    EXPECT_TRUE(q.fieldByName(QStringLiteral("note")).isNull());
    EXPECT_EQ(q.fieldByName(QStringLiteral("note")).asString(), QString());
    q.next();
    // 35 is stored as an integer in a NUMBER column: still a float field value
    EXPECT_EQ(q.fieldByName(QStringLiteral("price")).value().type(), Value::Type::Float);
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("made")).asDateTime(), 0.0);   // null gives 0
}

TEST_F(DbFixture, IsoTextInADateColumnReadsAsDateTime)
{
    // These texts are not numbers, so SQLite stores them as text even in a DATE column, and the
    // conversion to a day count happens on reading. Noon on 15/03/2024 becomes 45366.5.
    dbtest::execRaw(file, "CREATE TABLE stamp(d DATE);"
                          "INSERT INTO stamp VALUES('2024-03-15 12:00:00'), ('2024-03-16'), ('not a date');");
    Query q(QStringLiteral("Data_Base"), &session);
    // The rowid order is the order of insertion, which the expectations below follow.
    q.setSql(QStringLiteral("select d from stamp order by rowid"));
    q.open();
    EXPECT_EQ(q.field(0).value(), Value::dateTime(45366.5));
    q.next();
    EXPECT_EQ(q.field(0).value(), Value::dateTime(45367));
    q.next();
    EXPECT_EQ(q.field(0).value(), Value::text(QStringLiteral("not a date")));   // kept, not lost
}

TEST_F(DbFixture, FieldLookupAndDisplay)
{
    FormatSettings::Scope scope(FormatSettings::comma());
    Query q(QStringLiteral("Data_Base"), &session);
    q.setSql(QStringLiteral("select name, price, made from item where id = 1"));
    q.open();
    // The addresses are compared: both lookups must return the same Field, so a format set through
    // one is seen through the other.
    EXPECT_EQ(&q.fieldByName(QStringLiteral("PrIcE")), &q.field(1));
    try {
        q.fieldByName(QStringLiteral("peso"));
        FAIL();
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Field 'peso' not found"));
    }
    EXPECT_EQ(q.findField(QStringLiteral("peso")), nullptr);
    // Indexes run from 0 to 2 for the three columns; 3 throws instead of returning a null pointer.
    EXPECT_THROW(q.field(3), DatabaseError);

    Field &price = q.fieldByName(QStringLiteral("price"));
    EXPECT_EQ(price.displayText(), QStringLiteral("59,9"));
    // The pattern demands three decimals, so 59.9 is shown as 59,900 where the general form gave
    // 59,9.
    price.setDisplayFormat(QStringLiteral("#,0.000;-#,0.000"));
    EXPECT_EQ(price.displayText(), QStringLiteral("59,900"));
    Field &made = q.fieldByName(QStringLiteral("made"));
    made.setDisplayFormat(QStringLiteral("DD/MM/YYYY HH:NN"));
    EXPECT_EQ(made.displayText(), QStringLiteral("15/03/2024 12:00"));
    Field &name = q.fieldByName(QStringLiteral("name"));
    // Without a label of its own a field is shown under its field name.
    EXPECT_EQ(name.displayName(), QStringLiteral("name"));
    name.setDisplayLabel(QStringLiteral("Produto"));
    EXPECT_EQ(name.displayName(), QStringLiteral("Produto"));
}

TEST_F(DbFixture, NavigationCountAndBookmarks)
{
    Query q(QStringLiteral("Data_Base"), &session);
    q.setSql(QStringLiteral("select id from item order by id"));
    q.open();
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.recNo(), 1);
    q.next();
    // Taken on row 2 and used after the cursor has run to the end, so it must survive both
    // counting and a full pass.
    const Bookmark second = q.bookmark();
    EXPECT_FALSE(q.bof());
    EXPECT_EQ(q.recordCount(), 4);   // reads to the end, stays on the row
    EXPECT_EQ(q.field(0).asInteger(), 2);
    QList<qint64> ids;
    for (q.first(); !q.eof(); q.next())
        ids << q.field(0).asInteger();
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(q.field(0).asInteger(), 4);   // eof stays on the last row
    q.gotoBookmark(second);
    // Returning to a row clears the end state that the loop left behind.
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asInteger(), 2);
    // A position past the four rows throws; it does not move to the nearest row.
    EXPECT_THROW(q.gotoBookmark(99), DatabaseError);

    Query empty(QStringLiteral("Data_Base"), &session);
    empty.setSql(QStringLiteral("select id from item where id < 0"));
    empty.open();
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.recordCount(), 0);
    // An empty result still has its fields, and they read as null. There is no row to edit, so
    // edit throws.
    EXPECT_TRUE(empty.field(0).isNull());
    EXPECT_THROW(empty.edit(), DatabaseError);

    Query closed(QStringLiteral("Data_Base"), &session);
    EXPECT_THROW(closed.next(), DatabaseError);
}

TEST_F(DbFixture, RowThatFailsEndsTheReadingInsteadOfStartingOver)
{
    // Row 3 overflows an integer: the error comes while reading on, after two rows were read.
    for (const bool uni : {false, true}) {
        SCOPED_TRACE(uni ? "uni-directional" : "bi-directional");
        Query q(QStringLiteral("Data_Base"), &session);
        q.setUniDirectional(uni);
        // The smallest 64-bit integer is -9223372036854775808, and its absolute value is one more
        // than the largest, so SQLite raises an error for row 3 alone.
        q.setSql(QStringLiteral("select case when id = 3 then abs(-9223372036854775807 - 1) else id end as v "
                                "from item"));   // no sort: rows come one by one
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), 1);
        q.next();
        EXPECT_EQ(q.field(0).asInteger(), 2);
        EXPECT_THROW(q.next(), DatabaseError);
        q.next();   // reading on never starts the statement over from its first row
        EXPECT_TRUE(q.eof());
        // After the error the cursor stays on the last good row with eof set, so a loop that
        // ignores the error still ends.
        EXPECT_EQ(q.field(0).asInteger(), 2);
        // A uni-directional query reports -1 as its count, so the two rows read can only be
        // checked in the other mode.
        if (!uni) {
            EXPECT_EQ(q.recordCount(), 2);
        }
    }
}

TEST_F(DbFixture, UniDirectionalKeepsOnlyTheCurrentRow)
{
    Query q(QStringLiteral("Data_Base"), &session);
    // Must be chosen before open, since it decides whether rows are kept while reading.
    q.setUniDirectional(true);
    q.setSql(QStringLiteral("select id from item order by id"));
    q.open();
    q.first();   // still on the first row: allowed
    QList<qint64> ids;
    for (; !q.eof(); q.next())
        ids << q.field(0).asInteger();
    EXPECT_EQ(ids, (QList<qint64>{1, 2, 3, 4}));
    // Earlier rows are gone once the cursor has moved, so going back throws. The count below is
    // -1, meaning unknown.
    EXPECT_THROW(q.first(), DatabaseError);
    EXPECT_EQ(q.recordCount(), -1);
}

TEST_F(DbFixture, CachedEditsAreNeverWritten)
{
    Query q(QStringLiteral("Data_Base"), &session);
    q.setSql(QStringLiteral("select id, name, price from item order by id"));
    q.open();
    // A field can only be set between edit and post or cancel; outside that, setValue throws.
    EXPECT_THROW(q.fieldByName(QStringLiteral("name")).setValue(Value::text(QStringLiteral("x"))), DatabaseError);
    q.edit();
    q.fieldByName(QStringLiteral("name")).setValue(Value::text(QStringLiteral("Mudado")));
    q.fieldByName(QStringLiteral("price")).setValue(Value::text(QStringLiteral("1")));
    q.post();
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Mudado"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("price")).value(), Value::floating(1));   // converted to the field type
    q.next();
    q.edit();
    q.fieldByName(QStringLiteral("name")).setValue(Value::text(QStringLiteral("Cancelado")));
    // Cancel brings back the row as it was before edit, here Alcatra.
    q.cancel();
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Alcatra"));
    q.edit();
    q.fieldByName(QStringLiteral("name")).setValue(Value::text(QStringLiteral("Auto")));
    q.next();   // leaving the row posts
    // Going back to the first row shows that both edits stay in the cached rows: the explicit post
    // and the one made by next.
    q.first();
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Mudado"));
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Auto"));

    Query other(QStringLiteral("Data_Base"), &session);
    other.setSql(QStringLiteral("select name from item where id = 1"));
    other.open();
    // A second query reads the table itself and still finds the stored name.
    EXPECT_EQ(other.field(0).asString(), QStringLiteral("Picanha"));
    q.close();
    // Reopening reads the rows again, so the cached edits are lost.
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("name")).asString(), QStringLiteral("Picanha"));
}

TEST_F(DbFixture, ExecSqlWritesAndCountsRows)
{
    Query q(QStringLiteral("Data_Base"), &session);
    // Only rows 3 and 4 match, so 35 becomes 36 and 29.75 becomes 30.75, the figures in the sum
    // below.
    q.setSql(QStringLiteral("update item set price = price + :D where id > :MIN"));
    q.paramByName(QStringLiteral("d")).setAsFloat(1);
    q.paramByName(QStringLiteral("min")).setAsInteger(2);
    q.execSql();
    EXPECT_EQ(q.rowsAffected(), 2);
    // A write returns no rows, so the query stays closed after execSql.
    EXPECT_FALSE(q.active());
    q.setSql(QStringLiteral("select sum(price) from item"));
    q.open();
    EXPECT_DOUBLE_EQ(q.field(0).asFloat(), 59.9 + 42.5 + 36 + 30.75);
    q.setSql(QStringLiteral("select * from nothing_here"));
    try {
        q.open();
        FAIL();
    } catch (const DatabaseError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("no such table: nothing_here"));
    }
}

TEST_F(DbFixture, SqlChangeClosesTheQuery)
{
    Query q(QStringLiteral("Data_Base"), &session);
    q.setSql(QStringLiteral("select id from item"));
    q.open();
    ASSERT_TRUE(q.active());
    // Adding a line changes the statement, so the open result no longer belongs to it and is
    // closed. The new condition takes effect at the next open.
    q.addSql(QStringLiteral("where id = 2"));
    EXPECT_FALSE(q.active());
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    q.clearSql();
    EXPECT_FALSE(q.active());
    EXPECT_TRUE(q.sql().isEmpty());
}

TEST_F(DbFixture, TwoQueriesOnTheSameTextRunSideBySide)
{
    // Both queries use the same text on one connection. If they shared a prepared statement,
    // opening b with M = 3 would overwrite the value and position of a, and the next row of a
    // would not be 2.
    Query a(QStringLiteral("Data_Base"), &session), b(QStringLiteral("Data_Base"), &session);
    const QString sql = QStringLiteral("select id from item where id >= :M order by id");
    a.setSql(sql);
    b.setSql(sql);
    a.paramByName(QStringLiteral("M")).setAsInteger(1);
    b.paramByName(QStringLiteral("M")).setAsInteger(3);
    a.open();
    b.open();
    a.next();
    EXPECT_EQ(a.field(0).asInteger(), 2);
    EXPECT_EQ(b.field(0).asInteger(), 3);
    // A reused statement must start from its first row with M still 1, so each round counts four
    // rows again.
    for (int round = 0; round < 3; ++round) {   // reopened from the statement cache
        a.close();
        a.open();
        EXPECT_EQ(a.recordCount(), 4);
    }
}

TEST_F(DbFixture, QuotedTextIsNeverAnIdentifier)
{
    Query q(QStringLiteral("Data_Base"), &session);
    // By default SQLite takes an unknown name in double quotes for a text literal, so a misspelled
    // column would return the same text on each row instead of an error.
    q.setSql(QStringLiteral("select \"no_such_column\" from item"));
    EXPECT_THROW(q.open(), DatabaseError);   // not silently the string 'no_such_column'
}

} // namespace
