/*
 * Runs SubstituiTexto over a table of texts, markers and replacements to pin down a single pass
 * from left to right.
 */
#include "data/helpers.h"

#include <gtest/gtest.h>

using data::SubstituiTexto;

TEST(SubstituiTexto, OnePassLeftToRight)
{
    struct Case {
        const char *text, *marker, *replacement, *expected;
    };
    // In the second row each of the two markers becomes "abab", giving eight characters;
    // rescanning the result would never end, since it always holds the marker again.
    const Case cases[] = {
        {"aab", "ab", "a", "aa"},                        // the replacement is not rescanned
        {"abab", "ab", "abab", "abababab"},              // nor when it holds the marker itself
        {"aaaa", "aa", "b", "bb"},                       // occurrences do not overlap
        {"/* Clausula WHERE */", "/* Clausula WHERE */", "  AND X = 1", "  AND X = 1"},
        {"xAbx", "ab", "Q", "xAbx"},                     // case-sensitive
        {"abc", "", "Z", "abc"},                         // empty marker: unchanged
        {"", "a", "b", ""},
        {"abc", "c", "", "ab"},
        {"não é", "é", "e", "não e"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Decoding from UTF-8 makes the accented row compare characters, not bytes.
        EXPECT_EQ(SubstituiTexto(QString::fromUtf8(c.text), QString::fromUtf8(c.marker),
                                 QString::fromUtf8(c.replacement)),
                  QString::fromUtf8(c.expected));
    }
}
