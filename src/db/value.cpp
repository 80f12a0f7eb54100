#include "db/value.h"
#include "db/format.h"

#include <cmath>
#include <limits>

namespace db {

namespace {

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

std::int64_t truncToInt(double v)
{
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
    default: return toText().toUtf8();
    }
}

bool Value::operator==(const Value &o) const
{
    const bool numA = type() == Type::Integer || type() == Type::Float;
    const bool numB = o.type() == Type::Integer || o.type() == Type::Float;
    if (numA && numB && type() != o.type())
        return toDouble() == o.toDouble();
    return data_ == o.data_;
}

double toDays(const QDate &d)
{
    return static_cast<double>(kEpoch.daysTo(d));
}

double toDays(const QDateTime &dt)
{
    const double date = static_cast<double>(kEpoch.daysTo(dt.date()));
    const double frac = dt.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the integral part is the day and the fraction still counts forward.
    return date < 0 ? date - frac : date + frac;
}

QDateTime fromDays(double days)
{
    if (!std::isfinite(days))
        return QDateTime();
    double whole = std::trunc(days);
    double frac = std::fabs(days - whole);
    qint64 ms = std::llround(frac * kMsPerDay);
    if (ms >= static_cast<qint64>(kMsPerDay)) {   // rounded up into the next day
        ms -= static_cast<qint64>(kMsPerDay);
        whole += days < 0 ? -1 : 1;
    }
    const QDate date = kEpoch.addDays(static_cast<qint64>(whole));
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
    QDateTime local(date, time);
    // A wall-clock reading that the local zone skips (a daylight-saving gap, at midnight in some
    // zones) is kept as it is read rather than moved by the zone rules.
    if (!local.isValid() || local.date() != date || local.time() != time)
        return QDateTime(date, time, Qt::UTC);
    return local;
}

} // namespace db
