// Date-time patterns in the host's notation, and date text parsing.
#include "db/calendar.h"
#include "db/format.h"
#include "db/value.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace db {

namespace {

// A date-time value broken into its calendar fields, the time in milliseconds.
struct Civil : CivilTime {
    int hour() const { return int(unitsOfDay / 3600000); }
    int minute() const { return int(unitsOfDay / 60000 % 60); }
    int second() const { return int(unitsOfDay / 1000 % 60); }
    int msec() const { return int(unitsOfDay % 1000); }
};

std::optional<Civil> civilOf(double days)
{
    const std::optional<CivilTime> c = db::civilFromDays(days, kMsPerDay);
    if (!c)
        return std::nullopt;
    return Civil{*c};
}

// Appends v with at least `width` digits (zero-filled).
void appendNumber(QString &out, qint64 v, int width)
{
    if (v < 0) {
        out += QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
        return;
    }
    char buf[24];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    for (int k = n; k < width; ++k)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(buf[--n]);
}

// Number of consecutive occurrences of the letter at i (case-insensitive).
int runLength(const QString &p, int i)
{
    const QChar c = p.at(i).toLower();
    int n = 1;
    while (i + n < p.size() && p.at(i + n).toLower() == c)
        ++n;
    return n;
}

bool startsWithCI(const QString &p, int i, QLatin1StringView what)
{
    return p.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

bool hasAmPm(const QString &p)
{
    return p.contains(QLatin1StringView("am/pm"), Qt::CaseInsensitive)
           || p.contains(QLatin1StringView("a/p"), Qt::CaseInsensitive)
           || p.contains(QLatin1StringView("ampm"), Qt::CaseInsensitive);
}

void render(const QString &p, const Civil &dt, const FormatSettings &fs, QString &out, int depth)
{
    if (depth > 2)
        return;
    const Civil &date = dt;
    const Civil &time = dt;
    const bool twelve = hasAmPm(p);
    QChar lastLetter;
    int i = 0;
    while (i < p.size()) {
        const QChar ch = p.at(i);
        QChar tok = ch.toUpper();
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < p.size() && p.at(j) != ch)
                out += p.at(j++);
            i = j + 1;
            continue;
        }
        if (tok.isLetter() && tok.unicode() < 128) {
            if (tok == QLatin1Char('M') && lastLetter == QLatin1Char('H'))
                tok = QLatin1Char('N');
            lastLetter = tok;
        }
        switch (tok.unicode()) {
        case 'Y': {
            const int n = runLength(p, i);
            appendNumber(out, n <= 2 ? date.year % 100 : date.year, n <= 2 ? 2 : 4);
            i += n;
            continue;
        }
        case 'M': {
            const int n = runLength(p, i);
            if (n <= 2) appendNumber(out, date.month, n);
            else out += QLocale::system().monthName(date.month, n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            i += n;
            continue;
        }
        case 'D': {
            const int n = runLength(p, i);
            if (n <= 2) appendNumber(out, date.day, n);
            else if (n == 3) out += QLocale::system().dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4) out += QLocale::system().dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (n == 5) render(fs.shortDateFormat, dt, fs, out, depth + 1);
            else out += QLocale::system().toString(date.date(), QLocale::LongFormat);
            i += n;
            continue;
        }
        case 'H': {
            const int n = runLength(p, i);
            int h = time.hour();
            if (twelve) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            appendNumber(out, h, n == 1 ? 1 : 2);
            i += n;
            continue;
        }
        case 'N': {
            const int n = runLength(p, i);
            appendNumber(out, time.minute(), n == 1 ? 1 : 2);
            i += n;
            continue;
        }
        case 'S': {
            const int n = runLength(p, i);
            appendNumber(out, time.second(), n == 1 ? 1 : 2);
            i += n;
            continue;
        }
        case 'Z': {
            const int n = runLength(p, i);
            appendNumber(out, time.msec(), n < 3 ? 1 : 3);
            i += n;
            continue;
        }
        case 'T': {
            const int n = runLength(p, i);
            render(n == 1 ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn:ss"), dt, fs, out, depth + 1);
            i += n;
            continue;
        }
        case 'C': {
            render(fs.shortDateFormat, dt, fs, out, depth + 1);
            if (time.unitsOfDay != 0) {
                out += QLatin1Char(' ');
                render(QStringLiteral("hh:nn:ss"), dt, fs, out, depth + 1);
            }
            ++i;
            continue;
        }
        case 'A': {
            const bool pm = time.hour() >= 12;
            if (startsWithCI(p, i, QLatin1StringView("am/pm"))) {
                out += pm ? QStringLiteral("pm") : QStringLiteral("am");
                if (p.at(i).isUpper())
                    out = out.left(out.size() - 2) + (pm ? QStringLiteral("PM") : QStringLiteral("AM"));
                i += 5;
                continue;
            }
            if (startsWithCI(p, i, QLatin1StringView("a/p"))) {
                const QString s = pm ? QStringLiteral("p") : QStringLiteral("a");
                out += p.at(i).isUpper() ? s.toUpper() : s;
                i += 3;
                continue;
            }
            if (startsWithCI(p, i, QLatin1StringView("ampm"))) {
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
                i += 4;
                continue;
            }
            out += ch;
            ++i;
            continue;
        }
        case '/':
            out += QLatin1Char('/');
            ++i;
            continue;
        case ':':
            out += QLatin1Char(':');
            ++i;
            continue;
        default:
            out += ch;
            ++i;
        }
    }
}

// Digits-only field; -1 when not a number.
int fieldNumber(const QString &s)
{
    if (s.isEmpty() || s.size() > 4)
        return -1;
    for (QChar c : s)
        if (!(c.isDigit() && c.unicode() < 128))
            return -1;
    return s.toInt();
}

std::optional<QTime> parseTime(const QString &t)
{
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    const int h = fieldNumber(parts.at(0));
    const int m = fieldNumber(parts.at(1));
    int s = 0;
    int ms = 0;
    if (parts.size() == 3) {
        QString sec = parts.at(2);
        const int dot = sec.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            ms = fieldNumber(sec.mid(dot + 1).left(3).leftJustified(3, QLatin1Char('0')));
            if (ms < 0 || sec.size() - dot - 1 > 3)
                return std::nullopt;
            sec.truncate(dot);
        }
        s = fieldNumber(sec);
    }
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return std::nullopt;
    return QTime(h, m, s, ms);
}

} // namespace

QString formatDateTime(const QString &pattern, double days)
{
    const auto dt = civilOf(days);
    if (!dt)
        return QString();
    QString out;
    out.reserve(pattern.size() + 12);
    if (pattern.isEmpty())
        render(QStringLiteral("c"), *dt, FormatSettings::current(), out, 0);
    else
        render(pattern, *dt, FormatSettings::current(), out, 0);
    return out;
}

std::optional<double> strToDateTime(const QString &text, const FormatSettings &fs)
{
    const QString t = text.simplified();
    if (t.isEmpty())
        return std::nullopt;

    // Order of day, month and year and the separator, taken from the short date format.
    QString order;
    QChar sep = QLatin1Char('/');
    bool sepFound = false;
    for (QChar c : fs.shortDateFormat) {
        const QChar l = c.toLower();
        if (l == QLatin1Char('d') || l == QLatin1Char('m') || l == QLatin1Char('y')) {
            if (!order.contains(l))
                order += l;
        } else if (!sepFound) {
            sep = c;
            sepFound = true;
        }
    }
    if (order.size() != 3)
        order = QStringLiteral("dmy");

    QString datePart = t;
    QString timePart;
    const int blank = t.indexOf(QLatin1Char(' '));
    if (blank >= 0) {
        datePart = t.left(blank);
        timePart = t.mid(blank + 1);
    }
    if (!datePart.contains(sep) && datePart.contains(QLatin1Char(':')) && timePart.isEmpty()) {
        const auto tm = parseTime(datePart);   // a time alone
        if (!tm)
            return std::nullopt;
        return tm->msecsSinceStartOfDay() / 86400000.0;
    }
    const QStringList parts = datePart.split(sep);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int d = -1, m = -1, y = QDate::currentDate().year();
    bool twoDigitYear = false;
    int pi = 0;
    for (QChar f : order) {
        if (f == QLatin1Char('y') && parts.size() == 2)
            continue;   // day and month only: the current year
        const QString &s = parts.at(pi++);
        const int v = fieldNumber(s);
        if (v < 0)
            return std::nullopt;
        if (f == QLatin1Char('d')) d = v;
        else if (f == QLatin1Char('m')) m = v;
        else { y = v; twoDigitYear = s.size() <= 2; }
    }
    if (twoDigitYear) {
        // Two-digit years fall in the century window that ends 50 years after this one.
        const int pivot = QDate::currentDate().year() - 50;
        int full = (pivot / 100) * 100 + y;
        if (full < pivot)
            full += 100;
        y = full;
    }
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        const auto tm = parseTime(timePart);
        if (!tm)
            return std::nullopt;
        time = *tm;
    }
    return toDays(QDateTime(date, time, Qt::UTC));   // a wall-clock reading: no zone rules
}

QString dateTimeToStr(double days, const FormatSettings &fs)
{
    const auto dt = civilOf(days);
    if (!dt)
        return QString();
    // The date part of the last day shown is kept: the rows of a report mostly share their days.
    thread_local struct {
        QString format;
        qint64 julianDay = 0;
        QString text;
    } last;
    if (last.text.isNull() || last.julianDay != dt->julianDay || last.format != fs.shortDateFormat) {
        QString date;
        date.reserve(20);
        render(fs.shortDateFormat, *dt, fs, date, 0);
        last.format = QString(fs.shortDateFormat.unicode(), fs.shortDateFormat.size());   // may be a plug-in's literal
        last.julianDay = dt->julianDay;
        last.text = date.isNull() ? QStringLiteral("") : date;
    }
    if (dt->unitsOfDay == 0)
        return last.text;
    // " hh:nn:ss"
    QString out;
    out.reserve(last.text.size() + 9);
    out += last.text;
    out += QLatin1Char(' ');
    appendNumber(out, dt->hour(), 2);
    out += QLatin1Char(':');
    appendNumber(out, dt->minute(), 2);
    out += QLatin1Char(':');
    appendNumber(out, dt->second(), 2);
    return out;
}

std::optional<double> parseDayMonthYear(const QString &text, bool allowTime)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch() || (!allowTime && !m.captured(4).isEmpty()))
        return std::nullopt;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return toDays(QDateTime(d, t));
}

} // namespace db
