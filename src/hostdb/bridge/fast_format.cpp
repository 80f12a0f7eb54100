/*
 * Converts dates and integers to text, and text to dates, by working directly on caller-supplied
 * character buffers. The date formatter splits the day number into calendar fields, then walks the
 * format, matching elements against a fixed table and copying punctuation. The integer formatter
 * computes blanks, sign, zeros and digits from the format's length and its first 0. Inputs a
 * routine does not cover make it return false, possibly after part of the output was written, so
 * the buffer and length count only after true.
 */
#include "hostdb/bridge/fast_format.h"

#include "db/calendar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace hostdb::bridge::fast {

namespace {

// The general parser's element list, longest first; the same first match decides here.
// kind: 0 not handled here, else the element written.
enum Kind { K_NONE, K_YYYY, K_YY, K_MM, K_DD, K_HH24, K_MI, K_SS };
// An entry of kind K_NONE is recognised only to be refused. Without DDD in the table, for example,
// that format would be read as DD followed by D.
struct Code {
    const char *text;
    int len;
    Kind kind;
};
const Code kCodes[] = {{"SSSSS", 5, K_NONE}, {"MONTH", 5, K_NONE}, {"YYYY", 4, K_YYYY}, {"RRRR", 4, K_NONE},
                       {"HH24", 4, K_HH24},  {"HH12", 4, K_NONE},  {"A.M.", 4, K_NONE}, {"P.M.", 4, K_NONE},
                       {"YYY", 3, K_NONE},   {"MON", 3, K_NONE},   {"DAY", 3, K_NONE},  {"DDD", 3, K_NONE},
                       {"YY", 2, K_YY},      {"RR", 2, K_NONE},    {"MM", 2, K_MM},     {"DD", 2, K_DD},
                       {"DY", 2, K_NONE},    {"HH", 2, K_NONE},    {"MI", 2, K_MI},     {"SS", 2, K_SS},
                       {"AM", 2, K_NONE},    {"PM", 2, K_NONE},    {"FM", 2, K_NONE},   {"FX", 2, K_NONE},
                       {"Y", 1, K_NONE},     {"D", 1, K_NONE},     {"J", 1, K_NONE},    {"Q", 1, K_NONE}};

// Writes v with at least `width` digits and moves the caller's pointer past them: 7 at width 2
// gives 07. A longer number is not cut. Digits come out of the division in reverse, so they are
// collected in tmp first.
void put(char *&o, unsigned v, int width)
{
    char tmp[12];
    int n = 0;
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    for (int k = n; k < width; ++k)
        *o++ = '0';
    while (n)
        *o++ = tmp[--n];
}

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlnumAscii(char c) { return isUpper(c) || isDigit(c) || (c >= 'a' && c <= 'z'); }

} // namespace

bool toCharDate(double days, const char *format, int formatLen, char *out, int &outLen)
{
    // NaN, infinity and huge values are refused before the calendar conversion. With years held to
    // 1 to 9999 below, no element writes more characters than it occupies in the format, so 32
    // format bytes always fit into kMaxDateText.
    if (formatLen <= 0 || formatLen > 32 || !std::isfinite(days) || std::fabs(days) > 4e6)
        return false;
    const std::optional<db::CivilTime> civil = db::civilFromDays(days, db::kSecondsPerDay);
    if (!civil || civil->year < 1 || civil->year > 9999)
        return false;
    const long long year = civil->year;
    const unsigned month = unsigned(civil->month), day = unsigned(civil->day);
    const long long secs = civil->unitsOfDay;
    // Example: 49530 seconds give hour 13, minute 825 % 60 = 45 and second 30.
    const unsigned hour = unsigned(secs / 3600), minute = unsigned(secs / 60 % 60), second = unsigned(secs % 60);

    char *o = out;
    int i = 0;
    while (i < formatLen) {
        const char c = format[i];
        // Non-ASCII bytes, quoted text, digits and lower-case letters are left to the general
        // path. The cast matters where char is signed, as bytes from 0x80 up would then be
        // negative.
        if (static_cast<unsigned char>(c) >= 0x80 || c == '"' || isDigit(c) || (c >= 'a' && c <= 'z'))
            return false;
        if (!isUpper(c)) {
            *o++ = c;
            ++i;
            continue;
        }
        const Code *code = nullptr;
        for (const Code &k : kCodes) {
            // The length test comes before memcmp, so nothing past formatLen is read. In DDMMYY
            // the entry DDD fails against DDM, then DD matches and the walk moves on by two.
            if (k.text[0] == c && i + k.len <= formatLen && std::memcmp(format + i, k.text, size_t(k.len)) == 0) {
                code = &k;
                break;
            }
        }
        if (!code)
            return false;
        const int len = code->len;
        switch (code->kind) {
        case K_YYYY: put(o, unsigned(year), 4); break;
        case K_YY: put(o, unsigned(year % 100), 2); break;
        case K_MM: put(o, month, 2); break;
        case K_DD: put(o, day, 2); break;
        case K_HH24: put(o, hour, 2); break;
        case K_MI: put(o, minute, 2); break;
        case K_SS: put(o, second, 2); break;
        case K_NONE: return false;
        }
        i += len;
    }
    outLen = int(o - out);
    return outLen > 0;
}

bool toCharInteger(long long v, const char *format, int formatLen, char *out, int &outLen)
{
    if (formatLen > 2 && format[0] == 'F' && format[1] == 'M') {
        // Fill mode: the same text without the blanks around it. FM once only (the general path
        // refuses 'FMFM9').
        if (format[2] == 'F' || !toCharInteger(v, format + 2, formatLen - 2, out, outLen))
            return false;
        // The padded text is already in `out`, so the buffer must have room for it even though the
        // result is shorter: 42 with FM9999 is first written as three blanks and 42, then trimmed.
        // Source and target overlap, hence memmove.
        int b = 0, e = outLen;
        while (b < e && out[b] == ' ')
            ++b;
        while (e > b && out[e - 1] == ' ')
            --e;
        std::memmove(out, out + b, size_t(e - b));
        outLen = e - b;
        return outLen > 0;
    }
    // At most 18 digits on both sides, which keeps the digit buffer and the arithmetic well inside
    // their limits.
    if (formatLen <= 0 || formatLen > 18 || v <= -1000000000000000000LL || v >= 1000000000000000000LL)
        return false;
    int firstZero = -1;
    for (int k = 0; k < formatLen; ++k) {
        if (format[k] == '0') {
            if (firstZero < 0)
                firstZero = k;
        } else if (format[k] != '9') {
            return false;
        }
    }
    const bool negative = v < 0;
    unsigned long long a = negative ? 0ULL - (unsigned long long)v : (unsigned long long)v;
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + a % 10);
        a /= 10;
    } while (a);
    const int width = formatLen + 1;
    // The sign position is filled too: 1234 with 999 gives four # characters.
    if (n > formatLen) {
        for (int k = 0; k < width; ++k)
            out[k] = '#';
        outLen = width;
        return true;
    }
    // From the first 0 of the format on, each position shows a digit. For -42 with 90999,
    // firstZero is 1 and shown is max(2, 4) = 4, which gives one blank, the minus sign, two zeros
    // and 42: six characters, the same width as any other result for this format.
    const int shown = firstZero >= 0 ? std::max(n, formatLen - firstZero) : n;
    char *o = out;
    for (int k = 0; k < formatLen - shown; ++k)
        *o++ = ' ';
    *o++ = negative ? '-' : ' ';
    for (int k = n; k < shown; ++k)
        *o++ = '0';
    while (n)
        *o++ = digits[--n];
    outLen = int(o - out);
    return true;
}

bool toDateDefault(const char *t, int len, double &days)
{
    if (len != 10)
        return false;
    for (int k : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!isDigit(t[k]))
            return false;
    // The separators may be any ASCII character except letters, digits and NUL, and they need not
    // be equal: 01/02-2020 is accepted.
    for (int k : {2, 5})
        if (static_cast<unsigned char>(t[k]) >= 0x80 || isAlnumAscii(t[k]) || t[k] == '\0')
            return false;
    const unsigned d = unsigned((t[0] - '0') * 10 + (t[1] - '0'));
    const unsigned m = unsigned((t[3] - '0') * 10 + (t[4] - '0'));
    const long long y = (t[6] - '0') * 1000 + (t[7] - '0') * 100 + (t[8] - '0') * 10 + (t[9] - '0');
    if (y == 0 || m < 1 || m > 12 || d < 1)
        return false;
    static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The leap test adds one day to February as a bool: 29/02/2000 passes because 2000 is
    // divisible by 400, while 29/02/1900 fails. `days` is assigned only after all checks, so a
    // refused text leaves it unchanged.
    if (d > kDays[m - 1] + (m == 2 && leap))
        return false;
    days = db::daysFromCivil(QDate(int(y), int(m), int(d)));
    return true;
}

} // namespace hostdb::bridge::fast
