#pragma once
// Days since 1899-12-30 (the host ERP's date-time convention) and calendar dates, by arithmetic
// alone: the integral part is the day and the fraction the time of day, counting forward also
// before the epoch (-1.25 is 29/12/1899 06:00). The one conversion the data layer, its formatter,
// the dialect bridge and the demo generator share.

#include <QDate>
#include <QString>
#include <optional>

namespace db {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kSecondsPerDay = 86400;

// A date-time's calendar fields (proleptic Gregorian, no year 0, as QDate).
struct CivilTime {
    qint64 julianDay = 0;
    int year = 0, month = 1, day = 1;
    qint64 unitsOfDay = 0;   // time since midnight in the resolution asked for
    QDate date() const { return QDate::fromJulianDay(julianDay); }
    int dayOfWeek() const { return static_cast<int>(((julianDay % 7) + 7) % 7) + 1; }   // Monday = 1
};

// Days -> calendar fields, the time rounded to 1/unitsPerDay of a day (kMsPerDay, kSecondsPerDay);
// a time that rounds up to 24:00 is midnight of the next day away from the epoch (the host's
// rounding: -1.99999999999 is 28/12/1899 00:00). nullopt when the value is not
// finite or the day is outside QDate's range. Allocation-free.
std::optional<CivilTime> civilFromDays(double days, qint64 unitsPerDay = kMsPerDay);
// The inverse: a calendar day and a time of day in 1/unitsPerDay units -> days (0 for an invalid date).
double daysFromCivil(const QDate &date, qint64 unitsOfDay = 0, qint64 unitsPerDay = kMsPerDay);

// Strict "DD/MM/YYYY" with, when allowTime, an optional " HH:MM[:SS]" (day, month and hour of one
// or two digits; blanks around ignored): a real calendar date and time, else nullopt. Options and
// parameters typed by a person, whatever the user's short date format.
std::optional<double> parseDayMonthYear(const QString &text, bool allowTime = true);

} // namespace db
