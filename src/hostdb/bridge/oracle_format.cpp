/*
 * Converts between doubles and Oracle-style text: numbers and dates are written through format
 * models, read back, rounded, truncated and moved by months. Number formatting and rounding go
 * through Decimal, which holds a value as decimal digits, so that rounding acts on the digits a
 * reader sees and not on binary fractions. Dates are a double counting days; split breaks one into
 * calendar fields and join builds it again. Format models are parsed once and kept in per-thread
 * caches. Failures detected here are thrown as FormatError with an ORA message.
 */
#include "hostdb/bridge/oracle_format.h"

#include "db/calendar.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace hostdb::bridge::fmt {

namespace {

// Being noreturn, it lets a function that returns a value, such as truncDate, end in a call to it
// without a return statement.
[[noreturn]] void fail(const char *msg)
{
    throw FormatError{QString::fromUtf8(msg)};
}

// A decimal value: 0.d1d2d3... * 10^exp, at most 15 significant digits (what a double holds
// reliably), so 0.1 + 0.2 prints as .3 like Oracle's NUMBER.
struct Decimal {
    bool negative = false;
    std::string digits;   // no leading or trailing zeros; empty = zero
    // Place of the point, counted from the left end of digits: 12.5 is 125 with exp 2, 0.05 is 5
    // with exp -1.
    int exp = 0;

    // NaN and infinity have no digits to hold and raise ORA-01426. Zero is returned as the default
    // object with empty digits.
    static Decimal of(double v)
    {
        Decimal d;
        if (!std::isfinite(v))
            fail("ORA-01426: numeric overflow");
        if (v == 0)
            return d;
        d.negative = v < 0;
        const double a = std::fabs(v);
        // Integers a double holds exactly (up to 2^53) keep every digit, as Oracle prints them.
        if (a <= 9007199254740992.0 && a == std::floor(a)) {
            d.digits = std::to_string(static_cast<long long>(a));
            // 1200 starts as digits 1200 with exp 4. trim leaves 12, and exp stays 4, since
            // dropping trailing zeros does not move the point.
            d.exp = int(d.digits.size());
            d.trim();
            return d;
        }
        char buf[64];
        // One digit before the point and 14 after it make 15. 0.1 + 0.2 is written as
        // 3.00000000000000e-01, which trims to the single digit 3.
        std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
        std::string s(buf);
        const auto e = s.find('e');
        d.digits = s.substr(0, 1) + s.substr(2, e - 2);
        // The text has one digit before the point while Decimal has none, hence the + 1: e-01
        // becomes exp 0, which reads as 0.3.
        d.exp = std::atoi(s.c_str() + e + 1) + 1;
        d.trim();
        return d;
    }
    // Restores the rules for digits after a change. Each leading zero removed lowers exp by one,
    // as the point is counted from the left end. A value that has become zero also loses its sign,
    // so no minus zero is printed.
    void trim()
    {
        while (!digits.empty() && digits.back() == '0')
            digits.pop_back();
        size_t lead = 0;
        while (lead < digits.size() && digits[lead] == '0')
            ++lead;
        if (lead) {
            digits.erase(0, lead);
            exp -= int(lead);
        }
        if (digits.empty()) {
            exp = 0;
            negative = false;
        }
    }
    // Keeps `places` digits after the point, halves away from zero (truncates when !round).
    void roundTo(int places, bool round = true)
    {
        // Number of leading digits that survive. 12.345 to two places has exp 2, so keep is 4: the
        // fifth digit, 5, rounds 1234 up to 1235. Negative places cut left of the point: 1234 at
        // -2 keeps two digits and gives 1200.
        const int keep = exp + places;
        if (keep >= int(digits.size()))
            return;
        // Here the value is less than a tenth of the last place kept, so it becomes zero in either
        // mode: 0.04 to 0 places has keep -1.
        if (keep < 0) {
            digits.clear();
            trim();
            return;
        }
        const bool up = round && digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (up) {
            // Carries through nines. 9.99 to one place is cut to 99, both digits turn to 0, and
            // the 1 put in front raises exp from 1 to 2, giving 10. With keep 0 the loop is
            // skipped and the 1 stands alone: 0.5 rounds to 1.
            int i = keep - 1;
            while (i >= 0 && digits[size_t(i)] == '9') {
                digits[size_t(i)] = '0';
                --i;
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++exp;
            } else {
                ++digits[size_t(i)];
            }
        }
        trim();
    }
    // Empty for values below 1, which is why numberToText prints .3 without a zero. Zeros that
    // trim took off are put back: 12 with exp 4 gives 1200.
    std::string intPart() const
    {
        if (exp <= 0)
            return {};
        std::string r = digits.substr(0, size_t(std::min<int>(exp, int(digits.size()))));
        r.append(size_t(std::max(0, exp - int(digits.size()))), '0');
        return r;
    }
    // A negative exp stands for zeros right after the point: digit 5 with exp -1 gives 05, the
    // fraction of 0.05.
    std::string fracPart() const
    {
        if (exp >= 0)
            return exp < int(digits.size()) ? digits.substr(size_t(exp)) : std::string();
        return std::string(size_t(-exp), '0') + digits;
    }
    // Goes back through text so that strtod picks the double nearest to the decimal value;
    // multiplying by powers of ten could add errors of its own.
    double value() const
    {
        if (digits.empty())
            return 0;
        std::string s = "0." + digits + "e" + std::to_string(exp);
        const double v = std::strtod(s.c_str(), nullptr);
        return negative ? -v : v;
    }
};

const char *const kMonths[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE", "JULY",
                               "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char *const kDays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

struct Parts {
    int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    // The same day as year, month and day, kept for the weekday, day of year, month length and
    // Julian day.
    QDate date;
};

Parts split(double days)
{
    // The finite test is needed beside the range test because a NaN compares false with any limit
    // and would pass it.
    if (!std::isfinite(days) || std::fabs(days) > 4e6)
        fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    const std::optional<db::CivilTime> c = db::civilFromDays(days, db::kSecondsPerDay);
    if (!c)
        fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    const qint64 secs = c->unitsOfDay;
    Parts p;
    p.date = c->date();
    p.year = c->year;
    p.month = c->month;
    p.day = c->day;
    // Second 45296 of the day gives 12 hours, 45296 / 60 % 60 = 34 minutes and 56 seconds.
    p.hour = int(secs / 3600);
    p.minute = int(secs / 60 % 60);
    p.second = int(secs % 60);
    return p;
}

// Counterpart of split: callers change the calendar fields and come back to a day count here, in
// whole seconds.
double join(const QDate &d, int h, int mi, int s)
{
    return db::daysFromCivil(d, h * 3600 + mi * 60 + s, db::kSecondsPerDay);
}

// Element ids: positions in dateCodes().
enum DateId {
    // The parser stores the index of the matching code as the id, so a code added or moved in
    // dateCodes() needs the same change here.
    K_SSSSS = 0, K_MONTH = 1, K_YYYY = 2, K_RRRR = 3, K_HH24 = 4, K_HH12 = 5, K_AM_DOT = 6, K_PM_DOT = 7, K_YYY = 8, K_MON = 9, K_DAY = 10, K_DDD = 11, K_YY = 12, K_RR = 13, K_MM = 14, K_DD = 15, K_DY = 16, K_HH = 17, K_MI = 18, K_SS = 19, K_AM = 20, K_PM = 21, K_FM = 22, K_FX = 23, K_Y = 24, K_D = 25, K_J = 26, K_Q = 27
};

// One element of a date format model.
struct DateElem {
    QString code;      // upper-case element ("DD", "MONTH", ...) or empty for literal text
    QString literal;
    QString written;   // as written, for the capitalisation of names
    int id = -1;       // DateId, -1 for literal text
};

// The parser takes the first code that fits, so MONTH has to stand before MON, and DDD before DD
// and D.
const QStringList &dateCodes()
{
    // Longest first, so that prefixes do not win.
    static const QStringList codes = {
        QStringLiteral("SSSSS"), QStringLiteral("MONTH"), QStringLiteral("YYYY"), QStringLiteral("RRRR"),
        QStringLiteral("HH24"),  QStringLiteral("HH12"),  QStringLiteral("A.M."), QStringLiteral("P.M."),
        QStringLiteral("YYY"),   QStringLiteral("MON"),   QStringLiteral("DAY"),  QStringLiteral("DDD"),
        QStringLiteral("YY"),    QStringLiteral("RR"),    QStringLiteral("MM"),   QStringLiteral("DD"),
        QStringLiteral("DY"),    QStringLiteral("HH"),    QStringLiteral("MI"),   QStringLiteral("SS"),
        QStringLiteral("AM"),    QStringLiteral("PM"),    QStringLiteral("FM"),   QStringLiteral("FX"),
        QStringLiteral("Y"),     QStringLiteral("D"),     QStringLiteral("J"),    QStringLiteral("Q")};
    return codes;
}

// Splits a model into elements and literals. Quoted text is one literal and each other punctuation
// mark or blank is a literal of its own; a letter or digit outside quotes must begin a known code,
// or ORA-01821 is raised.
std::vector<DateElem> parseDateFormatUncached(const QString &format)
{
    std::vector<DateElem> out;
    int i = 0;
    const int n = int(format.size());
    while (i < n) {
        const QChar c = format[i];
        if (c == u'"') {
            const int end = format.indexOf(u'"', i + 1);
            if (end < 0)
                fail("ORA-01821: date format not recognized");
            out.push_back({QString(), format.mid(i + 1, end - i - 1), QString()});
            i = end + 1;
            continue;
        }
        if (!c.isLetterOrNumber()) {
            out.push_back({QString(), QString(c), QString()});
            ++i;
            continue;
        }
        bool found = false;
        for (int id = 0; id < int(dateCodes().size()); ++id) {
            const QString &code = dateCodes()[id];
            if (format.mid(i, code.size()).compare(code, Qt::CaseInsensitive) == 0) {
                // The code is stored in upper case for lookup, while the third field keeps the
                // spelling of the model for caseLike.
                out.push_back({code, QString(), format.mid(i, code.size()), id});
                i += int(code.size());
                found = true;
                break;
            }
        }
        if (!found)
            fail("ORA-01821: date format not recognized");
    }
    return out;
}

// Format models repeat row after row: parse each once per thread.
const std::vector<DateElem> &parseDateFormat(const QString &format)
{
    // The returned reference points into this table and holds only until the next call on the same
    // thread with a new format, as that call may clear the table or move its entries. Callers
    // finish with it before parsing another format.
    thread_local QHash<QString, std::vector<DateElem>> cache;
    auto it = cache.constFind(format);
    if (it != cache.constEnd())
        return *it;
    // Parsing comes first, so a model that fails leaves the cache as it was and is parsed again
    // next time.
    std::vector<DateElem> parsed = parseDateFormatUncached(format);
    if (cache.size() > 256)
        cache.clear();
    return *cache.insert(format, std::move(parsed));
}

// Copies the capitals of the model onto a name: Mon gives Mar, mon gives mar, and MON gives MAR.
// Only the first two characters of the spelling count.
QString caseLike(const QString &upperName, const QString &written)
{
    if (written.size() >= 2 && written[0].isUpper() && written[1].isLower())
        return upperName.left(1) + upperName.mid(1).toLower();
    if (!written.isEmpty() && written[0].isLower())
        return upperName.toLower();
    return upperName;
}

// The width is a minimum, so longer numbers are not cut. In FM mode the leading zeros are left
// out: 5 gives 05 or, with fm, 5.
QString pad(int v, int width, bool fm)
{
    QString s = QString::number(v);
    if (!fm && s.size() < width)
        s.prepend(QString(width - s.size(), u'0'));
    return s;
}

} // namespace

// Writes a number without a format model: 0.5 becomes .5 and -1200 becomes -1200, never in
// exponent form.
QString numberToText(double v)
{
    Decimal d = Decimal::of(v);
    if (d.digits.empty())
        return QStringLiteral("0");
    std::string s = d.negative ? "-" : "";
    s += d.intPart();
    const std::string frac = d.fracPart();
    if (!frac.empty())
        s += "." + frac;
    return QString::fromStdString(s);
}

namespace {

// A number format model, parsed once per thread.
struct NumberFormat {
    bool fm = false, signLead = false, signTrail = false, minusTrail = false, dollar = false;
    // Index of the decimal point in f, or -1 when the model has none. f is the model after FM,
    // sign marks and $ have been taken off.
    int point = -1;
    QString f, intFmt, fracFmt;
    // Counts the 9 and 0 places before the point, without group separators; a longer integer part
    // overflows the format.
    int intSlots = 0;
};

// The marks are peeled off in a fixed order, FM, then sign, then $, so FMS$999 is accepted. What
// remains may hold only digit places, group separators and one decimal point; a $ or S still in
// there raises ORA-01481.
NumberFormat parseNumberFormat(const QString &formatIn)
{
    NumberFormat nf;
    QString f = formatIn.toUpper();
    if (f.startsWith(QLatin1String("FM"))) {
        nf.fm = true;
        f = f.mid(2);
    }
    if (f.startsWith(u'S')) {
        nf.signLead = true;
        f = f.mid(1);
    } else if (f.endsWith(QLatin1String("MI"))) {
        nf.minusTrail = true;
        f.chop(2);
    } else if (f.endsWith(u'S')) {
        nf.signTrail = true;
        f.chop(1);
    }
    if (f.startsWith(u'$')) {
        nf.dollar = true;
        f = f.mid(1);
    }
    if (f.isEmpty())
        fail("ORA-01481: invalid number format model");
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        // D means the same as the point and G the same as the comma; the output uses . and , for
        // both spellings.
        if (c == u'.' || c == u'D') {
            if (nf.point >= 0)
                fail("ORA-01481: invalid number format model");
            nf.point = i;
        } else if (c != u'9' && c != u'0' && c != u',' && c != u'G') {
            fail("ORA-01481: invalid number format model");
        }
    }
    nf.intFmt = nf.point >= 0 ? f.left(nf.point) : f;
    nf.fracFmt = nf.point >= 0 ? f.mid(nf.point + 1) : QString();
    if (nf.fracFmt.contains(u',') || nf.fracFmt.contains(u'G'))
        fail("ORA-01481: invalid number format model");
    for (QChar c : nf.intFmt)
        if (c == u'9' || c == u'0')
            ++nf.intSlots;
    nf.f = f;
    return nf;
}

// Works like parseDateFormat, with the same limit on how long the returned reference holds.
const NumberFormat &numberFormat(const QString &format)
{
    thread_local QHash<QString, NumberFormat> cache;
    auto it = cache.constFind(format);
    if (it != cache.constEnd())
        return *it;
    NumberFormat parsed = parseNumberFormat(format);
    if (cache.size() > 256)
        cache.clear();
    return *cache.insert(format, std::move(parsed));
}

} // namespace

// Lays the digits out in the places of the model. 1234.5 with 9,999.00 has integer digits 1234 and
// fraction 5 filled up to 50, giving 1,234.50 with one blank in front where a minus would stand.
QString toCharNumber(double v, const QString &formatIn)
{
    const NumberFormat &nf = numberFormat(formatIn);
    const bool fm = nf.fm, signLead = nf.signLead, signTrail = nf.signTrail, minusTrail = nf.minusTrail,
               dollar = nf.dollar;
    const int point = nf.point;
    const QString &f = nf.f;
    const QString &intFmt = nf.intFmt;
    const QString &fracFmt = nf.fracFmt;
    const int intSlots = nf.intSlots;
    const int fracSlots = int(fracFmt.size());

    Decimal d = Decimal::of(v);
    // Rounding comes before the overflow test, since it can add a digit: 999.6 with 999 becomes
    // 1000 and prints as ####.
    d.roundTo(fracSlots);
    const std::string intDigits = d.intPart();
    std::string fracDigits = d.fracPart();
    fracDigits.resize(size_t(fracSlots), '0');
    // One place per character of the stripped model, one for the sign and one for the dollar mark.
    const int width = int(f.size()) + 1 + (dollar ? 1 : 0);

    if (int(intDigits.size()) > intSlots)
        return QString(width, u'#');

    // Integer part, right to left.
    const int zeroStart = int(intFmt.indexOf(u'0'));
    QString intOut;
    int next = int(intDigits.size()) - 1;
    bool zeroInt = intDigits.empty();
    for (int i = int(intFmt.size()) - 1; i >= 0; --i) {
        const QChar c = intFmt[i];
        // From the leftmost 0 of the model onwards, places without a digit print 0 and not a
        // blank: 5 with 9099 gives 005 after the blanks.
        const bool forced = zeroStart >= 0 && i >= zeroStart;
        if (c == u'9' || c == u'0') {
            if (next >= 0)
                intOut.prepend(QChar(intDigits[size_t(next--)]));
            else if (forced)
                intOut.prepend(u'0');
            else
                intOut.prepend(u' ');
        } else {   // group separator
            // A separator shows only if a digit or a forced zero will stand to its left; otherwise
            // 12 with 9,999 would print a stray comma.
            const bool moreLeft = next >= 0 || (zeroStart >= 0 && zeroStart < i);
            intOut.prepend(moreLeft ? u',' : u' ');
        }
    }
    // A zero integer part prints one 0 when nothing else would show a digit.
    if (zeroInt && fracSlots == 0 && !intOut.contains(u'0') && !intOut.isEmpty())
        intOut[intOut.size() - 1] = u'0';

    // With decimal places in the model an empty integer part stays blank, so 0.5 with 9.99 prints
    // as .50 after two blanks.
    QString body = intOut;
    if (point >= 0) {
        QString frac = QString::fromStdString(fracDigits);
        if (fm) {
            int keep = int(frac.size());
            // FM drops trailing zeros under a 9 but keeps those under a 0: 1.5 gives 1.5 with
            // FM9.99 and 1.500 with FM9.990. The point itself stays, so 1 with FM9.99 gives 1.
            // with nothing after it.
            while (keep > 0 && frac[keep - 1] == u'0' && fracFmt[keep - 1] == u'9')
                --keep;
            frac.truncate(keep);
        }
        body += u'.' + frac;
    }
    // The sign is read after rounding, so -0.4 with the model 9 prints 0 without a minus.
    const bool neg = d.negative && !d.digits.empty();
    int lead = 0;
    // A leading sign and the dollar mark go after the blanks, right against the first digit: -12
    // with 9999 has its minus next to the 1.
    while (lead < body.size() && body[lead] == u' ')
        ++lead;
    QString money = dollar ? QStringLiteral("$") : QString();
    QString out;
    if (signLead)
        out = body.left(lead) + (neg ? u'-' : u'+') + money + body.mid(lead);
    else if (signTrail)
        out = body.left(lead) + money + body.mid(lead) + (neg ? u'-' : u'+');
    else if (minusTrail)
        out = body.left(lead) + money + body.mid(lead) + (neg ? u'-' : u' ');
    else
        out = body.left(lead) + (neg ? u'-' : u' ') + money + body.mid(lead);
    // Removes the blanks of unused places and the blank that stands for a plus.
    if (fm)
        out = out.trimmed();
    return out;
}

QString toCharDate(double days, const QString &format)
{
    const Parts p = split(days);
    const auto &elems = parseDateFormat(format);
    QString out;
    bool fm = false;
    for (const DateElem &e : elems) {
        if (e.code.isEmpty()) {
            out += e.literal;
            continue;
        }
        const int c = e.id;
        if (c == K_FM) {
            // FM is a switch: the first one turns padding off for the elements after it and a
            // second one turns it on again. FX has no effect on output.
            fm = !fm;
        } else if (c == K_FX) {
        } else if (c == K_YYYY || c == K_RRRR) {
            out += pad(p.year, 4, fm);
        } else if (c == K_YYY) {
            out += pad(p.year % 1000, 3, fm);
        } else if (c == K_YY || c == K_RR) {
            out += pad(p.year % 100, 2, fm);
        } else if (c == K_Y) {
            out += QString::number(p.year % 10);
        } else if (c == K_MM) {
            out += pad(p.month, 2, fm);
        } else if (c == K_MON) {
            out += caseLike(QString::fromLatin1(kMonths[p.month - 1]).left(3), e.written);
        } else if (c == K_MONTH) {
            QString name = QString::fromLatin1(kMonths[p.month - 1]);
            // Names are filled up to nine characters, the length of SEPTEMBER and WEDNESDAY, so
            // that columns line up.
            if (!fm)
                name = name.leftJustified(9, u' ');
            out += caseLike(name, e.written);
        } else if (c == K_DD) {
            out += pad(p.day, 2, fm);
        } else if (c == K_DDD) {
            out += pad(p.date.dayOfYear(), 3, fm);
        } else if (c == K_D) {
            // QDate numbers Monday 1 to Sunday 7; the remainder makes Sunday 0, which also indexes
            // kDays, and the + 1 makes Sunday day 1.
            out += QString::number(p.date.dayOfWeek() % 7 + 1);
        } else if (c == K_DY) {
            out += caseLike(QString::fromLatin1(kDays[p.date.dayOfWeek() % 7]).left(3), e.written);
        } else if (c == K_DAY) {
            QString name = QString::fromLatin1(kDays[p.date.dayOfWeek() % 7]);
            if (!fm)
                name = name.leftJustified(9, u' ');
            out += caseLike(name, e.written);
        } else if (c == K_HH24) {
            out += pad(p.hour, 2, fm);
        } else if (c == K_HH || c == K_HH12) {
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            const int h = p.hour % 12 == 0 ? 12 : p.hour % 12;
            out += pad(h, 2, fm);
        } else if (c == K_MI) {
            out += pad(p.minute, 2, fm);
        } else if (c == K_SS) {
            out += pad(p.second, 2, fm);
        } else if (c == K_SSSSS) {
            out += pad(p.hour * 3600 + p.minute * 60 + p.second, 5, fm);
        } else if (c == K_AM || c == K_PM) {
            // The hour decides which marker is printed; AM and PM in the model mean the same thing
            // and only mark the place and the capitals.
            out += caseLike(p.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), e.written);
        } else if (c == K_AM_DOT || c == K_PM_DOT) {
            out += caseLike(p.hour < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), e.written);
        } else if (c == K_Q) {
            // August is month 8: 7 / 3 is 2, plus 1 gives the third quarter.
            out += QString::number((p.month - 1) / 3 + 1);
        } else if (c == K_J) {
            out += QString::number(p.date.toJulianDay());
        }
    }
    return out;
}

// Reads text by walking the elements of the model and moving i through the text in step. Fields
// are only collected in the loop; checks that need several of them wait until the end, as the
// model may list them in any order.
double toDate(const QString &text, const QString &formatIn)
{
    const QString format = formatIn.isEmpty() ? defaultDateFormat() : formatIn;
    const auto &elems = parseDateFormat(format);
    const QDate today = QDate::currentDate();
    // Fields the model does not mention keep these values: the first day of the current month at
    // midnight.
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0;
    int pmFlag = -1;   // -1 none, 0 am, 1 pm
    bool hour12 = false;
    int julian = -1;
    int i = 0;
    const int n = int(text.size());
    // Skips blanks, then reads at most maxDigits digits, so 20240315 splits into 2024, 03 and 15
    // under YYYYMMDD. It also returns the number of digits read, which tells 99 from 0099. No
    // digit at all is an error.
    auto readNumber = [&](int maxDigits) {
        while (i < n && text[i] == u' ')
            ++i;
        if (i >= n)
            fail("ORA-01840: input value not long enough for date format");
        int start = i, v = 0;
        while (i < n && i - start < maxDigits && text[i].isDigit())
            v = v * 10 + text[i++].digitValue();
        if (i == start)
            fail("ORA-01858: a non-numeric character was found where a numeric was expected");
        return std::pair<int, int>(v, i - start);
    };
    for (const DateElem &e : elems) {
        // Literals left over after the end of the text are skipped, while an element that needs a
        // value there still fails.
        if (e.code.isEmpty()) {
            // Punctuation matches any punctuation (or blanks); quoted text must match.
            if (i >= n)
                continue;
            // One mark stands for any other, so 2024/03/15 fits YYYY-MM-DD. Letters or digits in
            // that place are refused.
            if (e.literal.size() == 1 && !e.literal[0].isLetterOrNumber()) {
                if (text[i].isLetterOrNumber())
                    fail("ORA-01861: literal does not match format string");
                ++i;
            } else {
                if (text.mid(i, e.literal.size()).compare(e.literal, Qt::CaseInsensitive) != 0)
                    fail("ORA-01861: literal does not match format string");
                i += int(e.literal.size());
            }
            continue;
        }
        const int c = e.id;
        if (c == K_FM || c == K_FX)
            continue;
        if (c == K_YYYY || c == K_RRRR) {
            auto [v, len] = readNumber(4);
            // With at most two digits RRRR picks the century: 49 gives 2049 and 50 gives 1950.
            // YYYY takes the number as it stands.
            year = (c == K_RRRR && len <= 2) ? (v < 50 ? 2000 + v : 1900 + v) : v;
        } else if (c == K_YYY) {
            year = today.year() / 1000 * 1000 + readNumber(3).first;
        } else if (c == K_YY) {
            // The missing leading digits come from the current year, as they do for YYY and Y.
            year = today.year() / 100 * 100 + readNumber(2).first;
        } else if (c == K_RR) {
            auto [v, len] = readNumber(4);
            year = len <= 2 ? (v < 50 ? 2000 + v : 1900 + v) : v;
        } else if (c == K_Y) {
            year = today.year() / 10 * 10 + readNumber(1).first;
        } else if (c == K_MM) {
            month = readNumber(2).first;
            if (month < 1 || month > 12)
                fail("ORA-01843: not a valid month");
        } else if (c == K_MON || c == K_MONTH) {
            while (i < n && text[i] == u' ')
                ++i;
            int found = -1;
            for (int m = 0; m < 12 && found < 0; ++m) {
                const QString full = QString::fromLatin1(kMonths[m]);
                // The full name is tried before its first three letters, whichever element the
                // model has. Otherwise MARCH would match as MAR and leave CH for the next element.
                for (const QString &cand : {full, full.left(3)}) {
                    if (text.mid(i, cand.size()).compare(cand, Qt::CaseInsensitive) == 0) {
                        found = m;
                        i += int(cand.size());
                        break;
                    }
                }
            }
            if (found < 0)
                fail("ORA-01843: not a valid month");
            month = found + 1;
        } else if (c == K_DD) {
            day = readNumber(2).first;
            // Only a first limit. The length of the month is checked after the loop, when month
            // and year are known.
            if (day < 1 || day > 31)
                fail("ORA-01847: day of month must be between 1 and last day of month");
        } else if (c == K_DY || c == K_DAY) {
            // The weekday name is passed over without being compared with the date.
            while (i < n && text[i].isLetter())
                ++i;
        } else if (c == K_D) {
            readNumber(1);
        } else if (c == K_DDD) {
            const int doy = readNumber(3).first;
            const QDate d = QDate(year, 1, 1).addDays(doy - 1);
            month = d.month();
            day = d.day();
        } else if (c == K_HH24) {
            hour = readNumber(2).first;
            if (hour > 23)
                fail("ORA-01850: hour must be between 0 and 23");
        } else if (c == K_HH || c == K_HH12) {
            hour = readNumber(2).first;
            hour12 = true;
            if (hour < 1 || hour > 12)
                fail("ORA-01849: hour must be between 1 and 12");
        } else if (c == K_MI) {
            minute = readNumber(2).first;
            if (minute > 59)
                fail("ORA-01851: minutes must be between 0 and 59");
        } else if (c == K_SS) {
            second = readNumber(2).first;
            if (second > 59)
                fail("ORA-01852: seconds must be between 0 and 59");
        } else if (c == K_SSSSS) {
            const int s = readNumber(5).first;
            // Five digits can reach 99999, so the limit is tested before the value is split into
            // hours, minutes and seconds.
            if (s > 86399)
                fail("ORA-01853: seconds in day must be between 0 and 86399");
            hour = s / 3600;
            minute = s / 60 % 60;
            second = s % 60;
        } else if (c == K_AM || c == K_PM || c == K_AM_DOT || c == K_PM_DOT) {
            while (i < n && text[i] == u' ')
                ++i;
            // The text may use either marker and either spelling, whatever the model says: P.M. is
            // accepted where the model has AM.
            const QString rest = text.mid(i).toUpper();
            if (rest.startsWith(QLatin1String("AM")) || rest.startsWith(QLatin1String("PM"))) {
                pmFlag = rest[0] == u'P';
                i += 2;
            } else if (rest.startsWith(QLatin1String("A.M.")) || rest.startsWith(QLatin1String("P.M."))) {
                pmFlag = rest[0] == u'P';
                i += 4;
            } else {
                fail("ORA-01855: AM/A.M. or PM/P.M. required");
            }
        } else if (c == K_J) {
            julian = readNumber(7).first;
        } else if (c == K_Q) {
            readNumber(1);
        }
    }
    // Trailing blanks are allowed; anything else left in the text is an error.
    while (i < n && text[i].isSpace())
        ++i;
    if (i < n)
        fail("ORA-01830: date format picture ends before converting entire input string");
    // Waits until here because the marker may stand before or after the hour. 12 AM becomes 0 and
    // 12 PM becomes 0 + 12. With HH24 the marker does not change the hour.
    if (hour12 && pmFlag >= 0)
        hour = (hour % 12) + (pmFlag ? 12 : 0);
    // A Julian day replaces whatever year, month and day were read, but the time of day still
    // counts.
    if (julian >= 0)
        return join(QDate::fromJulianDay(julian), hour, minute, second);
    // QDate has no year 0, so this test has to precede the dates built below.
    if (year == 0 || year > 9999)
        fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    if (day > QDate(year, month, 1).daysInMonth())
        fail("ORA-01839: date not valid for month specified");
    return join(QDate(year, month, day), hour, minute, second);
}

bool looksLikeNumber(const QString &textIn)
{
    const QString text = textIn.trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    text.toDouble(&ok);
    return ok && !text.contains(u'x', Qt::CaseInsensitive) && !text.contains(QLatin1String("inf"), Qt::CaseInsensitive)
        && !text.contains(QLatin1String("nan"), Qt::CaseInsensitive);
}

double toNumber(const QString &text)
{
    if (!looksLikeNumber(text))
        fail("ORA-01722: invalid number");
    return text.trimmed().toDouble();
}

// Working on decimal digits makes 2.675 round to 2.68 at two places, although the double lies
// slightly below 2.675. Negative places round to tens, hundreds and so on.
double roundNumber(double v, int places)
{
    Decimal d = Decimal::of(v);
    d.roundTo(places);
    return d.value();
}

// Cuts toward zero for both signs: -1.79 to one place gives -1.7.
double truncNumber(double v, int places)
{
    Decimal d = Decimal::of(v);
    d.roundTo(places, false);
    return d.value();
}

// The unit is compared as a whole word and does not go through parseDateFormat, so combined models
// are refused with ORA-01899. An empty unit means the day.
double truncDate(double days, const QString &formatIn)
{
    const Parts p = split(days);
    const QString f = formatIn.toUpper();
    if (f.isEmpty() || f == u"DD" || f == u"DDD" || f == u"J")
        return join(p.date, 0, 0, 0);
    if (f == u"MM" || f == u"MON" || f == u"MONTH")
        return join(QDate(p.year, p.month, 1), 0, 0, 0);
    if (f == u"YYYY" || f == u"YY" || f == u"YEAR" || f == u"Y" || f == u"RR")
        return join(QDate(p.year, 1, 1), 0, 0, 0);
    if (f == u"Q")
        return join(QDate(p.year, (p.month - 1) / 3 * 3 + 1, 1), 0, 0, 0);
    if (f == u"HH" || f == u"HH24" || f == u"HH12")
        return join(p.date, p.hour, 0, 0);
    if (f == u"MI")
        return join(p.date, p.hour, p.minute, 0);
    fail("ORA-01899: bad precision specifier");
}

double addMonths(double days, int months)
{
    const Parts p = split(days);
    // Months are counted from the first day, which exists in every month, so the day can be
    // settled separately below.
    const QDate first(p.year, p.month, 1);
    const QDate target = first.addMonths(months);
    int day = p.day;
    // The last day of a month maps to the last day of the target month, so 30 April plus one month
    // is 31 May. A day the target lacks is cut back: 30 January goes to the end of February.
    if (day == p.date.daysInMonth() || day > target.daysInMonth())
        day = target.daysInMonth();
    return join(QDate(target.year(), target.month(), day), p.hour, p.minute, p.second);
}

// Changes only the day; the time of day is carried over, as in addMonths.
double lastDay(double days)
{
    const Parts p = split(days);
    return join(QDate(p.year, p.month, p.date.daysInMonth()), p.hour, p.minute, p.second);
}

} // namespace hostdb::bridge::fmt
