// Oracle semantics reproduced by the translated SQL, checked by running it on SQLite.

#include "sqlite_fixture.h"

#include "db/error.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace bridgetest;
using db::FieldType;
using hostdb::bridge::Catalog;
using hostdb::bridge::OracleTranslator;

namespace {

// Keys are upper-case names with their schema, and columns are upper case too. SetUp creates the
// same tables under the translated form, so S.ITEM_PCP here is s__item_pcp there; a column added
// on one side is needed on the other.
Catalog smallCatalog()
{
    Catalog c;
    c.relations["DUAL"] = {{"DUMMY", FieldType::String}};
    c.relations["S.PEDIDO"] = {{"ID", FieldType::Integer},   {"ROMANEIO", FieldType::Integer},
                               {"CLIENTE", FieldType::Integer}, {"DATA", FieldType::DateTime},
                               {"OBS", FieldType::String},      {"VALOR", FieldType::Float}};
    c.relations["S.ROMANEIO"] = {{"ID", FieldType::Integer}, {"MOTORISTA", FieldType::Integer}, {"PLACA", FieldType::String}};
    c.relations["S.MOTORISTA"] = {{"ID", FieldType::Integer}, {"NOME", FieldType::String}};
    c.relations["S.ITEM"] = {{"ID", FieldType::Integer}, {"PEDIDO", FieldType::Integer}, {"LOTE", FieldType::Integer},
                             {"PESO", FieldType::Float}};
    c.relations["S.LOTE"] = {{"ID", FieldType::Integer}, {"ITEM_PCP", FieldType::Integer}, {"PRODUTO", FieldType::Integer}};
    c.relations["S.ITEM_PCP"] = {{"ID", FieldType::Integer}, {"RAST", FieldType::String}};
    c.routines["S.PKG.ECO"] = {FieldType::String, false};
    // Declared Float although the function behind it returns the integer 7, so DECODE has to match
    // 7 across numeric types.
    c.routines["S.PKG.EMPRESA"] = {FieldType::Float, false};
    c.routines["S.PROC"] = {FieldType::Unknown, true};
    return c;
}

// Returns its argument unchanged, NULL included, which lets a test hand DECODE a NULL that is
// known only at run time. Reading argv[0] is valid because the function is registered with exactly
// one argument.
void echo(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    sqlite3_result_value(ctx, argv[0]);
}

// A constant from a function call, so the translator cannot decide a DECODE on it in advance.
void seven(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_int(ctx, 7);
}

// Holds a translator on the small catalog and a database with a few rows, both new for each test.
// The helpers build on each other: value and error go through rows, which translates and then
// runs.
class Semantics : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Written directly in SQLite's terms, not translated. The rows cover the different ways a
        // join finds nothing: manifest 20 has no driver, 30 names driver 999 that does not exist,
        // lot 52 has no entry item, item 4 has no lot, and entry item 501 exists but its RAST is
        // NULL.
        db.exec(R"(
            CREATE TABLE dual(dummy VARCHAR2(1)); INSERT INTO dual VALUES ('X');
            CREATE TABLE s__pedido(id INTEGER, romaneio INTEGER, cliente INTEGER, data DATE, obs VARCHAR2(100), valor NUMBER);
            CREATE TABLE s__romaneio(id INTEGER, motorista INTEGER, placa VARCHAR2(10));
            CREATE TABLE s__motorista(id INTEGER, nome VARCHAR2(40));
            CREATE TABLE s__item(id INTEGER, pedido INTEGER, lote INTEGER, peso NUMBER);
            CREATE TABLE s__lote(id INTEGER, item_pcp INTEGER, produto INTEGER);
            CREATE TABLE s__item_pcp(id INTEGER, rast VARCHAR2(20));
            CREATE INDEX ix_pedido_romaneio ON s__pedido(romaneio);
            INSERT INTO s__motorista VALUES (100, 'JOAO'), (101, 'MARIA');
            INSERT INTO s__romaneio VALUES (10, 100, 'AAA'), (20, NULL, 'BBB'), (30, 999, 'CCC');
            INSERT INTO s__item_pcp VALUES (500, 'R-500'), (501, NULL);
            INSERT INTO s__lote VALUES (50, 500, 1), (51, 501, 1), (52, NULL, 2);
            INSERT INTO s__item VALUES (1, 1, 50, 10.5), (2, 1, 51, 20), (3, 2, 52, 5.25), (4, 3, NULL, 1);
        )");
        // Dates are stored as day numbers; 17 significant digits bring a double back exactly.
        // Order 2 is placed at 23:59:59 to test the end of a day, and order 3 has no manifest.
        db.exec(QStringLiteral("INSERT INTO s__pedido VALUES (1, 10, 7, %1, '  nota', 100), (2, 20, 7, %2, NULL, 50), "
                               "(3, NULL, 8, %3, 'x', 30), (4, 30, 8, %4, NULL, NULL)")
                    .arg(days(2024, 1, 5, 8, 0), 0, 'g', 17)
                    .arg(days(2024, 1, 6, 23, 59, 59), 0, 'g', 17)
                    .arg(days(2024, 1, 7), 0, 'g', 17)
                    .arg(days(2024, 2, 1), 0, 'g', 17));
        // Functions belong to a connection, so they are registered again for each test, under the
        // translated names: S.PKG.ECO becomes s__pkg__eco.
        sqlite3_create_function_v2(db.handle(), "s__pkg__eco", 1, SQLITE_UTF8, nullptr, echo, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db.handle(), "s__pkg__empresa", 0, SQLITE_UTF8, nullptr, seven, nullptr, nullptr, nullptr);
        db.stubFunction(QStringLiteral("s__proc"), 0);
    }

    // Parameters are keyed as the translator lists them, in upper case and without the colon.
    std::vector<Row> rows(const QString &sql, const std::map<QString, QVariant> &params = {})
    {
        return db.run(tr.translate(sql), params);
    }
    // Relies on DUAL having exactly one row. The expression gets the alias X, so its own text
    // never serves as a column name.
    QVariant value(const QString &oracleExpr)
    {
        const auto r = rows(QStringLiteral("SELECT %1 X FROM DUAL").arg(oracleExpr));
        return r.at(0).at(0);
    }
    // Executes the statement as well as translating it, because conversion errors arise only when
    // the expression is evaluated. The fallback text cannot match an ORA- prefix, so a missing
    // error fails the caller's check.
    QString error(const QString &sql)
    {
        try {
            rows(sql);
        } catch (const db::DatabaseError &e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    }

    OracleTranslator tr{smallCatalog()};
    MemoryDb db;
};

TEST_F(Semantics, ExpressionsGiveOracleResults)
{
    struct Case {
        const char *expr;
        // The type held here selects the comparison: a double is compared with a tolerance, an
        // empty variant means NULL, an int is compared as a number and a string as text.
        QVariant expected;
    };
    // SYSDATE stands at 15/03/2024 10:30 in these cases. Number formats reserve one place for the
    // sign: 123 under 999999 gives four blanks and three digits, and 12345 under 999 gives four #
    // signs. SYSDATE - TRUNC(SYSDATE) is 0.4375, written as 10:30 on 30/12/1899 because that day
    // is number 0.
    const Case cases[] = {
        // Numbers as text.
        {"TO_CHAR(5,'09')", " 05"},
        {"TO_CHAR(42,'0000')", " 0042"},
        {"TRIM(TO_CHAR(42,'0000'))", "0042"},
        {"TO_CHAR(123,'999999')", "    123"},
        {"TO_CHAR(0,'9999')", "    0"},
        {"TO_CHAR(-5,'999')", "  -5"},
        {"TO_CHAR(12345,'999')", "####"},
        {"TO_CHAR(123,'FM9999999999')", "123"},
        {"TO_CHAR(1234.5,'9,999.99')", " 1,234.50"},
        {"TO_CHAR(0.5,'9.99')", "  .50"},
        {"TO_CHAR(1.5,'FM990.99')", "1.5"},
        {"TO_CHAR(0.1 + 0.2)", ".3"},
        {"TO_CHAR(-0.5)", "-.5"},
        {"TO_CHAR(2.675, '0.00')", " 2.68"},
        // Dates as text.
        {"TO_CHAR(TO_DATE('05/01/2024','DD/MM/YYYY'),'DDMMYY')", "050124"},
        {"TO_CHAR(SYSDATE,'DD/MM/YYYY HH24:MI:SS')", "15/03/2024 10:30:00"},
        {"TO_CHAR(SYSDATE)", "15/03/2024"},
        {"TO_CHAR(SYSDATE,'FMDD/MM/YYYY')", "15/3/2024"},
        {"TO_CHAR(SYSDATE,'YYYY-MM-DD\"T\"HH24')", "2024-03-15T10"},
        {"TO_CHAR(SYSDATE,'DD Mon YYYY')", "15 Mar 2024"},
        {"TO_CHAR(TO_DATE('05/01/2024 15:04','DD/MM/YYYY HH24:MI'),'HH:MI AM')", "03:04 PM"},
        // Concatenation and NULL.
        {"'A' || NULL || 'B'", "AB"},
        {"NULL || ''", QVariant()},
        {"'X' || 1", "X1"},
        {"'X' || 1.5", "X1.5"},
        {"'D:' || TRUNC(SYSDATE)", "D:15/03/2024"},
        {"CONCAT('A', 2)", "A2"},
        {"'P - ' || TO_DATE(SYSDATE, 'DD/MM/YYYY')", "P - 15/03/2024"},
        {"NVL('', 'x')", "x"},
        {"NVL(NULL, 3)", 3},
        {"CASE WHEN '' IS NULL THEN 'sim' ELSE 'nao' END", "sim"},
        // DECODE.
        {"DECODE(NULL, NULL, 'nulo', 'outro')", "nulo"},
        {"DECODE('', NULL, 'vazio', 'cheio')", "vazio"},
        {"DECODE(1, 1, 'um', 'outro')", "um"},
        {"DECODE(2, 1, 'um')", QVariant()},
        {"DECODE(S.PKG.EMPRESA, 7, 'sete', 'outro')", "sete"},
        {"DECODE(S.PKG.EMPRESA, NULL, 'nulo', 8, 'oito', 'outro')", "outro"},
        {"DECODE(S.PKG.ECO(NULL), NULL, 'nulo', 'outro')", "nulo"},
        {"DECODE(S.PKG.EMPRESA, 7, 'L', 12)", "L"},
        // Strings.
        {"SUBSTR('ABCDEF', 0, 2)", "AB"},
        {"SUBSTR('ABCDEF', 1, 2)", "AB"},
        {"SUBSTR('ABCDEF', -3)", "DEF"},
        {"SUBSTR('ABCDEF', 2)", "BCDEF"},
        {"SUBSTR('ABC', 5)", QVariant()},
        {"SUBSTR('ABC', 2, 0)", QVariant()},
        {"SUBSTR('123456789012345678', 1, 15) || 1", "1234567890123451"},
        {"LENGTH('')", QVariant()},
        {"LENGTH('Ação')", 4},
        {"LPAD('7', 3, '0')", "007"},
        {"LPAD(12, 5, 0)", "00012"},
        {"LPAD('ABCDEF', 3)", "ABC"},
        {"RPAD('A', 3, '*')", "A**"},
        {"LTRIM('  x ')", "x "},
        {"RTRIM('  x ')", "  x"},
        {"TRIM('   ')", QVariant()},
        {"INSTR('ABCABC', 'C')", 3},
        {"INSTR('ABCABC', 'C', 1, 2)", 6},
        {"INSTR('ABCABC', 'C', -1)", 6},
        {"INSTR('ABC', 'Z')", 0},
        {"UPPER('ação')", "AÇÃO"},
        {"REPLACE('a-b-c', '-')", "abc"},
        {"CASE WHEN 'abc' LIKE 'A%' THEN 1 ELSE 0 END", 0},
        {"CASE WHEN 'abc' LIKE 'a%' THEN 1 ELSE 0 END", 1},
        {"CASE WHEN 12345 LIKE '%34%' THEN 1 ELSE 0 END", 1},
        // Numbers.
        {"ROUND(2.675, 2)", 2.68},
        {"ROUND(2.5)", 3},
        {"ROUND(-2.5)", -3},
        {"ROUND(1234.5678, -2)", 1200},
        {"TRUNC(2.79, 1)", 2.7},
        {"TRUNC(-2.7)", -2},
        {"7 / 2", 3.5},
        {"MOD(7, 3)", 1},
        {"GREATEST(3, 7, 5)", 7},
        {"'10' + 5", 15},
        // Dates.
        {"TRUNC(SYSDATE)", days(2024, 3, 15)},
        {"TRUNC(SYSDATE, 'MM')", days(2024, 3, 1)},
        {"TO_DATE('05/01/2024')", days(2024, 1, 5)},
        {"TO_DATE('5/1/2024')", days(2024, 1, 5)},
        {"TO_DATE('2024-01-05 13:45', 'YYYY-MM-DD HH24:MI')", days(2024, 1, 5, 13, 45)},
        {"SYSDATE + 1", days(2024, 3, 16, 10, 30)},
        {"SYSDATE - TRUNC(SYSDATE)", days(1899, 12, 30, 10, 30)},
        {"ADD_MONTHS(TO_DATE('31/01/2024'), 1)", days(2024, 2, 29)},
        {"CASE WHEN SYSDATE BETWEEN TO_DATE('15/03/2024') AND TO_DATE('15/03/2024') + 0.99999 THEN 1 ELSE 0 END", 1},
        {"CASE WHEN SYSDATE > '14/03/2024' THEN 1 ELSE 0 END", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        QVariant got;
        try {
            // An error is recorded and the loop moves on, so one failing expression does not hide
            // the rest of the table.
            got = value(QString::fromUtf8(c.expr));
        } catch (const db::DatabaseError &e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        // Dates come this way too, since days() gives a double. The tolerance of 1e-9 of a day is
        // less than a tenth of a millisecond.
        if (c.expected.typeId() == QMetaType::Double) {
            ASSERT_TRUE(got.canConvert<double>());
            EXPECT_NEAR(got.toDouble(), c.expected.toDouble(), 1e-9);
        } else if (c.expected.isNull()) {
            EXPECT_TRUE(got.isNull()) << got.toString().toStdString();
        } else if (c.expected.typeId() == QMetaType::Int) {
            // Compared as doubles, so it does not matter whether SQLite returns the number as an
            // integer or as a real.
            EXPECT_EQ(got.toDouble(), c.expected.toDouble());
        } else {
            EXPECT_EQ(got.toString(), c.expected.toString());
        }
    }
}

// These statements are well formed and fail on their values or formats, so they go through
// error(), which runs them.
TEST_F(Semantics, RuntimeConversionErrorsUseOracleCodes)
{
    struct Case {
        const char *expr;
        const char *code;
    };
    // The default format is day first, so 05/13/2024 fails on the month. 32/01 is outside the
    // range of any month, while 30/02 has a valid day and month that do not go together, hence two
    // different codes.
    const Case cases[] = {
        {"TO_DATE('32/01/2024')", "ORA-01847"},  {"TO_DATE('05/13/2024')", "ORA-01843"},
        {"TO_DATE('05-01-2024x')", "ORA-01830"}, {"TO_DATE('ab/01/2024')", "ORA-01858"},
        {"TO_DATE('05x01/2024', 'DD\"/\"MM/YYYY')", "ORA-01861"},
        {"TO_DATE('30/02/2024')", "ORA-01839"},  {"TO_NUMBER('abc')", "ORA-01722"},
        {"1 / 0", "ORA-01476"},                  {"TO_CHAR(5, '9X9')", "ORA-01481"},
        {"TO_CHAR(SYSDATE, 'QQQZ')", "ORA-01821"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        // Only the code at the start is compared; the wording after it is free.
        EXPECT_TRUE(error(QStringLiteral("SELECT %1 FROM DUAL").arg(QString::fromUtf8(c.expr))).startsWith(QLatin1String(c.code)));
    }
}

TEST_F(Semantics, OuterJoinsFollowOracleWhateverTheListOrder)
{
    // Driver after manifest after order, listed in the opposite order.
    const QString base = QStringLiteral(
        "SELECT PED.ID, ROM.PLACA, MOT.NOME FROM S.MOTORISTA MOT, S.ROMANEIO ROM, S.PEDIDO PED "
        "WHERE ROM.MOTORISTA = MOT.ID(+) AND PED.ROMANEIO = ROM.ID (+) %1 ORDER BY PED.ID");
    // The empty argument removes the %1 mark and leaves the two outer joins alone. All four orders
    // must come back.
    auto r = rows(base.arg(QString()));
    ASSERT_EQ(r.size(), 4u);
    // Order 1 goes through manifest 10 to driver 100, the only complete chain.
    EXPECT_EQ(r[0], (Row{1, "AAA", "JOAO"}));
    EXPECT_EQ(r[1][1].toString(), QStringLiteral("BBB"));
    EXPECT_TRUE(r[1][2].isNull());
    // Order 3 has no manifest, so the driver, which hangs on the manifest, is NULL as well.
    EXPECT_TRUE(r[2][1].isNull() && r[2][2].isNull());
    // Manifest 30 names driver 999, who is not in the table.
    EXPECT_TRUE(r[3][2].isNull());

    // A condition on the outer relation without the mark filters after the join.
    r = rows(base.arg(QStringLiteral("AND MOT.NOME = 'JOAO'")));
    // The comparison is not true for a NULL name, so the three orders without a driver drop out.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toInt(), 1);
    r = rows(base.arg(QStringLiteral("AND ROM.PLACA IS NULL")));
    // Only order 3 lacks a plate after the join. If the condition were moved into the join, no
    // manifest would match and all four orders would be returned.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toInt(), 3);
    // With the mark it belongs to the join.
    r = rows(base.arg(QStringLiteral("AND MOT.NOME(+) = 'MARIA'")));
    // Driver MARIA is on no manifest, so no order finds a driver, yet every order is kept.
    ASSERT_EQ(r.size(), 4u);
    for (const Row &row : r)
        EXPECT_TRUE(row[2].isNull());
}

// The tables are listed with the end of the chain first, so the translator has to derive the join
// order from the (+) marks: item, then lot, then entry item.
TEST_F(Semantics, OuterJoinChainThroughEntryLot)
{
    const auto r = rows(QStringLiteral(
        "SELECT I.ID, L.PRODUTO, P.RAST, DECODE(P.RAST, '', '-', P.RAST) R2 FROM S.ITEM_PCP P, S.ITEM I, S.LOTE L "
        "WHERE L.ITEM_PCP = P.ID(+) AND I.LOTE = L.ID(+) ORDER BY 1"));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0], (Row{1, 1, "R-500", "R-500"}));
    // Lot 51 leads to an entry item whose RAST is NULL. The empty string in the DECODE counts as
    // NULL and matches it, giving the dash.
    EXPECT_EQ(r[1][3].toString(), QStringLiteral("-"));
    EXPECT_EQ(r[2][1].toInt(), 2);
    EXPECT_TRUE(r[2][2].isNull());
    EXPECT_TRUE(r[3][1].isNull());
    // Item 4 has no lot at all, yet the dash appears, because this DECODE is evaluated in the
    // outer select after the join. Inside an outer-joined view the result differs, as the next
    // test shows.
    EXPECT_EQ(r[3][3].toString(), QStringLiteral("-"));
}

// A computed column of an outer-joined view must be NULL when the view has no matching row, even
// if its expression turns NULL into a value.
TEST_F(Semantics, OuterJoinedViewKeepsItsRowsAndNulls)
{
    // A second entry item with number 500 makes lot 50 appear twice in the view, so item 1 must
    // appear twice: five rows for four items.
    db.exec(QStringLiteral("INSERT INTO s__item_pcp VALUES (500, 'R-500b')"));
    const QString sql = QStringLiteral(
        "SELECT I.ID, V.RAST, V.R2 FROM S.ITEM I, "
        "(SELECT L.ID LOTE_ID, P.RAST, DECODE(P.RAST, NULL, 'sem', P.RAST) R2 FROM S.LOTE L, S.ITEM_PCP P "
        " WHERE L.ITEM_PCP = P.ID %1) V "
        "WHERE I.LOTE = V.LOTE_ID(+) ORDER BY I.ID, V.RAST");
    const auto t = tr.translate(sql.arg(QString()));
    EXPECT_FALSE(t.sql.contains(QLatin1String("LEFT JOIN (SELECT")));   // joined table by table
    auto r = db.run(t);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], (Row{1, "R-500", "R-500"}));
    EXPECT_EQ(r[1], (Row{1, "R-500b", "R-500b"}));
    EXPECT_EQ(r[2][0].toInt(), 2);
    EXPECT_TRUE(r[2][1].isNull());
    // Item 2 does find a row in the view, with RAST NULL, so here the DECODE applies and gives its
    // substitute.
    EXPECT_EQ(r[2][2].toString(), QStringLiteral("sem"));
    // Item 3 has lot 52, which the view's inner join leaves out for lack of an entry item, and
    // item 4 has no lot.
    for (int i : {3, 4}) {   // no row of the view: every column NULL, the DECODE too
        EXPECT_TRUE(r[size_t(i)][1].isNull());
        EXPECT_TRUE(r[size_t(i)][2].isNull());
    }
    // A condition of the view on its second table removes the lot from the view.
    r = rows(sql.arg(QStringLiteral("AND P.RAST IS NOT NULL")));
    // Lot 51 is now gone from the view, but item 2 keeps its row; its third column changes from
    // sem to NULL.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_TRUE(r[2][2].isNull());
}

TEST_F(Semantics, AggregatesWindowsOrderingAndSetOperations)
{
    auto t = tr.translate(QStringLiteral(
        "SELECT ID, MIN(DATA) OVER () MENOR, MAX(VALOR) OVER (PARTITION BY CLIENTE) MAIOR, "
        "SUM(VALOR) OVER (PARTITION BY CLIENTE ORDER BY ID) ACUM FROM S.PEDIDO ORDER BY ID"));
    // MIN keeps the type of its argument, so the earliest date is still reported as a DateTime and
    // not as a number.
    EXPECT_EQ(t.columnTypes, (std::vector<FieldType>{FieldType::Integer, FieldType::DateTime, FieldType::Float, FieldType::Float}));
    auto r = db.run(t);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_DOUBLE_EQ(r[3][1].toDouble(), days(2024, 1, 5, 8, 0));
    EXPECT_EQ(r[0][2].toInt(), 100);
    // The running total for client 7 at order 2 is 100 + 50.
    EXPECT_EQ(r[1][3].toInt(), 150);
    // Client 8 has 30 and a NULL, which SUM skips, so the total stays at 30.
    EXPECT_EQ(r[3][3].toInt(), 30);

    // NULLs last ascending, first descending.
    r = rows(QStringLiteral("SELECT ID FROM S.PEDIDO ORDER BY ROMANEIO"));
    // Order 3 is the one with no manifest. SQLite by itself treats NULL as the smallest value and
    // would put it first here, so the translation has to state the placement.
    EXPECT_EQ(r.back()[0].toInt(), 3);
    r = rows(QStringLiteral("SELECT ID FROM S.PEDIDO ORDER BY ROMANEIO DESC"));
    EXPECT_EQ(r.front()[0].toInt(), 3);

    r = rows(QStringLiteral("SELECT CLIENTE C, COUNT(*) N, SUM(VALOR) TOTAL, MAX(DATA) ULTIMA FROM S.PEDIDO "
                            "GROUP BY CLIENTE HAVING COUNT(*) > 1 ORDER BY C DESC"));
    ASSERT_EQ(r.size(), 2u);
    // Both clients have two orders and pass the HAVING. Client 8 comes first by the descending
    // alias, with a total of 30 and order 4's date as the latest.
    EXPECT_EQ(r[0], (Row{8, 2, 30, days(2024, 2, 1)}));

    // The alias is used inside an expression of the ORDER BY. Order 1 leads with 200, and order 4,
    // whose value is NULL, sorts as 0 at the end.
    r = rows(QStringLiteral("SELECT ID, VALOR * 2 DOBRO FROM S.PEDIDO ORDER BY NVL(DOBRO, 0) DESC"));
    EXPECT_EQ(r[0][0].toInt(), 1);
    EXPECT_EQ(r[3][0].toInt(), 4);
    // SQLite would read the 1 as the first result column, here an aggregate, and refuse to group
    // by it.
    r = rows(QStringLiteral("SELECT COUNT(*) FROM S.PEDIDO GROUP BY 1"));   // a constant, not a position
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toInt(), 4);
    r = rows(QStringLiteral("SELECT DISTINCT CLIENTE FROM S.PEDIDO ORDER BY 1"));
    EXPECT_EQ(r.size(), 2u);
    r = rows(QStringLiteral("SELECT ID FROM S.PEDIDO WHERE CLIENTE = 7 UNION SELECT ID FROM S.ITEM WHERE PESO > 5 ORDER BY 1 DESC"));
    // Orders 1 and 2 together with items 1, 2 and 3 give three distinct numbers.
    EXPECT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0][0].toInt(), 3);
    r = rows(QStringLiteral("SELECT ID FROM S.PEDIDO P WHERE P.ID IN (1, 4) AND NOT EXISTS (SELECT 1 FROM S.ITEM I WHERE I.PEDIDO = P.ID)"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toInt(), 4);
    r = rows(QStringLiteral("SELECT P.ID, (SELECT SUM(I.PESO) FROM S.ITEM I WHERE I.PEDIDO = P.ID) PESO FROM S.PEDIDO P "
                            "WHERE P.ID IN (SELECT PEDIDO FROM S.ITEM) ORDER BY PESO DESC"));
    ASSERT_EQ(r.size(), 3u);
    // Order 1 has two items, 10.5 + 20. Order 4 has none and is excluded by the IN.
    EXPECT_DOUBLE_EQ(r[0][1].toDouble(), 30.5);
    // A select over an inline view with ORDER BY inside and a text/number comparison outside.
    r = rows(QStringLiteral("SELECT * FROM (SELECT ID \"Pedido\", OBS FROM S.PEDIDO ORDER BY ID DESC) "
                            "WHERE Upper(\"Pedido\") LIKE '%3%' ORDER BY \"Pedido\""));
    // The number has to be treated as text for Upper and LIKE, and only order 3 contains the
    // digit.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(db.lastColumns, (QStringList{"Pedido", "OBS"}));
}

TEST_F(Semantics, DateRangesAndTextDatesCompareAsDates)
{
    // Adding 0.99999 of a day extends the last date to just past 23:59:59, so order 2 is included
    // while order 3, at midnight on the 7th, is not.
    auto r = rows(QStringLiteral("SELECT ID FROM S.PEDIDO WHERE DATA BETWEEN :INI AND :FIM + 0.99999 ORDER BY ID"),
                  {{"INI", days(2024, 1, 5)}, {"FIM", days(2024, 1, 6)}});
    ASSERT_EQ(r.size(), 2u);
    // Text produced by TO_CHAR compared with bound dates, sorted by its date.
    r = rows(QStringLiteral("SELECT T.D FROM (SELECT TO_CHAR(DATA, 'DD/MM/YYYY') D FROM S.PEDIDO) T "
                            "WHERE T.D BETWEEN :INI AND :FIM ORDER BY TO_DATE(T.D) DESC"),
             {{"INI", days(2024, 1, 6)}, {"FIM", days(2024, 2, 1)}});
    // As plain text 01/02/2024 sorts before 06/01/2024 and would fall outside the range, so three
    // rows come back only if the text is converted to a date before the comparison.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0][0].toString(), QStringLiteral("01/02/2024"));
    EXPECT_EQ(r[2][0].toString(), QStringLiteral("06/01/2024"));
}

TEST_F(Semantics, ParametersAreNumberedOncePerNameWithoutRegardToCase)
{
    const auto t = tr.translate(QStringLiteral("SELECT ID FROM S.PEDIDO WHERE ID = :id OR ROMANEIO = :ID OR CLIENTE = :Outro OR ID = :1"));
    // A number after the colon is a name like any other: :1 comes third and takes the third slot,
    // not the first. The count of ?1 below confirms this, as only :id and :ID share that slot.
    EXPECT_EQ(t.paramNames, (QStringList{"ID", "OUTRO", "1"}));
    EXPECT_EQ(t.sql.count(QStringLiteral("?1")), 2);
    // The value 10 matches no order number but does match manifest 10, so order 1 is found through
    // the second use of the same parameter.
    const auto r = db.run(t, {{"ID", 10}, {"OUTRO", 0}, {"1", 0}});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][0].toInt(), 1);
}

TEST_F(Semantics, NamesAndTypesOfResultColumns)
{
    const auto t = tr.translate(QStringLiteral(
        "select id, data \"Data\", valor v, to_char(data, 'DD') dia, trunc(data) d, count(*) over () n, s.pkg.eco(obs), user, sysdate "
        "from s.pedido"));
    db.run(t);
    // A column without an alias is named after its own text in upper case, and a quoted alias
    // keeps its case.
    EXPECT_EQ(db.lastColumns, (QStringList{"ID", "Data", "V", "DIA", "D", "N", "S.PKG.ECO(OBS)", "USER", "SYSDATE"}));
    // COUNT is reported as Float, and the routine's type comes from its catalog entry.
    EXPECT_EQ(t.columnTypes, (std::vector<FieldType>{FieldType::Integer, FieldType::DateTime, FieldType::Float, FieldType::String,
                                                     FieldType::DateTime, FieldType::Float, FieldType::String, FieldType::String,
                                                     FieldType::DateTime}));
}

TEST_F(Semantics, BlocksRolesAndDeleteWithoutFrom)
{
    auto t = tr.translate(QStringLiteral("BEGIN S.PROC; S.PKG.ECO(:x); DELETE S.ITEM WHERE ID = 1; END;"));
    // Each statement of the block becomes one SQL statement, and calls turn into a SELECT so that
    // SQLite can execute them. The table gets its unqualified name as an alias, against which the
    // column is then resolved.
    EXPECT_EQ(t.sql, QStringLiteral("SELECT s__proc();\nSELECT s__pkg__eco(?1);\nDELETE FROM s__item AS \"ITEM\" WHERE (\"ITEM\".\"ID\" = 1)"));
    db.run(t, {{"X", 1}});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM S.ITEM"))[0][0].toInt(), 3);
    t = tr.translate(QStringLiteral("SET ROLE korva_user IDENTIFIED BY Segredo1"));
    // The unquoted role name is raised to upper case, while the word after IDENTIFIED BY keeps the
    // case it was written in.
    EXPECT_EQ(t.sql, QStringLiteral("SELECT korva__set_role('KORVA_USER', 'Segredo1')"));
    db.run(tr.translate(QStringLiteral("delete s.item where pedido = 1")));
    // The block removed item 1, and this removes item 2, the other item of order 1, leaving items
    // 3 and 4.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM S.ITEM"))[0][0].toInt(), 2);
    db.run(tr.translate(QStringLiteral("UPDATE S.ITEM I SET PESO = PESO * 2 WHERE I.ID = 3")));
    db.run(tr.translate(QStringLiteral("INSERT INTO S.ITEM (ID, PEDIDO, PESO) VALUES (9, 3, '')")));
    const auto r = rows(QStringLiteral("SELECT ID, PESO FROM S.ITEM ORDER BY ID"));
    // Item 3 went from 5.25 to 10.5. The inserted row has the highest number and so comes last,
    // and its empty string was stored as NULL.
    EXPECT_EQ(r[0], (Row{3, 10.5}));
    EXPECT_TRUE(r[2][1].isNull());
}

// Only translate is called, so each refusal has to come from the translator, before SQLite sees
// anything.
TEST_F(Semantics, ConstructsOutsideTheSubsetAndBadNamesAreRejected)
{
    struct Case {
        const char *sql;
        const char *message;
    };
    // The names in the messages are part of the check. P."Id" fails because a quoted name is
    // matched with its case and the catalog holds ID. The block error points at column 7, just
    // after BEGIN and a blank.
    const Case cases[] = {
        {"SELECT ROWNUM FROM DUAL", "ORA-03001: unimplemented feature: ROWNUM"},
        {"SELECT * FROM S.PEDIDO P LEFT JOIN S.ITEM I ON I.PEDIDO = P.ID", "ORA-03001: unimplemented feature: ANSI join"},
        {"WITH X AS (SELECT 1 FROM DUAL) SELECT * FROM X", "ORA-03001: unimplemented feature: WITH"},
        {"SELECT ID FROM S.PEDIDO CONNECT BY PRIOR ID = CLIENTE", "ORA-03001: unimplemented feature: CONNECT BY"},
        {"SELECT CAST(1 AS NUMBER) FROM DUAL", "ORA-03001: unimplemented feature: CAST"},
        {"SELECT SUM(VALOR) OVER (ORDER BY ID ROWS 2 PRECEDING) FROM S.PEDIDO", "ORA-03001: unimplemented feature: window frame"},
        {"SELECT COUNT(DISTINCT CLIENTE) OVER () FROM S.PEDIDO", "ORA-03001: unimplemented feature: DISTINCT in an analytic function"},
        {"MERGE INTO S.PEDIDO USING DUAL ON (1 = 1)", "ORA-03001: unimplemented feature: MERGE"},
        {"SELECT P.\"Id\" FROM S.PEDIDO P", "ORA-00904: \"P\".\"Id\": invalid identifier"},
        {"SELECT IDX FROM S.PEDIDO", "ORA-00904: \"IDX\": invalid identifier"},
        {"SELECT X.ID FROM S.PEDIDO P", "ORA-00904: \"X\".\"ID\": invalid identifier"},
        {"SELECT S.NADA(1) FROM DUAL", "ORA-00904: \"S\".\"NADA\": invalid identifier"},
        {"SELECT ID FROM S.NADA", "ORA-00942: table or view \"S\".\"NADA\" does not exist"},
        {"SELECT ID FROM S.PEDIDO P, S.ITEM I", "ORA-00918: column ambiguously defined"},
        {"SELECT P.ID FROM S.PEDIDO P, S.ROMANEIO R WHERE P.ROMANEIO = R.ID(+) OR R.ID = 1",
         "ORA-01719: outer join operator (+) not allowed in operand of OR or IN"},
        {"SELECT P.ID FROM S.PEDIDO P, S.ROMANEIO R WHERE P.ROMANEIO(+) = R.ID(+)",
         "ORA-01468: a predicate may reference only one outer-joined table"},
        {"SELECT P.ID FROM S.PEDIDO P, S.ROMANEIO R WHERE P.ROMANEIO = R.ID(+) AND R.MOTORISTA = P.CLIENTE(+)",
         "ORA-01416: two tables cannot be outer-joined to each other"},
        {"BEGIN S.NADA; END;", "ORA-06550: line 1, column 7: PLS-00201: identifier 'S.NADA' must be declared"},
        {"BEGIN S.PROC; X := 1; END;", "ORA-03001: unimplemented feature: PL/SQL assignment"},
        {"SELECT ID FROM S.PEDIDO WHERE", "ORA-00936: missing expression"},
        {"SELECT ID S.PEDIDO", "ORA-00923: FROM keyword not found where expected"},
        {"SELECT 'abc FROM DUAL", "ORA-01756: quoted string not properly terminated"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        QString msg;
        try {
            tr.translate(QString::fromUtf8(c.sql));
        } catch (const db::DatabaseError &e) {
            msg = e.message();
        }
        // If nothing was thrown the message is still empty, which fails this check too.
        EXPECT_TRUE(msg.startsWith(QString::fromUtf8(c.message))) << msg.toStdString();
    }
}

// Nesting beyond the parser's limit is refused with a message; every later pass walks the tree on the
// stack, so 10,000 levels must never reach them.
TEST_F(Semantics, DeepNestingIsRefusedNotOverflowed)
{
    auto repeat = [](const char *piece, int n) { return QString::fromLatin1(piece).repeated(n); };
    // A prefix of the expected message; changing the parser's limit means changing this text and
    // the 50 and 101 cases below.
    const QString tooDeep = QStringLiteral("ORA-03001: unimplemented feature: expressions or subqueries nested more than 100 levels deep");
    struct Case {
        const char *what;
        QString sql;
        bool refused;
    };
    // Chains count as depth as well as parentheses: a long run of additions or ANDs is flat to
    // read, but each operator adds a level to the tree. The cases with 50 levels make sure that
    // ordinary nesting is still accepted.
    const Case cases[] = {
        {"10,000 parentheses", QStringLiteral("SELECT ") + repeat("(", 10000) + "1" + repeat(")", 10000) + " FROM DUAL", true},
        {"50 parentheses", QStringLiteral("SELECT ") + repeat("(", 50) + "1" + repeat(")", 50) + " X FROM DUAL", false},
        {"101 parentheses", QStringLiteral("SELECT ") + repeat("(", 101) + "1" + repeat(")", 101) + " X FROM DUAL", true},
        {"100,000 additions", QStringLiteral("SELECT 1") + repeat("+1", 100000) + " FROM DUAL", true},
        {"50 additions", QStringLiteral("SELECT 1") + repeat("+1", 50) + " X FROM DUAL", false},
        {"10,000 minus signs", QStringLiteral("SELECT ") + repeat("- ", 10000) + "1 FROM DUAL", true},
        {"10,000 NOTs", QStringLiteral("SELECT 1 FROM DUAL WHERE ") + repeat("NOT ", 10000) + "1 = 1", true},
        {"10,000 ANDs", QStringLiteral("SELECT 1 FROM DUAL WHERE 1 = 1") + repeat(" AND 1 = 1", 10000), true},
        {"10,000 nested subqueries", repeat("SELECT * FROM (", 10000) + "SELECT 1 X FROM DUAL" + repeat(")", 10000), true},
        {"10,000 nested calls", QStringLiteral("SELECT ") + repeat("NVL(", 10000) + "1" + repeat(", 0)", 10000) + " FROM DUAL", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString msg;
        try {
            const auto t = tr.translate(c.sql);
            if (!c.refused) {
                // An accepted text must also run, giving DUAL's single row.
                EXPECT_EQ(db.run(t).size(), 1u);
            }
        } catch (const db::DatabaseError &e) {
            msg = e.message();
        }
        if (c.refused) {
            EXPECT_TRUE(msg.startsWith(tooDeep)) << msg.toStdString();
        } else {
            // The handler also catches errors raised by SQLite, so an empty message means that
            // both translation and execution succeeded.
            EXPECT_EQ(msg, QString()) << msg.toStdString();
        }
    }
}

// Found by fuzzing: a NUL inside an identifier or a literal would end the translated text early.
TEST_F(Semantics, NulCharactersAreRefused)
{
    // Built from a length and a character, because a C string would end at the NUL. It is placed
    // inside a quoted name, inside a literal and after the end of the statement.
    const QString nul(1, QChar(u'\0'));
    for (const QString &sql : {QStringLiteral("SELECT SYSDATE \"Data") + nul + QStringLiteral("x\" FROM DUAL"),
                               QStringLiteral("SELECT 'a") + nul + QStringLiteral("b' FROM DUAL"),
                               QStringLiteral("SELECT 1 FROM DUAL") + nul}) {
        QString msg;
        try {
            tr.translate(sql);
        } catch (const db::DatabaseError &e) {
            msg = e.message();
        }
        EXPECT_TRUE(msg.startsWith(QStringLiteral("ORA-00911: invalid character"))) << msg.toStdString();
    }
}

// A lookup condition of the form column = DECODE(value, 0, column, value) means no filter when the
// value is 0. It should cost nothing when a value is given, so the index must remain usable.
TEST_F(Semantics, LookupConditionsStayIndexable)
{
    // DECODE of two literals is decided at translation; the comparison keeps the index.
    const auto t = tr.translate(QStringLiteral("SELECT ID FROM S.PEDIDO PED WHERE PED.ROMANEIO = DECODE( \n10\n ,0,PED.ROMANEIO,\n10\n) "));
    EXPECT_FALSE(t.sql.contains(QLatin1String("CASE")));
    // The translated text is wrapped by hand to ask SQLite for its plan; the other members can
    // stay empty because the text has no parameters. The last column of a plan row describes the
    // step and names the index it uses.
    const auto plan = db.run({QStringLiteral("EXPLAIN QUERY PLAN ") + t.sql, {}, {}, {}});
    ASSERT_FALSE(plan.empty());
    EXPECT_TRUE(plan[0].back().toString().contains(QLatin1String("ix_pedido_romaneio")));
    // DECODE(10, 0, column, 10) is simply 10, which matches order 1.
    EXPECT_EQ(db.run(t).size(), 1u);
    // With 0 the column is compared with itself: rows without a manifest drop out, as in Oracle.
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM S.PEDIDO PED WHERE PED.ROMANEIO = DECODE(0,0,PED.ROMANEIO,0)")).size(), 3u);
    // A bound value decides at run time.
    const QString byParam = QStringLiteral("SELECT ID FROM S.PEDIDO PED WHERE PED.ROMANEIO = DECODE(:R,0,PED.ROMANEIO,:R)");
    // Both uses of :R share one bound value. With 20 the condition finds order 2; with 0 it leaves
    // the three orders that have a manifest.
    EXPECT_EQ(rows(byParam, {{"R", 20}}).size(), 1u);
    EXPECT_EQ(rows(byParam, {{"R", 0}}).size(), 3u);
}

// A repeated text must give the same SQL and the same parameter names as the first time, whichever
// way the translator obtains the second result.
TEST_F(Semantics, TranslationsAreCachedByText)
{
    const QString sql = QStringLiteral("SELECT ID FROM S.PEDIDO WHERE ID = :A");
    const auto a = tr.translate(sql);
    const auto b = tr.translate(sql);
    EXPECT_EQ(a.sql, b.sql);
    EXPECT_EQ(a.paramNames, b.paramNames);
}

} // namespace
