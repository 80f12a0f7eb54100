// The lookup texts as plain functions: Predicado, the filter line, the marker lines, the sorts.

#include "lookup/lookup_sql.h"
#include "lookup_fixture.h"

#include <gtest/gtest.h>

using namespace lookup;

TEST(LookupSql, PredicadoForEveryOperator)
{
    // The expected text includes the trailing blank that Predicado puts after the literal. The
    // value is trimmed before the wildcards go on, so "  abc " with Contendo becomes '%abc%', and
    // an empty value leaves the bare wildcards.
    struct Case { const char *op; const char *value; const char *expected; };
    const Case cases[] = {
        {"Contendo", "  abc ", "LIKE '%abc%' "},
        {"Iniciado", "abc", "LIKE 'abc%' "},
        {"Finalizado", "abc", "LIKE '%abc' "},
        {"=", " 10 ", "= '10' "},
        {"<", "b", "< 'b' "},
        {"<=", "b", "<= 'b' "},
        {">", "b", "> 'b' "},
        {">=", "b", ">= 'b' "},
        {"<>", "b", "<> 'b' "},
        {"Contendo", "", "LIKE '%%' "},
        {"Iniciado", "", "LIKE '%' "},
        // Quotes are doubled inside the literal; % and _ stay wildcards; -- ; /* stay text.
        {"Contendo", "O'Brien", "LIKE '%O''Brien%' "},
        {"=", "x' OR '1'='1", "= 'x'' OR ''1''=''1' "},
        {"Iniciado", "100%_", "LIKE '100%_%' "},
        {"Contendo", "a -- b; /* c */ ' ;", "LIKE '%a -- b; /* c */ '' ;%' "},
        {"Contendo", "''", "LIKE '%''''%' "},
    };
    // Both sides are decoded from UTF-8, and the operator and value are streamed so that a failing
    // row can be told from the others in the table.
    for (const Case &c : cases)
        EXPECT_EQ(Predicado(QString::fromUtf8(c.op), QString::fromUtf8(c.value)), QString::fromUtf8(c.expected))
            << c.op << " " << c.value;
}

TEST(LookupSql, FilterLineByCaseMode)
{
    // The case mode acts on both sides of the comparison: the column is wrapped in Upper() and the
    // value is raised as well, so "são " is trimmed and becomes SÃO. Changing one side alone would
    // make the filter miss rows.
    EXPECT_EQ(filterLine(QStringLiteral("Cliente"), CaseMode::Upper, QStringLiteral("Contendo"), QStringLiteral("são ")),
              QStringLiteral("WHERE Upper(\"Cliente\") LIKE '%SÃO%' "));
    EXPECT_EQ(filterLine(QStringLiteral("Cliente"), CaseMode::Lower, QStringLiteral("Iniciado"), QStringLiteral("SÃO")),
              QStringLiteral("WHERE Lower(\"Cliente\") LIKE 'são%' "));
    // Identical leaves both the column and the value as they are, so the comparison depends on
    // case.
    EXPECT_EQ(filterLine(QStringLiteral("Cliente"), CaseMode::Identical, QStringLiteral("<>"), QStringLiteral("São")),
              QStringLiteral("WHERE \"Cliente\" <> 'São' "));
    // A column name holding a double quote stays one quoted name.
    EXPECT_EQ(filterLine(QStringLiteral("A\"B"), CaseMode::Identical, QStringLiteral("="), QStringLiteral("1")),
              QStringLiteral("WHERE \"A\"\"B\" = '1' "));
}

TEST(LookupSql, FilterLineReplacesThePreviousOneAndKeepsTheOrder)
{
    // The caller's query becomes a derived table between the first and third lines. The two marker
    // comments fix the places where later calls put their lines, and the sort column " A " is
    // trimmed before it is quoted.
    const QStringList open = wordSearchSql(QStringLiteral("SELECT 1 A FROM DUAL"), QStringLiteral(" A "));
    EXPECT_EQ(open, (QStringList{QStringLiteral("SELECT * FROM ("), QStringLiteral("SELECT 1 A FROM DUAL"),
                                 QStringLiteral(")"), QStringLiteral("/* Clausula WHERE */"),
                                 QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"A\"")}));
    // mid(3) skips the three lines of the derived table, which the filter and sort helpers leave
    // untouched.
    const QStringList once = withFilterLine(open, QStringLiteral("WHERE X"));
    EXPECT_EQ(once.mid(3), (QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("WHERE X"),
                                        QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"A\"")}));
    // Both replacements are checked in one go: WHERE X gives way to WHERE Y and the order by A to
    // B, with no second copy of either line left behind.
    const QStringList twice = withFilterLine(withTitleOrder(once, QStringLiteral("B")), QStringLiteral("WHERE Y"));
    EXPECT_EQ(twice.mid(3), (QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("WHERE Y"),
                                         QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"B\"")}));
    // A value that holds a marker's text cannot take the dialog's lines apart.
    const QStringList marked = withFilterLine(open, QStringLiteral("WHERE \"A\" = '/* Clausula WHERE */' "));
    // The old filter line contains the marker text inside its literal. Replacing it must still
    // find the real marker line, so the first line, the last line and a single new filter line are
    // checked.
    const QStringList after = withFilterLine(marked, QStringLiteral("WHERE Z"));
    EXPECT_EQ(after.first(), QStringLiteral("SELECT * FROM ("));
    EXPECT_EQ(after.filter(QStringLiteral("WHERE Z")).size(), 1);
    EXPECT_EQ(after.last(), QStringLiteral("ORDER BY \"A\""));
}

TEST(LookupSql, MultiSelectionTextsKeepTheActiveLineUnderTheSort)
{
    // Unlike the word search text, this one gives the derived table the alias T and starts without
    // a sort line.
    QStringList sql = multiSelectionSql(QStringLiteral("SELECT 0 SEL FROM DUAL"));
    EXPECT_EQ(sql, (QStringList{QStringLiteral("SELECT T.*  FROM ("), QStringLiteral("SELECT 0 SEL FROM DUAL"),
                                QStringLiteral(") T "), QStringLiteral("/* Clausula WHERE */"),
                                QStringLiteral("/* Clausula ORDER BY */")}));
    // One ticked box gives a condition on the flag, 1 for active and 0 for inactive. Two ticked
    // boxes give an empty line, since both kinds of row are wanted.
    EXPECT_EQ(activeFlagLine(QStringLiteral("ATIVO"), true, false), QStringLiteral(" AND ATIVO = 1 "));
    EXPECT_EQ(activeFlagLine(QStringLiteral("ATIVO"), false, true), QStringLiteral(" AND ATIVO = 0 "));
    EXPECT_EQ(activeFlagLine(QStringLiteral("ATIVO"), true, true), QString());
    sql = withFilterLine(sql, QStringLiteral("WHERE X"));
    // The flag line is appended at the end, after the ORDER BY marker. It begins with AND, so it
    // needs the WHERE line above it; the marker in between is an SQL comment and does not break
    // the condition.
    sql << activeFlagLine(QStringLiteral("ATIVO"), true, false);
    // withTrailingOrder has to put the sort after the flag line, because SQL allows no condition
    // behind ORDER BY. Calling it twice leaves the second sort alone, so A is gone and B remains.
    sql = withTrailingOrder(withTrailingOrder(sql, QStringLiteral("A")), QStringLiteral("B"));
    EXPECT_EQ(sql.mid(4), (QStringList{QStringLiteral("WHERE X"), QStringLiteral("/* Clausula ORDER BY */"),
                                       QStringLiteral(" AND ATIVO = 1 "), QStringLiteral("ORDER BY \"B\"")}));
}

TEST(LookupSql, WordSearchPatterns)
{
    // An empty word becomes a pattern made of wildcards alone: two for Conteudo, which puts one on
    // each side, and one for the modes that match a single end.
    EXPECT_EQ(wordSearchPattern(QString(), SearchMode::Conteudo), QStringLiteral("%%"));
    EXPECT_EQ(wordSearchPattern(QString(), SearchMode::IniciadoPor), QStringLiteral("%"));
    EXPECT_EQ(wordSearchPattern(QString(), SearchMode::FinalizadoPor), QStringLiteral("%"));
    // The word is trimmed and put in upper case, accented letters included, so the text it is
    // compared with has to be in upper case too.
    EXPECT_EQ(wordSearchPattern(QStringLiteral("  abc "), SearchMode::IniciadoPor), QStringLiteral("ABC%"));
    EXPECT_EQ(wordSearchPattern(QStringLiteral("ção"), SearchMode::FinalizadoPor), QStringLiteral("%ÇÃO"));
}

TEST(LookupSql, SortByTitleTextSplitsAtTheFirstWhereAndOrderBy)
{
    // The inputs are chained: the outputs of the second and third rows, with a line break added,
    // are the inputs of the third and fourth. They also show that each pass adds one blank before
    // where, which the expected texts must reproduce exactly.
    struct Case { const char *text; const char *field; const char *expected; };
    const Case cases[] = {
        // No where, no order by: the head is the whole text.
        {"SELECT A FROM T\r\n", "A", "SELECT A FROM T\r\n order by \"A\" ASC /* ORDER ASC */"},
        // The caller's filter survives; its blanks trimmed.
        {"SELECT A FROM T\r\nWHERE  B = 1 \r\n", "A",
         "SELECT A FROM T\r\n where B = 1 order by \"A\" ASC /* ORDER ASC */"},
        // A second click on the same title turns the order round, a third back again.
        {"SELECT A FROM T\r\n where B = 1 order by \"A\" ASC /* ORDER ASC */\r\n", "A",
         "SELECT A FROM T\r\n  where B = 1 order by \"A\" DESC /* ORDER DESC */"},
        {"SELECT A FROM T\r\n  where B = 1 order by \"A\" DESC /* ORDER DESC */\r\n", "A",
         "SELECT A FROM T\r\n   where B = 1 order by \"A\" ASC /* ORDER ASC */"},
        // An order by that is exactly the clicked column in quotes is dropped.
        {"SELECT A FROM T\r\nORDER BY \"A\"\r\n", "A", "SELECT A FROM T\r\n"},
        // Another column's order is replaced.
        {"SELECT A FROM T\r\nORDER BY B\r\n", "A", "SELECT A FROM T\r\n order by \"A\" ASC /* ORDER ASC */"},
        // A name holding a double quote is quoted with the quote doubled.
        {"SELECT A FROM T\r\n", "X\"Y", "SELECT A FROM T\r\n order by \"X\"\"Y\" ASC /* ORDER ASC */"},
    };
    // The direction comment at the end of the text decides the next click: after ORDER ASC comes
    // DESC, and after ORDER DESC comes ASC. A quoted column without that comment is removed
    // instead of being turned round.
    for (const Case &c : cases)
        EXPECT_EQ(sortByTitleText(QString::fromUtf8(c.text), QString::fromUtf8(c.field)), QString::fromUtf8(c.expected))
            << c.text;
}
