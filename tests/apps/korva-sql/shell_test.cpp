// korva-sql's plain parts: statement splitting (comments included), parameter parsing, cell rendering.

#include "shell.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace korvasql;

// Checks the functions behind korva-sql directly, without a process or a database.
// splitStatements() cuts a script into statements, normaliseStatement() and returnsRows() work on
// a single one, parseParam() reads a NAME=VALUE[:TYPE] argument and cellText() turns a value into
// printed text. The splitting and parameter tests are tables of inputs and results, so a new rule
// can be covered by a new row.
TEST(KorvaSqlShell, SplitsScriptsLikeTheHostsSqlClient)
{
    struct Case {
        const char *script;
        // A query loses its closing semicolon, while a block keeps the one after END, which
        // belongs to it, and is not cut at its inner ones.
        QStringList statements;
    } cases[] = {
        {"select 1 from dual;\nselect 2\n  from dual;\n", {"select 1 from dual", "select 2\n  from dual"}},
        {"BEGIN\n  X;\nEND;\n/\nselect 1 from dual\n/\n", {"BEGIN\n  X;\nEND;", "select 1 from dual"}},
        {"-- header\nbegin x; end;\n/\n", {"-- header\nbegin x; end;"}},
        {"/* c */ DECLARE\nBEGIN\n x;\nEND;\n", {"/* c */ DECLARE\nBEGIN\n x;\nEND;"}},
        {"select 'a;b' from dual\n/", {"select 'a;b' from dual"}},
        {"\n\n/\n  \n/\n", {}},
        {"select 1 from dual", {"select 1 from dual"}},
        {"select 1 from dual;\n\n  \nselect 2 from dual;", {"select 1 from dual", "select 2 from dual"}},
        // Comments around and after the statements are no statements of their own.
        {"select 1 from dual;\n-- done\n", {"select 1 from dual"}},
        {"select 1 from dual;\n/* done */\n", {"select 1 from dual"}},
        {"-- a note;\nselect 1 from dual;\n", {"select 1 from dual"}},
        {"select 1 from dual\n/\n-- a\n/* b\n c */\n/\n", {"select 1 from dual"}},
        {"-- header\nselect 1 from dual;\n", {"-- header\nselect 1 from dual"}},
        // A terminator line with a semicolon is no line of the statement (found by fuzzing).
        {"select 'a;b' from dual\n/;\n", {"select 'a;b' from dual"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitStatements(QString::fromUtf8(c.script)), c.statements) << c.script;
    EXPECT_EQ(normaliseStatement(QStringLiteral("select 1 from dual;  ")), QStringLiteral("select 1 from dual"));
    EXPECT_EQ(normaliseStatement(QStringLiteral("BEGIN X; END;")), QStringLiteral("BEGIN X; END;"));
    // A leading comment is skipped before the first word decides.
    EXPECT_TRUE(returnsRows(QStringLiteral("/*PRG# 344*/\n select 1 from dual")));
    EXPECT_TRUE(returnsRows(QStringLiteral("with t as (select 1 from dual) select * from t")));
    EXPECT_FALSE(returnsRows(QStringLiteral("delete korva.korva_session")));
}

TEST(KorvaSqlShell, ParsesTypedParameters)
{
    // Names lose a leading colon and become upper case. Only a known type after the colon counts
    // as one, in any case, so ab:cd stays whole. A decimal comma is read as a point, and dates put
    // the day first: 1/2/2026 is 1 February.
    struct Case {
        const char *arg;
        const char *name;
        db::FieldType type;
        db::Value value;
    } cases[] = {
        {"A=1:integer", "A", db::FieldType::Integer, db::Value::integer(1)},
        {":b=x", "B", db::FieldType::String, db::Value::text(QStringLiteral("x"))},
        {"X=ab:cd", "X", db::FieldType::String, db::Value::text(QStringLiteral("ab:cd"))},
        {"N=1,5:FLOAT", "N", db::FieldType::Float, db::Value::floating(1.5)},
        {"E=:string", "E", db::FieldType::String, db::Value::text(QString())},
        {"D=1/2/2026:date", "D", db::FieldType::Date, db::Value::dateTime(db::toDays(QDate(2026, 2, 1)))},
        {"T=01/02/2026 13:45:datetime", "T", db::FieldType::DateTime,
         db::Value::dateTime(db::toDays(QDateTime(QDate(2026, 2, 1), QTime(13, 45))))},
    };
    for (const Case &c : cases) {
        QString error;
        const auto p = parseParam(QString::fromUtf8(c.arg), error);
        ASSERT_TRUE(p) << c.arg << " " << error.toStdString();
        EXPECT_EQ(p->name, QString::fromLatin1(c.name)) << c.arg;
        EXPECT_EQ(p->type, c.type) << c.arg;
        EXPECT_TRUE(p->value == c.value) << c.arg;
    }
    // In order: no equals sign, no name, a fraction for an integer, letters for a number, a
    // year-first date and an hour beyond 23. Each must also set a message.
    for (const char *bad : {"novalue", "=1", "I=1.5:integer", "F=x:float", "D=2026-02-01:date", "D=10/07/2026 25:00:datetime"}) {
        QString error;
        EXPECT_FALSE(parseParam(QString::fromUtf8(bad), error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

TEST(KorvaSqlShell, RendersCells)
{
    EXPECT_EQ(cellText(db::Value(), db::FieldType::String), QString());
    EXPECT_EQ(cellText(db::Value::floating(0.5), db::FieldType::Float), QStringLiteral("0.5"));
    EXPECT_EQ(cellText(db::Value::integer(-7), db::FieldType::Integer), QStringLiteral("-7"));
    EXPECT_EQ(cellText(db::Value::dateTime(46000.75), db::FieldType::DateTime), QStringLiteral("09/12/2025 18:00:00"));
    // The column's type decides, not the value's: a plain number in a date column is printed as a
    // date, here half a day past midnight.
    EXPECT_EQ(cellText(db::Value::floating(46000.5), db::FieldType::DateTime), QStringLiteral("09/12/2025 12:00:00"));
    EXPECT_EQ(cellText(db::Value::blob(QByteArray(3, 'x')), db::FieldType::Blob), QStringLiteral("<BLOB 3 bytes>"));
}
