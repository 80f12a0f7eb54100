/*
 * Turns doubles into text by display pattern or in a general form, and reads numbers back from
 * user text. Both output paths first reduce the absolute value to a Decimal, so rounding works on
 * decimal digits and not on binary fractions. For a pattern, the sections are split and cached per
 * thread, one is chosen by sign, analysed for its placeholders, the digits are rounded to its
 * number of places, and the result is laid into the section character by character. Separators
 * come from a FormatSettings, by default the process-wide one, and the parsers report bad text as
 * an empty optional.
 */
#include "db/format.h"
#include "db/value.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>
#include <vector>

namespace db {

FormatSettings &FormatSettings::current()
{
    // Built once, on the first call. Callers get a reference to the shared object, so what
    // FormatSettings::Scope assigns is seen by later calls that use the default argument.
    static FormatSettings instance = [] {
        FormatSettings s;
        const QLocale loc = QLocale::system();
        const QString dec = loc.decimalPoint();
        const QString grp = loc.groupSeparator();
        if (dec.size() == 1)
            s.decimalSeparator = dec.at(0);
        // The two separators must differ, or grouped output would be ambiguous. A locale with no
        // single-character group separator, or the same one for both, gets the counterpart of its
        // decimal separator: a comma decimal gives a point, otherwise a comma.
        if (grp.size() == 1 && grp.at(0) != s.decimalSeparator)
            s.thousandSeparator = grp.at(0);
        else
            s.thousandSeparator = s.decimalSeparator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        s.shortDateFormat = QStringLiteral("dd/mm/yyyy");
        return s;
    }();
    return instance;
}

namespace {

// A finite non-negative number as decimal digits: value = 0.DIGITS x 10^exp, at most 15
// significant digits (the precision the host's formatter works with), no trailing zeros.
struct Decimal {
    QString digits;   // empty for zero
    // Place of the decimal point counted from the first digit: 1234.5 is "12345" with exp 4, and
    // 0.05 is "5" with exp -1.
    int exp = 0;
};

// Expects a finite value with the sign removed; formatFloat() and floatToStr() deal with NaN,
// infinity and the sign before they call it.
Decimal toDecimal(double absValue)
{
    Decimal d;
    if (absValue == 0.0)
        return d;
    // The shortest text that reads back as the value: with at most 15 significant digits it is the
    // value rounded to 15 digits too (a double keeps 15, so the exact value lies within a tenth of
    // a unit of the 15th digit from it), and the slow exact rounding below is not needed.
    char buf[32];
    const char *end = std::to_chars(buf, buf + sizeof buf, absValue, std::chars_format::scientific).ptr;
    const char *mark = std::find(static_cast<const char *>(buf), end, 'e');
    char mantissa[20];
    int n = 0;
    for (const char *p = buf; p < mark && n < int(sizeof mantissa); ++p)
        if (*p != '.')
            mantissa[n++] = *p;
    // 1234.5 arrives as "1.2345e+03", which gives digits "12345" and exponent 3, stored as exp 4
    // because the point moves in front of the first digit.
    if (mark != end && n <= 15) {
        int exponent = 0;
        // std::from_chars does not accept a plus sign, so it is skipped; a minus is read as part
        // of the number.
        std::from_chars(mark + 1 + (mark[1] == '+' ? 1 : 0), end, exponent);
        while (n > 0 && mantissa[n - 1] == '0')
            --n;
        d.digits = QString::fromLatin1(mantissa, n);
        d.exp = exponent + 1;
        return d;
    }
    // Reached with 16 or 17 significant digits. The sum 0.1 + 0.2 has 17 and is rounded here to
    // 3.00000000000000e-01, which leaves digits "3" and exp 0.
    const QString e = QString::number(absValue, 'e', 14);   // d.ddddddddddddddde+XX
    const int ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(ePos);
    digits.remove(QLatin1Char('.'));
    d.exp = e.mid(ePos + 1).toInt() + 1;
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    d.digits = digits;
    return d;
}

// Rounds half away from zero to `decimals` places; gives the integral digits without leading
// zeros (empty for zero) and exactly `decimals` fraction digits.
void toFixed(const Decimal &d, int decimals, QString &intPart, QString &fracPart)
{
    QString digits = d.digits;
    int exp = d.exp;
    // Number of leading digits that survive. Below zero, the first digit lies at least two places
    // past the last one shown, so the result is zero whatever that digit is.
    const int keep = exp + decimals;
    if (digits.isEmpty() || keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        // The first dropped digit decides. 1.005 at two places is "1005" with exp 1, so keep is 3,
        // the '5' rounds up and the result is 1.01, although the binary value lies slightly below
        // 1.005.
        const bool up = digits.at(keep).unicode() >= '5';
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
                digits[i] = QLatin1Char('0');
                --i;
            }
            if (i >= 0) {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            } else {
                // The carry ran off the front, so the number gains a digit. 9.99 at one place
                // becomes "100" with exp 2, read as 10.0; 0.5 at no places has keep 0 and becomes
                // "1" with exp 1.
                digits.prepend(QLatin1Char('1'));
                ++exp;
            }
        }
    }
    intPart.clear();
    fracPart.clear();
    for (int p = 0; p < exp; ++p)
        intPart += p < digits.size() ? digits.at(p) : QLatin1Char('0');
    for (int p = 0; p < decimals; ++p) {
        const int idx = exp + p;
        // Places in front of the first digit (negative index) and past the last one are filled
        // with zeros.
        fracPart += (idx >= 0 && idx < digits.size()) ? digits.at(idx) : QLatin1Char('0');
    }
    int lead = 0;
    while (lead < intPart.size() && intPart.at(lead) == QLatin1Char('0'))
        ++lead;
    intPart.remove(0, lead);
}

// Empty text counts as zero, since toFixed() leaves the integral part empty for values below one.
bool isZeroText(const QString &s)
{
    for (QChar c : s)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

// A semicolon inside quotes does not split. The quotes stay in the sections because analyse() and
// renderSection() interpret them again. The result has at least one section, even for an empty
// pattern.
QStringList splitSections(const QString &pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

// The sections of a pattern; the last few patterns split are kept (a report uses a handful).
const QStringList &sectionsOf(const QString &pattern)
{
    // The cache is per thread and needs no lock. The returned reference holds only until the next
    // call on the same thread, which may clear or reallocate the vector.
    thread_local std::vector<std::pair<QString, QStringList>> kept;
    for (const auto &[p, sections] : kept)
        if (p == pattern)
            return sections;
    if (kept.size() >= 16)
        kept.clear();
    // A copy of its own: the pattern may be a plug-in's literal, gone when the plug-in is unloaded.
    kept.emplace_back(QString(pattern.unicode(), pattern.size()), splitSections(pattern));
    return kept.back().second;
}

// What one section asks for, gathered by analyse() before rounding, because the number of fraction
// places must be known first.
struct SectionInfo {
    int intPH = 0;          // digit placeholders before the decimal point
    int minInt = 0;         // integral digits always shown
    int fracPH = 0;         // placeholders after the point
    int minFrac = 0;        // fraction digits always shown
    bool grouping = false;
    bool digits = false;
};

SectionInfo analyse(const QString &s)
{
    SectionInfo info;
    bool inFrac = false;
    int firstZero = -1;
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            info.digits = true;
            if (inFrac) {
                ++info.fracPH;
                // The last '0' sets the minimum, so a '#' before it is shown too: "0.0#" needs one
                // place and allows two.
                if (c == QLatin1Char('0'))
                    info.minFrac = info.fracPH;
            } else {
                if (c == QLatin1Char('0') && firstZero < 0)
                    firstZero = info.intPH;
                ++info.intPH;
            }
        } else if (c == QLatin1Char('.')) {
            inFrac = true;
        } else if (c == QLatin1Char(',') && !inFrac) {
            info.grouping = true;
        }
    }
    // Everything from the first '0' to the point is mandatory. "#,##0.00" has four integral
    // placeholders with the first '0' at index 3, so one digit is always shown.
    info.minInt = firstZero < 0 ? 0 : info.intPH - firstZero;
    return info;
}

QString renderSection(const QString &sec, const SectionInfo &info, const QString &intDigitsIn,
                      QString frac, bool negative, const FormatSettings &fs)
{
    QString intDigits = intDigitsIn;
    // Pads up to the mandatory digits; zero has no integral digits of its own, so this is where
    // the "0" of "0.00" comes from.
    while (intDigits.size() < info.minInt)
        intDigits.prepend(QLatin1Char('0'));
    // Optional places lose their trailing zeros: 1.50 under "0.0#" keeps one place.
    while (frac.size() > info.minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    QString out;
    const int n = intDigits.size();
    bool signDone = !negative;
    auto emitSign = [&] {
        if (!signDone) {
            out += QLatin1Char('-');
            signDone = true;
        }
    };
    auto emitDigit = [&](int i) {
        out += intDigits.at(i);
        // Digits still to come on the right. The separator follows a digit when that count is a
        // positive multiple of three, wherever the comma stood in the pattern.
        const int pos = n - 1 - i;
        if (info.grouping && pos > 0 && pos % 3 == 0)
            out += fs.thousandSeparator;
    };
    int intIdx = 0;
    int fracIdx = 0;
    bool inFrac = false;
    QChar quote;
    for (QChar c : sec) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (!inFrac) {
                const int pos = info.intPH - 1 - intIdx;
                // The first placeholder also takes the digits that exceed the pattern. 1234567
                // under "#,##0" has n 7 and pos 3, so it emits the first four digits and the other
                // three placeholders one each. The sign goes right before them, after any literal
                // prefix.
                if (intIdx == 0) {
                    emitSign();
                    for (int i = 0; i < n - pos; ++i)
                        emitDigit(i);
                } else if (pos < n) {
                    emitDigit(n - 1 - pos);
                }
                ++intIdx;
            } else if (fracIdx < frac.size()) {
                out += frac.at(fracIdx++);
            }
        } else if (c == QLatin1Char('.') && !inFrac) {
            inFrac = true;
            // A section such as ".00" has no integral placeholder to carry the sign and the
            // digits, so they are written at the point.
            if (info.intPH == 0) {
                emitSign();
                for (int i = 0; i < n; ++i)
                    emitDigit(i);
            }
            // With no fraction left the separator is dropped: 5 under "0.##" is "5".
            if (!frac.isEmpty())
                out += fs.decimalSeparator;
        } else if (c == QLatin1Char(',')) {
            // grouping marker: no output of its own
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString formatFloat(const QString &pattern, double value, const FormatSettings &fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (pattern.isEmpty())
        return floatToStr(value, fs);

    const QStringList &sections = sectionsOf(pattern);
    const bool negative = value < 0;
    const Decimal dec = toDecimal(std::fabs(value));

    QString sec = sections.at(0);
    bool ownNegativeSection = false;
    // An empty negative section counts as missing, and the first one is then used with a minus
    // sign.
    if (negative && sections.size() > 1 && !sections.at(1).isEmpty()) {
        sec = sections.at(1);
        ownNegativeSection = true;
    }
    SectionInfo info = analyse(sec);
    QString intPart, fracPart;
    toFixed(dec, info.fracPH, intPart, fracPart);

    if (isZeroText(intPart) && isZeroText(fracPart)) {
        // A value that rounds to zero is shown by the zero section, else unsigned by the first.
        if (sections.size() > 2 && !sections.at(2).isEmpty())
            sec = sections.at(2);
        else
            sec = sections.at(0);
        info = analyse(sec);
        // The zero section may have another number of places than the one used for rounding, so
        // the fraction is built again for it.
        toFixed(Decimal{}, info.fracPH, intPart, fracPart);
        return info.digits ? renderSection(sec, info, intPart, fracPart, false, fs)
                           : renderSection(sec, info, QString(), QString(), false, fs);
    }
    // A section of pure literals shows its text without digits or sign.
    if (!info.digits)
        return renderSection(sec, info, QString(), QString(), false, fs);
    // A negative section of its own writes its sign as a literal, so adding one here would double
    // it.
    return renderSection(sec, info, intPart, fracPart, negative && !ownNegativeSection, fs);
}

QString floatToStr(double value, const FormatSettings &fs)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    const Decimal d = toDecimal(std::fabs(value));
    if (d.digits.isEmpty())
        return QStringLiteral("0");
    QString out;
    if (value < 0)
        out += QLatin1Char('-');
    // Exponent form from 1E15 upwards and below 0.0001: 0.0001 has exp -3 and stays "0,0001",
    // while 0.00001 has exp -4 and becomes "1E-5".
    if (d.exp > 15 || d.exp < -3) {
        out += d.digits.at(0);
        if (d.digits.size() > 1) {
            out += fs.decimalSeparator;
            out += d.digits.mid(1);
        }
        out += QLatin1Char('E');
        out += QString::number(d.exp - 1);
        return out;
    }
    if (d.exp <= 0) {
        out += QLatin1Char('0');
        out += fs.decimalSeparator;
        out += QString(-d.exp, QLatin1Char('0'));
        out += d.digits;
        return out;
    }
    QString intPart = d.digits.left(d.exp);
    // Trailing zeros were stripped from the digits, so 1200 ("12" with exp 4) gets its two back.
    while (intPart.size() < d.exp)
        intPart += QLatin1Char('0');
    out += intPart;
    if (d.digits.size() > d.exp) {
        out += fs.decimalSeparator;
        out += d.digits.mid(d.exp);
    }
    return out;
}

std::optional<double> strToFloat(const QString &text, const FormatSettings &fs)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The separator may be a regex metacharacter; an unescaped point would match any character.
    const QString sep = QRegularExpression::escape(QString(fs.decimalSeparator));
    static thread_local QString lastSep;
    static thread_local QRegularExpression re;
    // The compiled expression is kept per thread and rebuilt when the separator changes, as it can
    // under FormatSettings::Scope.
    if (lastSep != sep || !re.isValid() || re.pattern().isEmpty()) {
        re = QRegularExpression(QStringLiteral("^[+-]?(\\d+(%1\\d*)?|%1\\d+)([eE][+-]?\\d+)?$").arg(sep));
        lastSep = sep;
    }
    if (!re.match(t).hasMatch())
        return std::nullopt;
    QString c = t;
    c.replace(fs.decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double v = c.toDouble(&ok);   // QString::toDouble always uses the C locale
    // Text that fits the pattern can still be out of range, such as 1E400.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<qint64> strToInt(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // QChar::isDigit() also accepts digits of other scripts; the range check keeps this to
        // ASCII.
        if (c.isDigit() && c.unicode() < 128)
            continue;
        if (i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-')) && t.size() > 1)
            continue;
        return std::nullopt;
    }
    bool ok = false;
    // Digits beyond the 64-bit range fail here and give no value instead of a wrapped one.
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace db
