/*
 * Checks on in-memory rows how hand-over rows become name=value lines and how the language text
 * becomes a number.
 */
#include "plugin/session_handover.h"

#include <gtest/gtest.h>

using namespace plugin;

TEST(HandOverRows, NamesLoseEveryPrefixAndOthersAreLeftOut)
{
    const std::vector<SessionRow> rows = {
        {"*BDE*SERVER NAME", db::Value::text("X")},
        {"*BDE*A*BDE*B", db::Value::text("v")},
        {"LANGUAGE", db::Value::text("3")},           // no prefix: not a parameter
        {"x*BDE*Y", db::Value::text("1")},             // prefix not at the start
        {"*bde*LOWER", db::Value::text("1")},          // the prefix is case-sensitive
        {"*BDE*EMPTY", db::Value()},
        {"*BDE*NUM", db::Value::integer(12)},
        {"*BDE*language", db::Value::text("2")},
    };
    // Lines keep the row order. The leading prefix qualifies a row, then inner ones go too:
    // *BDE*A*BDE*B gives AB. A default-constructed value still yields a line.
    EXPECT_EQ(parameterLines(rows),
              QStringList({"SERVER NAME=X", "AB=v", "EMPTY=", "NUM=12", "language=2"}));
    EXPECT_TRUE(parameterLines({}).isEmpty());
}

TEST(HandOverRows, LanguageNumber)
{
    struct Case {
        const char *value;
        int expected;
    };
    // Integers come back unchanged, even 0 and -1; text that is not wholly an integer, or
    // overflows a 32-bit int like 99999999999, falls back to 1.
    const Case cases[] = {
        {"3", 3}, {"2", 2}, {"7", 7}, {"0", 0}, {"-1", -1}, {" 2 ", 2},
        {"", 1}, {"3a", 1}, {"a3", 1}, {"2.0", 1}, {"2,5", 1}, {"+", 1},
        {"99999999999", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(languageNumber(c.value), c.expected);
    }
}
