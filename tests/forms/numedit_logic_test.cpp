// The numeric edit's key pipeline and conversions, without widgets.

#include "forms/numedit_logic.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <random>

using namespace forms::numedit;

namespace {

// Two places, then the decimal separator, then the character that groups thousands. The two
// constants swap the characters, so a rule tied to one of them shows up when the same key is tried
// under the other.
const Options kComma{2, QLatin1Char(','), QLatin1Char('.')};
const Options kPoint{2, QLatin1Char('.'), QLatin1Char(',')};

// The options come in by value, so a row can change the decimals without touching the shared
// constants.
Options withDecimals(Options o, int d)
{
    o.decimals = d;
    return o;
}

constexpr char16_t BS = kBackspace;
constexpr char16_t CC = kCopy;
constexpr char16_t CV = kPaste;
constexpr char16_t CX = kCut;

// One key press: the text, selection and clipboard before it, and the text, caret, beep and copied
// text after it. The two members with defaults stand last so that most rows can leave them out.
struct KeyCase {
    const char *what;
    Options options;
    const char *text;
    int selStart;
    int selLength;
    char16_t key;
    const char *clipboard;
    const char *expectedText;
    int expectedCaret;
    bool expectedBeep;
    // Null means the key must copy nothing, and the test then checks that the outcome's copied
    // text is null.
    const char *expectedCopied = nullptr;
    int expectedSelLength = 0;
};

// Each row starts from its own text, so rows can be added or moved freely. With the decimals full,
// a typed digit pushes the last one out: 9 at caret 3 of "12,34" would give "12,934", and dropping
// the 4 leaves "12,93". At caret 5 the new digit itself would be the surplus one, so the key is
// refused with a beep. A separator typed inside a whole number cuts the rest to the allowed
// places: at caret 1 of "1234" it gives "1,234", then "1,23".
const KeyCase kKeyCases[] = {
    // what                                   opts      text      ss sl key    clip  -> text    caret beep
    {"digit into empty text",                 kComma,   "",        0, 0, u'5', "",     "5",       1, false},
    {"letters are rejected",                  kComma,   "12",      2, 0, u'a', "",     "12",      2, true},
    {"blank is rejected",                     kComma,   "12",      2, 0, u' ', "",     "12",      2, true},
    {"Ctrl+Z is rejected",                    kComma,   "12",      2, 0, 26,   "",     "12",      2, true},
    {"decimals 0: separator rejected",        withDecimals(kComma, 0), "12", 2, 0, u',', "", "12", 2, true},
    {"decimals 0: point rejected",            withDecimals(kComma, 0), "12", 2, 0, u'.', "", "12", 2, true},
    {"decimals 0, point locale: comma",       withDecimals(kPoint, 0), "12", 2, 0, u',', "", "12", 2, true},
    {"minus with caret inside toggles off",   kComma,   "-12,5",   2, 0, u'-', "",     "12,5",    1, false},
    {"minus at caret 0 of negative toggles",  kComma,   "-3",      0, 0, u'-', "",     "3",       0, false},
    {"minus on positive prefixes",            kComma,   "12",      2, 0, u'-', "",     "-12",     3, false},
    {"minus on zero leaves the text",         kComma,   "0,00",    1, 0, u'-', "",     "0,00",    1, false},
    {"minus over whole selection replaces",   kComma,   "12,34",   0, 5, u'-', "",     "-",       1, false},
    {"minus into empty text is typed",        kComma,   "",        0, 0, u'-', "",     "-",       1, false},
    {"digit in front of minus is refused",    kComma,   "-3",      0, 0, u'7', "",     "-3",      0, true},
    {"digit in front of a lone minus",        kComma,   "-",       0, 0, u'7', "",     "-",       0, true},
    {"digit in front of minus zero",          kComma,   "-0,00",   0, 0, u'5', "",     "-0,00",   0, true},
    {"digit over selected minus",             kComma,   "-3",      0, 1, u'7', "",     "73",      1, false},
    {"full decimals: push last digit out",    kComma,   "12,34",   4, 0, u'9', "",     "12,39",   5, false},
    {"full decimals: right after separator",  kComma,   "12,34",   3, 0, u'9', "",     "12,93",   4, false},
    {"full decimals: caret at end beeps",     kComma,   "12,34",   5, 0, u'9', "",     "12,34",   5, true},
    {"full decimals: backspace at end",       kComma,   "12,34",   5, 0, BS,   "",     "12,3",    4, false},
    {"full decimals: backspace inside",       kComma,   "12,34",   4, 0, BS,   "",     "12,4",    3, false},
    {"full decimals: selection replaced",     kComma,   "12,34",   3, 1, u'9', "",     "12,94",   4, false},
    {"integer part of full number grows",     kComma,   "12,34",   2, 0, u'7', "",     "127,34",  3, false},
    {"separator jumps to decimals",           kComma,   "12,34",   0, 0, u',', "",     "12,34",   3, false},
    {"point jumps too (comma locale)",        kComma,   "12,34",   1, 0, u'.', "",     "12,34",   3, false},
    {"separator cuts to decimals",            kComma,   "1234",    1, 0, u',', "",     "1,23",    2, false},
    {"point becomes the separator",           kComma,   "1234",    1, 0, u'.', "",     "1,23",    2, false},
    {"separator at the end",                  kComma,   "12",      2, 0, u',', "",     "12,",     3, false},
    {"separator over whole selection",        kComma,   "12,34",   0, 5, u',', "",     ",",       1, false},
    {"separator with partial selection",      kComma,   "1234",    0, 2, u',', "",     ",12",     1, false},
    {"separator in front of negative",        kComma,   "-12",     0, 0, u',', "",     "-12",     0, true},
    {"separator over a selection at minus",   withDecimals(kComma, 1), "-7214", 0, 3, u'.', "", "-,7", 2, false},
    {"backspace removes the separator",       kComma,   "1,23",    2, 0, BS,   "",     "123",     1, false},
    {"backspace at start does nothing",       kComma,   "12",      0, 0, BS,   "",     "12",      0, false},
    {"copy keeps the text",                   kComma,   "12,34",   0, 2, CC,   "",     "12,34",   0, false, "12", 2},
    {"cut removes the selection",             kComma,   "12,34",   0, 2, CX,   "",     ",34",     0, false, "12"},
    {"paste drops thousands separators",      kComma,   "",        0, 0, CV,   "1.234,56", "1234,56", 7, false},
    {"paste with blanks around",              kComma,   "",        0, 0, CV,   " 42\n", "42",     2, false},
    {"paste in the middle",                   kComma,   "15",      1, 0, CV,   "23",   "1235",    3, false},
    {"paste a sign in front",                 kComma,   "12",      0, 0, CV,   "-",    "-12",     1, false},
    {"paste letters is refused",              kComma,   "12",      2, 0, CV,   "abc",  "12",      2, true},
    {"paste minus inside is refused",         kComma,   "12",      1, 0, CV,   "-",    "12",      1, true},
    {"paste too many decimals is refused",    kComma,   "",        0, 0, CV,   "1,234", "",       0, true},
    {"paste at the end of full decimals",     kComma,   "1,23",    4, 0, CV,   "4",    "1,23",    4, true},
    // point locale
    {"point locale: comma is the separator",  kPoint,   "1234",    1, 0, u',', "",     "1.23",    2, false},
    {"point locale: minus toggles off",       kPoint,   "-12.5",   2, 0, u'-', "",     "12.5",    1, false},
    {"point locale: push last digit out",     kPoint,   "12.34",   4, 0, u'9', "",     "12.39",   5, false},
    {"point locale: at the end beeps",        kPoint,   "12.34",   5, 0, u'9', "",     "12.34",   5, true},
    {"point locale: paste with thousands",    kPoint,   "",        0, 0, CV,   "1,234.56", "1234.56", 7, false},
    {"three decimals: third one accepted",    withDecimals(kPoint, 3), "1.23", 4, 0, u'4', "", "1.234", 5, false},
};

} // namespace

// Runs the table through processKey, which takes the state before the key and returns the state
// after it, so no widget or real clipboard is needed. The row's description goes with each check,
// because the loop carries on after a failure.
TEST(NumEditPipeline, KeyTable)
{
    for (const KeyCase &c : kKeyCases) {
        EditState s{QString::fromUtf8(c.text), c.selStart, c.selLength};
        const KeyOutcome out = processKey(s, QChar(c.key), c.options, QString::fromUtf8(c.clipboard));
        EXPECT_EQ(out.state.text, QString::fromUtf8(c.expectedText)) << c.what;
        // A collapsed selection is the caret, so selStart is compared with the expected caret
        // position, and the length is checked separately for the row that keeps its selection.
        EXPECT_EQ(out.state.selStart, c.expectedCaret) << c.what;
        EXPECT_EQ(out.state.selLength, c.expectedSelLength) << c.what;
        EXPECT_EQ(out.beep, c.expectedBeep) << c.what;
        if (c.expectedCopied) {
            EXPECT_EQ(out.copied, QString::fromUtf8(c.expectedCopied)) << c.what;
        } else {
            // Null is asked for rather than empty, so a key that copies nothing can be told from
            // one that copies an empty string.
            EXPECT_TRUE(out.copied.isNull()) << c.what;
        }
    }
}

// Random keys, selections and clipboards are fed in for 4000 steps under both locales and four
// decimal counts. The table pins exact results; this test pins what must hold after any of the
// keys drawn: the text is well formed and the selection lies inside it.
TEST(NumEditPipeline, AnyKeySequenceLeavesAWellFormedNumber)
{
    const QString keys = QStringLiteral("0123456789-,.a ") + QChar(BS) + QChar(CV) + QChar(CX) + QChar(CC);
    // The clips mix plain, signed and grouped numbers with a letter and an empty string, so pastes
    // are accepted in some states and refused in others. "9.99" reads differently under the two
    // locales, as the point is the decimal separator in one and the grouping character in the
    // other.
    const QStringList clips = {QStringLiteral("12"), QStringLiteral("-3,5"), QStringLiteral("1.234,5"),
                               QStringLiteral("x"), QStringLiteral("9.99"), QStringLiteral("")};
    // The fixed seed makes a failure repeat with the same keys. Adding a draw or changing the
    // order of the draws gives a different sequence from that point on.
    std::mt19937 rng(20240607);
    for (const Options &base : {kComma, kPoint}) {
        for (int d : {0, 1, 2, 4}) {
            const Options o = withDecimals(base, d);
            EditState s;
            for (int step = 0; step < 4000; ++step) {
                const int len = int(s.text.length());
                // The modulus is len + 1 so that the caret can also stand behind the last
                // character, and so that empty text divides by 1 and not by 0.
                s.selStart = int(rng() % (len + 1));
                // The selection can reach the end of the text but not pass it: with 5 characters
                // and a start of 2 the length is 0 to 3. The last factor is 0 in about two of
                // three steps, which leaves a bare caret for most keys.
                s.selLength = int(rng() % (len - s.selStart + 1)) * int(rng() % 3 == 0);
                const QChar k = keys.at(int(rng() % keys.size()));
                const QString clip = clips.at(int(rng() % clips.size()));
                const KeyOutcome out = processKey(s, k, o, clip);
                // A failure here stops the test, since the broken text would otherwise be fed into
                // the following steps. The message holds the text before the key, the key code and
                // the result.
                ASSERT_TRUE(textoBemFormado(out.state.text, o))
                    << "text '" << s.text.toStdString() << "' key " << int(k.unicode()) << " -> '"
                    << out.state.text.toStdString() << "' decimals " << d;
                ASSERT_GE(out.state.selStart, 0);
                ASSERT_LE(out.state.selStart + out.state.selLength, out.state.text.length());
                // The outcome becomes the next input, so the steps also reach states that take
                // several keys to build. The selection is drawn again at the top of the loop.
                s = out.state;
                // Starting over from empty text beyond 12 characters keeps the numbers short, so
                // the early states come up again and again.
                if (s.text.length() > 12)
                    s = EditState{};
            }
        }
    }
}

// Text that is no clean number still has to give a value. Grouping characters drop out, a second
// separator is ignored ("1,2,3" reads as 1.23), letters are skipped ("nEdit1" reads as 1), and
// text without digits reads as 0.
TEST(NumEditConversions, TextToValue)
{
    struct Case { QChar sep; const char *text; double value; };
    const Case cases[] = {
        {',', "", 0},          {',', "-", 0},             {',', "abc", 0},
        {',', "1.234,56", 1234.56}, {',', "-12,5", -12.5}, {',', "1,2,3", 1.23},
        {',', "12,", 12},      {',', ",5", 0.5},          {',', "-0,00", 0},
        {'.', "1,234.56", 1234.56}, {'.', "-3", -3},       {',', "nEdit1", 1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(textoParaValor(QString::fromUtf8(c.text), c.sep), c.value) << c.text;
    // Far more digits than a double holds still give a number.
    EXPECT_GT(textoParaValor(QString(400, QLatin1Char('9')), QLatin1Char(',')), 1e300);
}

// The written text has no thousands separators and always has the asked number of places. A value
// that rounds to zero loses its sign: -0.001 with two places is "0,00", not "-0,00".
TEST(NumEditConversions, ValueToText)
{
    struct Case { double value; int decimals; QChar sep; const char *text; };
    const Case cases[] = {
        {0, 2, ',', "0,00"},                {1234567.891, 2, ',', "1234567,89"},
        {-12.5, 2, ',', "-12,50"},          {-0.001, 2, ',', "0,00"},
        {3, 0, ',', "3"},                   {12.345678, 4, '.', "12.3457"},
        {1e17, 2, ',', "100000000000000000,00"},
        // 10^18 and above in full: scientific notation would read back as about 1.
        {1e18, 2, ',', "1000000000000000000,00"},
        {-1.5e19, 0, ',', "-15000000000000000000"},
        // At most 15 significant digits: no binary noise in the places after them.
        {0.1, 20, ',', "0,10000000000000000000"},
        {54159.052, 10, '.', "54159.0520000000"},
        {123456789012.345678, 6, ',', "123456789012,346000"},
        // 15 digits just below a power of ten keep their last place (found by fuzzing).
        {99999999999999.9, 3, '.', "99999999999999.900"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formataValor(c.value, c.decimals, c.sep), QString::fromUtf8(c.text)) << c.value;
    // NaN has no digits to show, so it is written as zero with the usual places.
    EXPECT_EQ(formataValor(std::numeric_limits<double>::quiet_NaN(), 2, QLatin1Char(',')), QStringLiteral("0,00"));
}

// Covers the text shown with grouping, and the range rule, in which both ends belong to the range.
TEST(NumEditConversions, DisplayedTextAndRange)
{
    EXPECT_EQ(textoExibido(1234567.891, 2, true, kComma), QStringLiteral("1.234.567,89"));
    EXPECT_EQ(textoExibido(1234567.891, 2, true, kPoint), QStringLiteral("1,234,567.89"));
    EXPECT_EQ(textoExibido(1234567.891, 2, false, kComma), QStringLiteral("1234567,89"));
    // The decimals argument decides, not the 2 held in kComma. With six digits the grouping must
    // also stop before the sign: "-123.456", not "-.123.456".
    EXPECT_EQ(textoExibido(-123456, 0, true, kComma), QStringLiteral("-123.456"));
    EXPECT_EQ(textoExibido(999, 2, true, kComma), QStringLiteral("999,00"));

    struct Range { double v, min, max; bool ok; };
    // A range of 0 to 0 means no limit, so -5 passes. Any other range is applied as it stands:
    // with a minimum of 1 and a maximum of 0 no value fits, not even 0 or 1 themselves.
    const Range ranges[] = {
        {-5, 0, 0, true}, {5, 1, 0, false}, {1, 1, 0, false}, {0, 1, 0, false},
        {-1, 0, 100, false}, {0, 0, 100, true}, {100, 0, 100, true}, {100.01, 0, 100, false},
    };
    for (const Range &r : ranges)
        EXPECT_EQ(dentroDaFaixa(r.v, r.min, r.max), r.ok) << r.v << " in " << r.min << ".." << r.max;
}

// The edit never holds a number that focusing would write back as another one.
TEST(NumEditWidth, TypedNumbersReadBackAsTyped)
{
    // A double keeps any 15 significant decimal digits through a round trip from text and back,
    // but not any 16. The cases therefore sit on both sides of that limit.
    const QString fifteen = QStringLiteral("123456789012345");
    struct Case {
        const char *what;
        Options options;
        QString text;
        int caret;
        char16_t key;
        QString clipboard;
        // A refused key must beep and leave the text as it was. Accepted cases check the absence
        // of a beep and the width of the new text, not its exact characters.
        bool refused;
    } cases[] = {
        {"15 digits take no 16th", withDecimals(kComma, 0), fifteen, 15, u'6', {}, true},
        {"14 digits take a 15th", withDecimals(kComma, 0), fifteen.left(14), 14, u'5', {}, false},
        {"no 16th digit in the decimals", withDecimals(kComma, 4), QStringLiteral("123456789012,345"), 16, u'6', {}, true},
        {"zeros in front do not count", withDecimals(kComma, 4), QStringLiteral("0,000"), 5, u'1', {}, false},
        {"a 19-digit paste", kComma, QString(), 0, CV, QStringLiteral("1234567890123456789"), true},
        {"a 16-digit whole part", withDecimals(kComma, 2), QStringLiteral("100000000000000"), 15, u'0', {}, true},
        {"cutting the separator out of 1,0...0", withDecimals(kComma, 18),
         QStringLiteral("1,") + QString(17, QLatin1Char('0')), 1, BS, {}, false},
    };
    for (const Case &c : cases) {
        EditState s{c.text, c.caret, 0};
        const KeyOutcome out = processKey(s, QChar(c.key), c.options, c.clipboard);
        EXPECT_EQ(out.beep, c.refused) << c.what;
        if (c.refused) {
            EXPECT_EQ(out.state.text, c.text) << c.what;
        }
        // This holds for refused keys too, because they leave the starting text, which already
        // fits.
        EXPECT_TRUE(cabeNaLargura(out.state.text, c.options.separator)) << c.what;
    }
    // A whole part of 16 digits after the separator is taken out is refused too.
    const Options o = withDecimals(kComma, 18);
    // The selection covers just the comma. Cutting it would join the 1 and the 17 zeros into a
    // whole number of 18 digits, which is too wide.
    EditState s{QStringLiteral("1,") + QString(17, QLatin1Char('0')), 1, 1};
    const KeyOutcome cut = processKey(s, QChar(CX), o);
    EXPECT_TRUE(cut.beep);
    EXPECT_EQ(cut.state.text, s.text);
    // A refused cut must hand nothing over for copying; otherwise the clipboard would change
    // although the text did not.
    EXPECT_TRUE(cut.copied.isNull());
}

// Builds random numbers of 1 to kMaxDigits digits, reads them, writes them back with the same
// decimals and compares the text. The expected text is worked out here by string steps alone, so a
// rounding error in the conversions cannot hide in it.
TEST(NumEditWidth, EveryNumberThatFitsIsWrittenBackDigitForDigit)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 20000; ++i) {
        const int decimals = int(rng() % 8);
        const int digits = 1 + int(rng() % kMaxDigits);
        QString text;
        for (int d = 0; d < digits; ++d)
            text += QChar(u'0' + char16_t(rng() % 10));
        // Counts back 0 to decimals places from the end, but not past the start. "12345" with 2
        // places drawn gives "123,45"; "12" with 5 drawn gives ",12", which must be readable as
        // well. With 0 drawn the point equals the size and no separator goes in.
        const int point = std::max(0, int(text.size()) - int(rng() % (decimals + 1)));
        if (point < text.size() && decimals > 0)
            text.insert(point, QLatin1Char(','));
        if (rng() % 2)
            text.prepend(QLatin1Char('-'));
        ASSERT_TRUE(cabeNaLargura(text, QLatin1Char(','))) << text.toStdString();
        const double v = textoParaValor(text, QLatin1Char(','));
        const QString back = formataValor(v, decimals, QLatin1Char(','));
        // The comparison is exact, with no tolerance, because a number of this width must come
        // back as the same double.
        ASSERT_EQ(textoParaValor(back, QLatin1Char(',')), v) << text.toStdString();
        // Same digits: only zeros in front and places after the typed ones may differ.
        QString want = text;
        // The sign comes off first so that the zeros behind it can be stripped. With 3 decimals
        // "-007,5" goes to "007,5", then "007,500", then "7,500", and last "-7,500".
        if (want.startsWith(QLatin1Char('-')))
            want.remove(0, 1);
        if (!want.contains(QLatin1Char(',')) && decimals > 0)
            want += QLatin1Char(',');
        // Counts the places already typed, so that zeros fill just the rest. Without a separator
        // the count is 0, and then decimals is 0 too, because the step before has added the
        // separator in the other case.
        const int have = want.contains(QLatin1Char(',')) ? int(want.size() - want.indexOf(QLatin1Char(',')) - 1) : 0;
        want += QString(decimals - have, QLatin1Char('0'));
        // Stops at a zero right before the separator, so "00,50" becomes "0,50" and not ",50". The
        // size check keeps a lone "0" and makes at(1) valid.
        while (want.size() > 1 && want.startsWith(QLatin1Char('0')) && want.at(1) != QLatin1Char(','))
            want.remove(0, 1);
        if (want.startsWith(QLatin1Char(',')))
            want.prepend(QLatin1Char('0'));
        // The sign follows the value and not the typed minus: "-000" reads as zero, which is not
        // below 0, and is written without a sign.
        if (v < 0)
            want.prepend(QLatin1Char('-'));
        ASSERT_EQ(back, want) << text.toStdString();
    }
    // Values written from outside in full read back as the same value.
    for (double v : {1e18, 1.2345678901234567e18, -9.87654321e25, 1.5e300})
        EXPECT_EQ(textoParaValor(formataValor(v, 2, QLatin1Char(',')), QLatin1Char(',')), v) << v;
}
