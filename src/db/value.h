#pragma once
// One dynamically typed value that crosses the data layer, the report engine and the dialogs.
// Date-times are days since 1899-12-30 as a double (the host ERP's convention).

#include "common/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <variant>

namespace db {

class Value {
public:
    enum class Type { Null, Integer, Float, Text, DateTime, Blob };

    Value() = default;
    static Value null() { return {}; }
    static Value integer(std::int64_t v) { Value r; r.data_ = v; return r; }
    static Value floating(double v) { Value r; r.data_ = v; return r; }
    static Value text(const QString &v) { Value r; r.data_ = v; return r; }
    static Value dateTime(double days) { Value r; r.data_ = DateTimeDays{days}; return r; }
    static Value blob(const QByteArray &v) { Value r; r.data_ = v; return r; }

    Type type() const { return static_cast<Type>(data_.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Conversions follow the host's rules: numbers to text in the general numeric form with the
    // locale's decimal separator, dates to text in the short date format (plus time when not midnight).
    std::int64_t toInt() const;     // floats truncate toward zero; unparsable text throws ConversionError
    double toDouble() const;        // text parsed with the locale's decimal separator; throws ConversionError
    QString toText() const;         // null gives ""
    double toDateTime() const;      // text parsed with the short date format; throws ConversionError
    QByteArray toBlob() const;

    bool operator==(const Value &o) const;
    bool operator!=(const Value &o) const { return !(*this == o); }

private:
    struct DateTimeDays { double days; bool operator==(const DateTimeDays &o) const { return days == o.days; } };
    std::variant<std::monostate, std::int64_t, double, QString, DateTimeDays, QByteArray> data_;
};

class ConversionError : public korva::Error {
public:
    explicit ConversionError(const QString &msg) : korva::Error(msg) {}
};

// Days since 1899-12-30 <-> QDateTime (local, no time-zone shifts: the value is a wall-clock reading).
double toDays(const QDateTime &dt);
double toDays(const QDate &d);
QDateTime fromDays(double days);   // rounded to the millisecond

} // namespace db
