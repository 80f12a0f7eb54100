/*
 * Converts a dynamically typed value between its kinds, and day counts to calendar dates and back.
 * The conversions switch on type(), which is the variant's index, so the enum order and the
 * variant's alternatives must stay in step for std::get to fetch the right one. Null converts to
 * zero or empty, while unparsable text makes the numeric and date conversions throw
 * ConversionError. civilFromDays and daysFromCivil mirror each other through one sign rule, and
 * toDays and fromDays wrap them for Qt's types.
 */
#include "db/value.h"
#include "db/calendar.h"
#include "db/format.h"

#include <cmath>
#include <limits>

namespace db {

namespace {

constexpr qint64 kEpochJulianDay = 2415019;   // 1899-12-30
// QDate's range, so that values it could not hold give nothing.
constexpr qint64 kMinJulianDay = -784350574879;
constexpr qint64 kMaxJulianDay = 784354017364;

std::int64_t truncToInt(double v)
{
    // The upper test is >= because 2^63 fits a double exactly while the largest int64 does not;
    // -2^63 itself is accepted. Casting a NaN or a value outside the range would be undefined
    // behaviour.
    if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(floatToStr(v)));
    return static_cast<std::int64_t>(v);   // truncates toward zero
}

} // namespace

std::int64_t Value::toInt() const
{
    switch (type()) {
    case Type::Null: return 0;
    case Type::Integer: return std::get<std::int64_t>(data_);
    case Type::Float: return truncToInt(std::get<double>(data_));
    case Type::DateTime: return truncToInt(std::get<DateTimeDays>(data_).days);
    case Type::Text: {
        const QString &s = std::get<QString>(data_);
        // Integer parsing goes first because a detour through double can lose digits above 2^53.
        // Text that parses only as a float is truncated, so 12.7 gives 12.
        if (auto i = strToInt(s))
            return *i;
        if (auto f = strToFloat(s))
            return truncToInt(*f);
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    }
    case Type::Blob: break;
    }
    throw ConversionError(QStringLiteral("Could not convert a binary value to an integer"));
}

double Value::toDouble() const
{
    switch (type()) {
    case Type::Null: return 0.0;
    case Type::Integer: return static_cast<double>(std::get<std::int64_t>(data_));
    case Type::Float: return std::get<double>(data_);
    case Type::DateTime: return std::get<DateTimeDays>(data_).days;
    case Type::Text: {
        const QString &s = std::get<QString>(data_);
        if (auto f = strToFloat(s))
            return *f;
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    }
    case Type::Blob: break;
    }
    throw ConversionError(QStringLiteral("Could not convert a binary value to a number"));
}

QString Value::toText() const
{
    switch (type()) {
    case Type::Null: return QString();
    case Type::Integer: return QString::number(std::get<std::int64_t>(data_));
    case Type::Float: return floatToStr(std::get<double>(data_));
    case Type::Text: return std::get<QString>(data_);
    case Type::DateTime: return dateTimeToStr(std::get<DateTimeDays>(data_).days);
    case Type::Blob: return QString::fromUtf8(std::get<QByteArray>(data_));
    }
    return QString();
}

double Value::toDateTime() const
{
    switch (type()) {
    case Type::Null: return 0.0;
    case Type::Integer: return static_cast<double>(std::get<std::int64_t>(data_));
    case Type::Float: return std::get<double>(data_);
    case Type::DateTime: return std::get<DateTimeDays>(data_).days;
    case Type::Text: {
        const QString &s = std::get<QString>(data_);
        if (auto d = strToDateTime(s))
            return *d;
        throw ConversionError(QStringLiteral("'%1' is not a valid date").arg(s));
    }
    case Type::Blob: break;
    }
    throw ConversionError(QStringLiteral("Could not convert a binary value to a date"));
}

QByteArray Value::toBlob() const
{
    switch (type()) {
    case Type::Null: return QByteArray();
    case Type::Blob: return std::get<QByteArray>(data_);
    case Type::Text: return std::get<QString>(data_).toUtf8();
    // Numbers and dates go through their text form: the integer 15 becomes the two bytes of "15",
    // not its binary representation.
    default: return toText().toUtf8();
    }
}

bool Value::operator==(const Value &o) const
{
    const bool numA = type() == Type::Integer || type() == Type::Float;
    const bool numB = o.type() == Type::Integer || o.type() == Type::Float;
    // Integer 2 equals Float 2.0 through this branch. Other pairs of differing types are unequal
    // because the variant compares its index first, so Text "2" or DateTime 2 does not equal
    // Integer 2; two nulls are equal.
    if (numA && numB && type() != o.type())
        return toDouble() == o.toDouble();
    return data_ == o.data_;
}

std::optional<CivilTime> civilFromDays(double days, qint64 unitsPerDay)
{
    if (!std::isfinite(days) || std::fabs(days) > 1e15)
        return std::nullopt;
    const double whole = std::trunc(days);
    qint64 day = static_cast<qint64>(whole);
    // The fraction is a distance from the whole day and counts forward in time even for negative
    // values: -1.25 is 06:00 on 1899-12-29, and -0.25 reads the same as 0.25.
    qint64 units = std::llround(std::fabs(days - whole) * double(unitsPerDay));
    if (units >= unitsPerDay) {   // rounded up to 24:00: midnight, away from the epoch as the host rounds
        units -= unitsPerDay;
        day += days < 0 ? -1 : 1;
    }
    const qint64 jd = kEpochJulianDay + day;
    if (jd < kMinJulianDay || jd > kMaxJulianDay)
        return std::nullopt;
    // Days since 0000-03-01 (astronomical year 0), in 400-year eras of 146097 days.
    const qint64 n = day + 693899;
    // Subtracting 146096 makes the division round down for negative n, which keeps doe
    // non-negative. Day 0 gives n = 693899, era 4, doe 109511, yoe 299, doy 304 and mp 9, hence
    // 1899-12-30.
    const qint64 era = (n >= 0 ? n : n - 146096) / 146097;
    const qint64 doe = n - era * 146097;                                        // [0, 146096]
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                 // [0, 365]
    const qint64 mp = (5 * doy + 2) / 153;                                      // March = 0
    CivilTime c;
    c.julianDay = jd;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // The computed year starts in March, so January and February belong to the next calendar year.
    qint64 y = yoe + era * 400 + (c.month <= 2 ? 1 : 0);
    if (y <= 0)
        --y;   // no year 0, as QDate
    c.year = static_cast<int>(y);
    c.unitsOfDay = units;
    return c;
}

double daysFromCivil(const QDate &date, qint64 unitsOfDay, qint64 unitsPerDay)
{
    // An invalid date gives 0, the same number as midnight on 1899-12-30.
    if (!date.isValid())
        return 0;
    const double day = static_cast<double>(date.toJulianDay() - kEpochJulianDay);
    const double frac = double(unitsOfDay) / double(unitsPerDay);
    // Moves the time away from zero to match civilFromDays: 06:00 on 1899-12-29 is -1 - 0.25 =
    // -1.25, not -0.75.
    return day < 0 ? day - frac : day + frac;
}

double toDays(const QDate &d)
{
    return daysFromCivil(d);
}

double toDays(const QDateTime &dt)
{
    return daysFromCivil(dt.date(), dt.time().msecsSinceStartOfDay());
}

QDateTime fromDays(double days)
{
    const std::optional<CivilTime> c = civilFromDays(days);
    if (!c)
        return QDateTime();
    const QDate date = c->date();
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(c->unitsOfDay));
    QDateTime local(date, time);
    // A wall-clock reading that the local zone skips (a daylight-saving gap, at midnight in some
    // zones) is kept as it is read rather than moved by the zone rules.
    if (!local.isValid() || local.date() != date || local.time() != time)
        return QDateTime(date, time, Qt::UTC);
    return local;
}

} // namespace db
