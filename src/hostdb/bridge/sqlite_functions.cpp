// SQLite functions that the translated SQL calls: Oracle's conversions and string functions
// with Oracle's rules (NULL for empty text, numbers printed as Oracle prints them).

#include "hostdb/bridge/fast_format.h"
#include "hostdb/bridge/oracle_format.h"
#include "hostdb/bridge/oracle_translator.h"
#include "hostdb/bridge/sum_functions_p.h"

#include <sqlite3.h>

#include <QByteArray>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace hostdb::bridge {

namespace {

using fmt::FormatError;

// The common way to read an argument as text. No value means Oracle's NULL, which covers empty
// text as well. Floats use Oracle's form, so 0.5 reads as ".5", and blobs become upper-case hex,
// so the bytes 0A FF read as "0AFF".
std::optional<QString> textOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return fmt::numberToText(sqlite3_value_double(v));
    case SQLITE_BLOB: {
        const QByteArray b(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        return QString::fromLatin1(b.toHex().toUpper());
    }
    default: {
        // The text is fetched before its byte count, since fetching may convert the value and the
        // count must belong to the converted form.
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        QString s = QString::fromUtf8(p, sqlite3_value_bytes(v));
        if (s.isEmpty())
            return std::nullopt;
        return s;
    }
    }
}

// Used mainly for format arguments, where fmtArg alone cannot tell a NULL format from one that was
// not passed.
bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL
        || (sqlite3_value_type(v) == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

// The bytes of a text value when it is plain ASCII (characters = bytes), else nullptr. Integers count
// as text here too: SQLite writes them as QString::number does.
const char *asciiOf(sqlite3_value *v, int &len)
{
    // Serves the fast paths that work on bytes. Floats are turned away because SQLite would write
    // 0.5 where Oracle writes ".5". Empty text gives a non-null pointer with length 0, so callers
    // must test the length too. When a type is turned away, len keeps the caller's initial value.
    // The pointer belongs to SQLite and is good only during the call.
    const int type = sqlite3_value_type(v);
    if (type != SQLITE_TEXT && type != SQLITE_INTEGER)
        return nullptr;
    const auto *p = sqlite3_value_text(v);
    len = sqlite3_value_bytes(v);
    if (!p)
        return nullptr;
    for (int i = 0; i < len; ++i)
        if (p[i] >= 0x80)
            return nullptr;
    return reinterpret_cast<const char *>(p);
}

// Looks at the storage type only: text holding digits does not count and takes the slower path
// through numberOf.
bool isNumber(sqlite3_value *v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// An empty result becomes NULL here, so the fast paths follow the same rule as resultText.
// SQLITE_TRANSIENT makes SQLite copy the bytes, which the callers with stack buffers need.
void resultBytes(sqlite3_context *ctx, const char *p, int len)
{
    if (len <= 0)
        return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, p, len, SQLITE_TRANSIENT);
}

// Throws FormatError for text that is not a number, so it has to run inside guarded. Integers pass
// through double and are exact only up to 2^53.
std::optional<double> numberOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default: {
        const auto t = textOf(v);
        if (!t)
            return std::nullopt;
        return fmt::toNumber(*t);
    }
    }
}

// A date argument: stored dates are numbers; text goes through the default format.
std::optional<double> dateOf(sqlite3_value *v)
{
    // Throws when the text does not fit the default format, so it too belongs inside guarded.
    // Empty text is a missing date, not an error.
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const auto t = textOf(v);
        if (!t)
            return std::nullopt;
        return fmt::toDate(*t, QString());
    }
    return numberOf(v);
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    if (s.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Whole results go back as integers, so SQLite itself would show 6 / 2 as 3 and not 3.0. The limit
// of 9.0e15 lies just below 2^53, where a double still holds each whole number exactly. Larger or
// fractional values stay doubles.
void resultNumber(sqlite3_context *ctx, double d)
{
    if (std::fabs(d) < 9.0e15 && d == std::floor(d))
        sqlite3_result_int64(ctx, sqlite3_int64(d));
    else
        sqlite3_result_double(ctx, d);
}

template <typename F>
void guarded(sqlite3_context *ctx, F &&f)
{
    // An exception must not pass through SQLite's C code, so it is turned into an SQL error that
    // carries the Oracle message. FormatError does not derive from std::exception and needs its
    // own handler. A return inside the passed lambda leaves only the lambda, so nothing should
    // follow a guarded call that relies on having a value.
    try {
        f();
    } catch (const FormatError &e) {
        const QByteArray u = e.message.toUtf8();
        sqlite3_result_error(ctx, u.constData(), int(u.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

bool looksLikeDateFormat(const QString &f)
{
    // A plain search for substrings, regardless of case: "hh24:mi" matches through HH, while
    // "FM990.00" matches nothing and is left to the number formatter. FM is not in the list,
    // because number models use it as well.
    const QString u = f.toUpper();
    for (const char *k : {"DD", "MM", "YY", "HH", "MI", "SS", "MON", "DY", "RR", "J"})
        if (u.contains(QLatin1String(k)))
            return true;
    return false;
}

QString fmtArg(int argc, sqlite3_value **argv)
{
    // A missing format and a NULL one both come back empty, and the conversion functions take
    // empty as "use the default". Where NULL must give NULL, the caller tests isNull first.
    if (argc < 2)
        return QString();
    return textOf(argv[1]).value_or(QString());
}

// ---- conversions ----------------------------------------------------------------------------

void toCharNum(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Whole numbers below 1e15 with a format try a version that writes straight into a small
    // buffer. It returns false for what it does not handle, and the general path then starts again
    // from the arguments.
    const int type = sqlite3_value_type(argv[0]);
    if (argc == 2 && (type == SQLITE_INTEGER || type == SQLITE_FLOAT) && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        const double d = sqlite3_value_double(argv[0]);
        if (std::fabs(d) < 1e15 && d == std::floor(d)) {
            char out[24];
            int outLen = 0;
            if (fast::toCharInteger((long long)d, reinterpret_cast<const char *>(sqlite3_value_text(argv[1])),
                                    sqlite3_value_bytes(argv[1]), out, outLen))
                return sqlite3_result_text(ctx, out, outLen, SQLITE_TRANSIENT);
        }
    }
    guarded(ctx, [&] {
        if (argc >= 2 && isNull(argv[1]))
            return sqlite3_result_null(ctx);
        const auto n = numberOf(argv[0]);
        if (!n)
            return sqlite3_result_null(ctx);
        // Text is converted to a number first, so text that is not a number ends in an error and
        // is not passed through.
        resultText(ctx, argc < 2 ? fmt::numberToText(*n) : fmt::toCharNumber(*n, fmtArg(argc, argv)));
    });
}

void toCharDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && (argc < 2 || sqlite3_value_type(argv[1]) == SQLITE_TEXT)) {
        // The same default as fmt::defaultDateFormat(), spelled out with its length of 10 to avoid
        // a conversion. toDate compares with this literal too, so a change of the default has to
        // reach all three places.
        const char *format = "DD/MM/YYYY";
        int formatLen = 10;
        if (argc >= 2) {
            format = reinterpret_cast<const char *>(sqlite3_value_text(argv[1]));
            formatLen = sqlite3_value_bytes(argv[1]);
        }
        char out[fast::kMaxDateText];
        int outLen = 0;
        // When the fast formatter declines, no result has been set yet, and the general path below
        // produces either the text or the error.
        if (format && fast::toCharDate(sqlite3_value_double(argv[0]), format, formatLen, out, outLen))
            return sqlite3_result_text(ctx, out, outLen, SQLITE_TRANSIENT);
    }
    guarded(ctx, [&] {
        if (argc >= 2 && isNull(argv[1]))
            return sqlite3_result_null(ctx);
        const auto d = dateOf(argv[0]);
        if (!d)
            return sqlite3_result_null(ctx);
        resultText(ctx, fmt::toCharDate(*d, argc < 2 ? fmt::defaultDateFormat() : fmtArg(argc, argv)));
    });
}

// Type decided at run time: a date format model formats a date, anything else a number;
// text without a format model passes unchanged.
void toCharAny(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Used when the argument's type is not known before the query runs. The format is tested first
    // because stored dates are plain numbers and their type would not give them away. A NULL
    // without a format falls through to toCharNum, which returns NULL.
    if (argc >= 2 && looksLikeDateFormat(fmtArg(argc, argv)))
        return toCharDate(ctx, argc, argv);
    if (argc < 2 && sqlite3_value_type(argv[0]) == SQLITE_TEXT)
        return resultText(ctx, textOf(argv[0]).value_or(QString()));
    toCharNum(ctx, argc, argv);
}

void toDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // The fast reader is tried only for text in the default format, given or implied, and the
    // comparison is exact, so "dd/mm/yyyy" takes the general path. The result is a day count:
    // '02/01/1900' gives 3.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT
        && (argc < 2
            || (sqlite3_value_type(argv[1]) == SQLITE_TEXT && sqlite3_value_bytes(argv[1]) == 10
                && std::memcmp(sqlite3_value_text(argv[1]), "DD/MM/YYYY", 10) == 0))) {
        double days = 0;
        if (fast::toDateDefault(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])),
                                sqlite3_value_bytes(argv[0]), days))
            return sqlite3_result_double(ctx, days);
    }
    guarded(ctx, [&] {
        const auto t = textOf(argv[0]);
        // A NULL format gives NULL, while a missing one means the default. Without this test both
        // would arrive at fmt::toDate as an empty format.
        if (!t || (argc >= 2 && isNull(argv[1])))
            return sqlite3_result_null(ctx);
        sqlite3_result_double(ctx, fmt::toDate(*t, fmtArg(argc, argv)));
    });
}

void toNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        // Numbers pass through and text is parsed, so '7' comes back as the integer 7.
        const auto n = numberOf(argv[0]);
        if (!n)
            return sqlite3_result_null(ctx);
        resultNumber(ctx, *n);
    });
}

// Oracle's implicit conversion of a text compared with a bound number or date: the text becomes
// a date when it reads as one in the default format, otherwise a number.
void coerce(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        // The first argument is changed only when it is text and the second is a number; otherwise
        // it is returned as it came, so comparing two texts stays a text comparison.
        const int other = sqlite3_value_type(argv[1]);
        if (sqlite3_value_type(argv[0]) != SQLITE_TEXT || (other != SQLITE_INTEGER && other != SQLITE_FLOAT))
            return sqlite3_result_value(ctx, argv[0]);
        const auto t = textOf(argv[0]);
        if (!t)
            return sqlite3_result_null(ctx);
        // The number test comes first: '15' becomes 15, and '15/03/2024' goes on to become a date.
        // Text that is neither makes toDate throw, and the query fails.
        if (fmt::looksLikeNumber(*t))
            return resultNumber(ctx, fmt::toNumber(*t));
        sqlite3_result_double(ctx, fmt::toDate(*t, QString()));
    });
}

void truncDate(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const auto d = dateOf(argv[0]);
        // Without a format the time of day is dropped, so 3.75 becomes 3. A format that is NULL
        // gives NULL instead.
        if (!d || (argc >= 2 && isNull(argv[1])))
            return sqlite3_result_null(ctx);
        sqlite3_result_double(ctx, fmt::truncDate(*d, fmtArg(argc, argv)));
    });
}

template <bool Round>
void roundOrTrunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        // One body for both functions, chosen at compile time. The places default to 0 and are cut
        // to a whole number, and a NULL in either argument gives NULL. For 2.5, rounding gives 3
        // and truncating gives 2.
        const auto n = numberOf(argv[0]);
        const auto places = argc >= 2 ? numberOf(argv[1]) : std::optional<double>(0);
        if (!n || !places)
            return sqlite3_result_null(ctx);
        const int p = int(std::trunc(*places));
        resultNumber(ctx, Round ? fmt::roundNumber(*n, p) : fmt::truncNumber(*n, p));
    });
}

// Concatenation on the UTF-8 bytes; NULLs are skipped and an empty result is NULL.
void concat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Collects bytes directly, so text is not converted to UTF-16 and back. Floats and blobs go
    // through textOf to get Oracle's form: 'A', NULL and 0.5 give "A.5".
    std::string s;
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL:
            break;
        case SQLITE_TEXT:
        case SQLITE_INTEGER:   // SQLite writes integers as QString::number does
            s.append(reinterpret_cast<const char *>(sqlite3_value_text(argv[i])), size_t(sqlite3_value_bytes(argv[i])));
            break;
        default:
            if (auto t = textOf(argv[i]))
                s += t->toStdString();
        }
    }
    if (s.empty())
        return sqlite3_result_null(ctx);
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

void text(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Gives a value the text form Oracle would show. ASCII text and integers are copied as they
    // are, and the rest goes through textOf.
    int len = 0;
    if (const char *p = asciiOf(argv[0], len))
        return resultBytes(ctx, p, len);
    resultText(ctx, textOf(argv[0]).value_or(QString()));
}

// ---- string functions -----------------------------------------------------------------------

template <bool Left>
void padText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // padLen starts at 1 to match the single space used when no padding is passed; asciiOf
    // replaces it otherwise.
    int sLen = 0, padLen = 1;
    const char *sp = asciiOf(argv[0], sLen);
    const char *pp = argc >= 3 ? asciiOf(argv[2], padLen) : " ";
    if (sp && pp && sLen > 0 && padLen > 0 && isNumber(argv[1])) {
        const double n = std::trunc(sqlite3_value_double(argv[1]));
        // The upper bound is the size of the stack buffer below, so the two must change together.
        // Larger lengths, and zero or less, go to the general path.
        if (n > 0 && n <= 4000) {
            const int len = int(n);
            // Text that is already long enough is cut from the right for both directions:
            // lpad('abc', 2) gives "ab".
            if (sLen >= len)
                return resultBytes(ctx, sp, len);
            char buf[4000];
            const int fill = len - sLen;
            char *o = Left ? buf : buf + sLen;
            // The padding is repeated from its first character and may stop partway: lpad('x', 4,
            // 'ab') needs 3 characters, writes "aba" and gives "abax". For lpad('7', 3, '0') the
            // two zeros fill the front and the 7 is copied behind them.
            for (int k = 0; k < fill; ++k)
                o[k] = pp[k % padLen];
            std::memcpy(Left ? buf + fill : buf, sp, size_t(sLen));
            return resultBytes(ctx, buf, len);
        }
    }
    guarded(ctx, [&] {
        const auto s = textOf(argv[0]);
        const auto n = numberOf(argv[1]);
        const auto padWith = argc >= 3 ? textOf(argv[2]) : std::optional<QString>(QStringLiteral(" "));
        if (!s || !n || !padWith)
            return sqlite3_result_null(ctx);
        // The same rules on QString for text outside ASCII, where bytes and characters differ. A
        // length of zero or less gives NULL.
        const int len = int(std::trunc(*n));
        if (len <= 0)
            return sqlite3_result_null(ctx);
        if (s->size() >= len)
            return resultText(ctx, s->left(len));
        QString fill;
        while (fill.size() < len - s->size())
            fill += *padWith;
        fill.truncate(len - s->size());
        resultText(ctx, Left ? fill + *s : *s + fill);
    });
}

void substr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    int size = 0;
    const char *sp = asciiOf(argv[0], size);
    if (sp && size > 0 && isNumber(argv[1]) && (argc < 3 || isNumber(argv[2]))) {
        double p = std::trunc(sqlite3_value_double(argv[1]));
        // 1e9 stands for "to the end" when no length is given; it is cut to the text's size
        // further down.
        const double l = argc >= 3 ? std::trunc(sqlite3_value_double(argv[2])) : 1e9;
        // Keeps the position within what an int can hold before it is cast.
        if (std::fabs(p) < 1e9) {
            if (l < 1)
                return sqlite3_result_null(ctx);
            if (p == 0)
                p = 1;
            // A negative position counts from the end: for 'ABCDE' and -2 it becomes 5 - 2 + 1 =
            // 4, giving "DE". Position 0 was already treated as 1, and a position outside the text
            // gives NULL.
            if (p < 0)
                p = size + p + 1;
            if (p < 1 || p > size)
                return sqlite3_result_null(ctx);
            const int start = int(p) - 1;
            // The length is limited to what remains after the start. For 'ABCDE', 2, 3 the start
            // is 1 and the limits are 3, 5 and 4, so 3 bytes, "BCD", are returned.
            return resultBytes(ctx, sp + start, int(std::min<double>(std::min<double>(l, size), size - start)));
        }
    }
    guarded(ctx, [&] {
        const auto s = textOf(argv[0]);
        const auto pos = numberOf(argv[1]);
        const auto len = argc >= 3 ? numberOf(argv[2]) : std::optional<double>(1e9);
        if (!s || !pos || !len)
            return sqlite3_result_null(ctx);
        int p = int(std::trunc(*pos));
        const double l = std::trunc(*len);
        if (l < 1)
            return sqlite3_result_null(ctx);
        const int length = int(s->size());
        if (p == 0)
            p = 1;
        if (p < 0)
            p = length + p + 1;
        if (p < 1 || p > length)
            return sqlite3_result_null(ctx);
        // Follows the same steps as above on characters; here mid() stops at the end of the text
        // by itself.
        resultText(ctx, s->mid(p - 1, int(std::min<double>(l, length))));
    });
}

void instr(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const auto s = textOf(argv[0]);
        const auto sub = textOf(argv[1]);
        const auto pos = argc >= 3 ? numberOf(argv[2]) : std::optional<double>(1);
        const auto occ = argc >= 4 ? numberOf(argv[3]) : std::optional<double>(1);
        if (!s || !sub || !pos || !occ)
            return sqlite3_result_null(ctx);
        int p = int(std::trunc(*pos));
        int n = int(std::trunc(*occ));
        // A start of 0 or an occurrence below 1 finds nothing and gives 0, while a NULL argument
        // gives NULL.
        if (p == 0 || n < 1)
            return sqlite3_result_int(ctx, 0);
        int found = -1;
        if (p > 0) {
            int from = p - 1;
            while (n-- > 0) {
                found = s->indexOf(*sub, from);
                if (found < 0)
                    break;
                // The next search starts one character after the last match, not after its end, so
                // overlapping matches count: the second 'aa' in 'aaaa' is at 2.
                from = found + 1;
            }
        } else {
            // A negative start searches backwards from that many characters before the end. For
            // 'ABCABC', 'C', -2 the search begins at index 4, finds index 2 and returns 3. Qt
            // would read a negative index as counted from the end, hence the test in the loop; -5
            // on a three-character text starts at -2 and returns 0.
            int from = int(s->size()) + p;
            while (n-- > 0 && from >= 0) {
                found = s->lastIndexOf(*sub, from);
                if (found < 0)
                    break;
                from = found - 1;
            }
        }
        // Turns the index into Oracle's 1-based position; "not found" is -1 and so becomes 0.
        sqlite3_result_int(ctx, found + 1);
    });
}

void length(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Empty text has length NULL, not 0. The count is in QString's UTF-16 units, so an accented
    // letter stored as one code point counts once although it takes two bytes in UTF-8.
    const auto s = textOf(argv[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, int(s->size()));
}

template <int Side>   // 1 left, 2 right, 3 both
void trimText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    int size = 0, setLen = 1;
    const char *sp = asciiOf(argv[0], size);
    const char *setp = argc >= 2 ? asciiOf(argv[1], setLen) : " ";
    // The second argument is a set of characters, not a prefix: ltrim('xyxA', 'xy') gives "A".
    // Side is used as two bits, and 3 trims both ends. If everything is trimmed, the result is
    // NULL.
    if (sp && setp && setLen > 0) {
        int b = 0, e = size;
        if (Side & 1)
            while (b < e && std::memchr(setp, sp[b], size_t(setLen)))
                ++b;
        if (Side & 2)
            while (e > b && std::memchr(setp, sp[e - 1], size_t(setLen)))
                --e;
        return resultBytes(ctx, sp + b, e - b);
    }
    // Runs without guarded, since textOf reads the arguments without parsing them and so raises no
    // format error.
    const auto s = textOf(argv[0]);
    const auto set = argc >= 2 ? textOf(argv[1]) : std::optional<QString>(QStringLiteral(" "));
    if (!s || !set)
        return sqlite3_result_null(ctx);
    int b = 0, e = int(s->size());
    if (Side & 1)
        while (b < e && set->contains(s->at(b)))
            ++b;
    if (Side & 2)
        while (e > b && set->contains(s->at(e - 1)))
            --e;
    resultText(ctx, s->mid(b, e - b));
}

template <bool Upper>
void caseText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Works on QString so that letters outside ASCII change case as well, which SQLite's own upper
    // and lower do not do by default.
    const auto s = textOf(argv[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    resultText(ctx, Upper ? s->toUpper() : s->toLower());
}

void replaceText(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const auto s = textOf(argv[0]);
    if (!s)
        return sqlite3_result_null(ctx);
    // NULL is treated differently in each place: a NULL text gives NULL, a NULL search text
    // returns the input unchanged, and a NULL or missing replacement deletes the matches. So
    // replace('A-B-C', '-') gives "ABC".
    const auto from = textOf(argv[1]);
    if (!from)
        return resultText(ctx, *s);
    const QString to = argc >= 3 ? textOf(argv[2]).value_or(QString()) : QString();
    QString r = *s;
    resultText(ctx, r.replace(*from, to));
}

// TRANSLATE(s, from, to): each character of `from` in s becomes the one at its place in `to`, or
// is dropped when `to` is shorter; NULL when any argument is NULL (Oracle's '' is NULL).
void translateText(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto s = textOf(argv[0]);
    const auto from = textOf(argv[1]);
    const auto to = textOf(argv[2]);
    if (!s || !from || !to || s->isEmpty() || from->isEmpty() || to->isEmpty())
        return sqlite3_result_null(ctx);
    QString r;
    r.reserve(s->size());
    for (const QChar c : *s) {
        // The first place in from decides, so a repeated character there has no further effect.
        // With 'A1B2', '12' and 'x', the 1 becomes x and the 2 has no partner and is dropped,
        // giving "AxB".
        const qsizetype at = from->indexOf(c);
        if (at < 0)
            r += c;
        else if (at < to->size())
            r += to->at(at);
    }
    resultText(ctx, r);
}

// ---- arithmetic -----------------------------------------------------------------------------

void divide(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const auto a = numberOf(argv[0]);
        const auto b = numberOf(argv[1]);
        // NULL is tested before zero, so NULL divided by 0 is NULL and not an error. Both operands
        // are doubles, so 7 / 2 is 3.5, where SQLite's own integer division would give 3.
        if (!a || !b)
            return sqlite3_result_null(ctx);
        if (*b == 0)
            throw FormatError{QStringLiteral("ORA-01476: divisor is equal to zero")};
        resultNumber(ctx, *a / *b);
    });
}

void mod(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const auto a = numberOf(argv[0]);
        const auto b = numberOf(argv[1]);
        if (!a || !b)
            return sqlite3_result_null(ctx);
        // The quotient is cut towards zero, so the result takes the sign of the dividend: for -7
        // and 3 it is -7 - 3 * -2 = -1. A divisor of 0 returns the dividend instead of failing.
        resultNumber(ctx, *b == 0 ? *a : *a - *b * std::trunc(*a / *b));
    });
}

template <int Kind>   // 0 floor, 1 ceil, 2 sign
void unaryNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const auto a = numberOf(argv[0]);
        if (!a)
            return sqlite3_result_null(ctx);
        // Sign is the difference of two comparisons, giving 1, 0 or -1. Floor and ceiling go
        // opposite ways for negatives: -1.5 gives -2 and -1.
        resultNumber(ctx, Kind == 0 ? std::floor(*a) : Kind == 1 ? std::ceil(*a) : (*a > 0) - (*a < 0));
    });
}

void addMonths(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const auto d = dateOf(argv[0]);
        const auto n = numberOf(argv[1]);
        if (!d || !n)
            return sqlite3_result_null(ctx);
        // A fractional month count is cut towards zero, so 1.9 adds one month and -1.9 takes one
        // away.
        sqlite3_result_double(ctx, fmt::addMonths(*d, int(std::trunc(*n))));
    });
}

void lastDay(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const auto d = dateOf(argv[0]);
        if (!d)
            return sqlite3_result_null(ctx);
        // Accepts a stored day number or text in the default format, as the other date functions
        // do through dateOf.
        sqlite3_result_double(ctx, fmt::lastDay(*d));
    });
}

using Fn = void (*)(sqlite3_context *, int, sqlite3_value **);

// The argument limits are part of each function's contract: the functions index argv up to minArgs
// without looking at argc, and test argc only for the optional ones.
struct Def {
    const char *name;
    int minArgs, maxArgs;
    Fn fn;
};

// The SQL names must match those in the translated text. The ora_ prefix keeps them apart from
// SQLite's own substr, length, upper and replace, whose rules for NULL and empty text differ.
const Def kFunctions[] = {
    {"ora_to_char", 1, 2, toCharAny},
    {"ora_to_char_num", 1, 2, toCharNum},
    {"ora_to_char_date", 1, 2, toCharDate},
    {"ora_to_date", 1, 2, toDate},
    {"ora_to_number", 1, 1, toNumber},
    {"ora_coerce", 2, 2, coerce},
    {"ora_trunc_date", 1, 2, truncDate},
    {"ora_trunc", 1, 2, roundOrTrunc<false>},
    {"ora_round", 1, 2, roundOrTrunc<true>},
    {"ora_text", 1, 1, text},
    {"ora_lpad", 2, 3, padText<true>},
    {"ora_rpad", 2, 3, padText<false>},
    {"ora_substr", 2, 3, substr},
    {"ora_instr", 2, 4, instr},
    {"ora_length", 1, 1, length},
    {"ora_ltrim", 1, 2, trimText<1>},
    {"ora_rtrim", 1, 2, trimText<2>},
    {"ora_trim", 1, 1, trimText<3>},
    {"ora_upper", 1, 1, caseText<true>},
    {"ora_lower", 1, 1, caseText<false>},
    {"ora_replace", 2, 3, replaceText},
    {"ora_translate", 3, 3, translateText},
    {"ora_div", 2, 2, divide},
    {"ora_mod", 2, 2, mod},
    {"ora_floor", 1, 1, unaryNumber<0>},
    {"ora_ceil", 1, 1, unaryNumber<1>},
    {"ora_sign", 1, 1, unaryNumber<2>},
    {"ora_add_months", 2, 2, addMonths},
    {"ora_last_day", 1, 1, lastDay},
};

} // namespace

void registerOracleFunctions(sqlite3 *db)
{
    // Deterministic lets SQLite reuse a result for equal arguments, so a function that reads the
    // clock or the session must not be registered with these flags. Innocuous allows the functions
    // in views and triggers even when SQLite does not trust the schema.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    // SQLite selects a function by name and argument count, so each allowed count is registered
    // separately; ora_instr gets three entries, for 2, 3 and 4 arguments. A call with any other
    // count fails when the statement is prepared.
    for (const Def &d : kFunctions)
        for (int n = d.minArgs; n <= d.maxArgs; ++n)
            sqlite3_create_function_v2(db, d.name, n, flags, nullptr, d.fn, nullptr, nullptr, nullptr);
    // Registered outside the table because -1 accepts any number of arguments, which a range of
    // counts cannot express.
    sqlite3_create_function_v2(db, "ora_concat", -1, flags, nullptr, concat, nullptr, nullptr, nullptr);
    registerSumFunctions(db);
    // Oracle's LIKE tells upper from lower case.
    sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr);
}

} // namespace hostdb::bridge
