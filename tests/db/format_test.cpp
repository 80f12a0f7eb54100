/*
 * Checks number and date formatting and parsing, and the Value conversions that follow the same
 * settings, against literal expected text. Number cases run under both separator settings, comma()
 * and point(). Dates are doubles counting days from 30/12/1899, mostly built by dt(). Tests that
 * rely on the current settings install them with a FormatSettings::Scope, which puts the previous
 * ones back when its block ends.
 */
#include "db/format.h"
#include "db/value.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <ctime>
#include <limits>

using namespace db;

namespace {

// One pattern and value with the text expected under each setting. The pattern itself is written
// with ',' for thousands and '.' for decimals whichever setting is in force.
struct FloatCase {
    const char *pattern;
    double value;
    const char *comma;   // decimal ',' thousands '.'
    const char *point;   // decimal '.' thousands ','
};

// Sections separated by ';' serve positive, negative and zero values. With no negative section, or
// an empty one, the first section is used with a minus sign: -1.5 under "0.00;;zero" gives -1,50.
// A '0' forces a digit, so 7 under "000" is 007, while '#' drops it, so 0.5 under "#.##" is ,5 and
// 1.0 under "0.##" loses its decimal mark too.
const FloatCase kFloatCases[] = {
    {"#,0.000;-#,0.000", 1234.5, "1.234,500", "1,234.500"},
    {"#,0.000;-#,0.000", -1234567.891, "-1.234.567,891", "-1,234,567.891"},
    {"#,0.000;-#,0.000", 0.0, "0,000", "0.000"},
    {"#,0.000;-#,0.000", -0.0004, "0,000", "0.000"},     // rounds to zero: no minus sign
    {"#,0.000;-#,0.000", 0.0005, "0,001", "0.001"},      // half away from zero
    {"#,0.000;-#,0.000", -0.0005, "-0,001", "-0.001"},
    {"#,0.000;-#,0.000", 999.9996, "1.000,000", "1,000.000"},
    {"0.000", 2.5, "2,500", "2.500"},
    {"0.000", 1.0005, "1,001", "1.001"},                // decimal rounding, not binary
    {"0.000", -3.14159, "-3,142", "-3.142"},
    {",0", 1234567.0, "1.234.567", "1,234,567"},
    {",0", 999.5, "1.000", "1,000"},
    {",0", -1234.4, "-1.234", "-1,234"},
    {",0", 0.4, "0", "0"},
    {"0", 2.5, "3", "3"},
    {"0", -2.5, "-3", "-3"},
    {"0", 123456789012.0, "123456789012", "123456789012"},
    {"#,##0.00", 1234.565, "1.234,57", "1,234.57"},
    {"#,##0.00", 0.5, "0,50", "0.50"},
    {"#,##0.00", 12.0, "12,00", "12.00"},
    {"#.##", 0.5, ",5", ".5"},
    {"0.##", 1.0, "1", "1"},
    {"0.0#", 1.256, "1,26", "1.26"},
    {"000", 7.0, "007", "007"},
    {"0.00;(0.00);zero", -1.5, "(1,50)", "(1.50)"},
    {"0.00;(0.00);zero", 0.0, "zero", "zero"},
    {"0.00;;zero", -1.5, "-1,50", "-1.50"},
    {"\"R$ \"#,0.00", 1500.0, "R$ 1.500,00", "R$ 1,500.00"},
    {"0.0 kg", 12.34, "12,3 kg", "12.3 kg"},
};

TEST(FormatFloat, PatternsUnderBothSeparators)
{
    for (const auto &c : kFloatCases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + std::to_string(c.value));
        // Both sides become narrow strings, so the contents are compared and a failure prints
        // readable text.
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value, FormatSettings::comma()).toStdString(), c.comma);
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value, FormatSettings::point()).toStdString(), c.point);
    }
}

TEST(FormatFloat, DefaultsFollowTheCurrentSettings)
{
    FormatSettings::Scope scope(FormatSettings::comma());
    EXPECT_EQ(formatFloat(QStringLiteral("#,0.000"), 1234.5), QStringLiteral("1.234,500"));
    {
        FormatSettings::Scope inner(FormatSettings::point());
        EXPECT_EQ(formatFloat(QStringLiteral("#,0.000"), 1234.5), QStringLiteral("1,234.500"));
    }
    // The inner scope has ended, so the comma settings of the outer one must be current again.
    EXPECT_EQ(FormatSettings::current().decimalSeparator, QLatin1Char(','));
}

TEST(FloatToStr, GeneralForm)
{
    // The cases sit on both sides of the switch to exponents: 0.0001 stays plain but 0.00001
    // becomes 1E-5, and fifteen integer digits stay plain but 1e15 becomes 1E15. As a double, 0.1
    // + 0.2 is 0.30000000000000004, which must still come out as 0,3.
    const struct { double v; const char *comma; const char *point; } cases[] = {
        {12.0, "12", "12"},
        {1.5, "1,5", "1.5"},
        {-0.25, "-0,25", "-0.25"},
        {0.1 + 0.2, "0,3", "0.3"},
        {0.0, "0", "0"},
        {0.0001, "0,0001", "0.0001"},
        {0.00001, "1E-5", "1E-5"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1e15, "1E15", "1E15"},
        {2.5e20, "2,5E20", "2.5E20"},
        {1234.5678, "1234,5678", "1234.5678"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(floatToStr(c.v, FormatSettings::comma()).toStdString(), c.comma);
        EXPECT_EQ(floatToStr(c.v, FormatSettings::point()).toStdString(), c.point);
    }
}

TEST(StrToFloat, ParsesWithTheLocaleSeparatorOnly)
{
    // nullopt means the whole text is refused. Under comma "1.5" is neither 1.5 nor 15, and "1,5x"
    // does not yield its valid beginning. Surrounding blanks, a leading plus and a missing digit
    // before the separator are accepted.
    const struct { const char *text; std::optional<double> comma; std::optional<double> point; } cases[] = {
        {"1,5", 1.5, std::nullopt},
        {"1.5", std::nullopt, 1.5},
        {"  -2,25 ", -2.25, std::nullopt},
        {"12", 12.0, 12.0},
        {"+7", 7.0, 7.0},
        {",5", 0.5, std::nullopt},
        {"1E3", 1000.0, 1000.0},
        {"1.234,5", std::nullopt, std::nullopt},   // no thousands separators
        {"", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt},
        {"1,5x", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Optionals are compared, so a refused text can never pass for a parsed 0.
        EXPECT_EQ(strToFloat(QString::fromUtf8(c.text), FormatSettings::comma()), c.comma);
        EXPECT_EQ(strToFloat(QString::fromUtf8(c.text), FormatSettings::point()), c.point);
    }
}

TEST(StrToInt, Cases)
{
    EXPECT_EQ(strToInt(QStringLiteral(" 42 ")), 42);
    EXPECT_EQ(strToInt(QStringLiteral("-7")), -7);
    EXPECT_EQ(strToInt(QStringLiteral("3a")), std::nullopt);
    EXPECT_EQ(strToInt(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(strToInt(QStringLiteral("1,5")), std::nullopt);
    // Twenty nines exceed 64 bits: the text is refused, not wrapped or cut to the largest integer.
    EXPECT_EQ(strToInt(QStringLiteral("99999999999999999999")), std::nullopt);
}

// Day count of a wall-clock moment. Without a time it is a whole number; with one the fraction is
// the part of the day gone by, so 18:00 on 15/03/2024 is 45366 + 18/24 = 45366.75.
double dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return toDays(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

TEST(Days, EpochAndRoundTrip)
{
    EXPECT_EQ(toDays(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(toDays(QDate(1900, 1, 1)), 2.0);
    EXPECT_EQ(toDays(QDate(2024, 3, 15)), 45366.0);
    EXPECT_DOUBLE_EQ(dt(2024, 3, 15, 18), 45366.75);
    // -1.25 means day -1 plus a quarter of a day, 06:00 on 29/12/1899. Read as a plain signed
    // offset it would be 18:00 on 28/12.
    EXPECT_DOUBLE_EQ(dt(1899, 12, 29, 6), -1.25);   // before the epoch the fraction counts forward
    EXPECT_EQ(fromDays(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(fromDays(45366.75), QDateTime(QDate(2024, 3, 15), QTime(18, 0)));
    // 23:59:59.9999 rounds to the next midnight, not to an invalid time
    EXPECT_EQ(fromDays(45366.0 + 86399.9999 / 86400.0), QDateTime(QDate(2024, 3, 16), QTime(0, 0)));
    const QDateTime t(QDate(2023, 7, 1), QTime(13, 45, 30, 123));
    // The day fraction of this time has no exact double, so fromDays has to round to the
    // millisecond to give back an equal value.
    EXPECT_EQ(fromDays(toDays(t)), t);
}

TEST(Days, WallClockReadingSurvivesADaylightSavingGap)
{
    // 2018-11-04 00:00 does not exist in Sao Paulo local time (clocks jumped to 01:00).
    const QByteArray saved = qgetenv("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    // The C library rereads TZ here, so tzset has to follow each change of the variable.
    tzset();
    // All conversions run while the Sao Paulo zone is in force. The expectations come after TZ is
    // restored, so a failed one cannot leave later tests in the wrong zone.
    const double d = toDays(QDate(2018, 11, 4));
    const QDateTime back = fromDays(d);
    const QString text = formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), d);
    if (saved.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
    EXPECT_EQ(back.date(), QDate(2018, 11, 4));
    EXPECT_EQ(back.time(), QTime(0, 0));
    EXPECT_EQ(text, QStringLiteral("04/11/2018 00:00"));
}

TEST(FormatDateTime, Patterns)
{
    const double v = dt(2024, 3, 5, 14, 7, 9);
    // Letter case does not matter, and mm is the month unless it follows hh: "hh mm/dd" gives
    // minutes 07, "dd/mm hh" gives month 03. nn stands for minutes without that ambiguity. Quoted
    // text is copied as it is, and am/pm turns hour 14 into 2.
    const struct { const char *pattern; const char *expected; } cases[] = {
        {"dd/mm/yyyy", "05/03/2024"},
        {"DD/MM/YYYY HH:NN", "05/03/2024 14:07"},
        {"d/m/yy", "5/3/24"},
        {"hh:mm", "14:07"},            // mm after hh: minutes
        {"hh:mm:ss", "14:07:09"},
        {"hh mm/dd", "14 07/05"},
        {"dd/mm hh", "05/03 14"},
        {"yyyy-mm-dd'T'hh:nn:ss", "2024-03-05T14:07:09"},
        {"h:nn am/pm", "2:07 pm"},
        {"\"Data: \"dd/mm/yyyy", "Data: 05/03/2024"},
        {"c", "05/03/2024 14:07:09"},
        {"ddddd", "05/03/2024"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.pattern), v).toStdString(), c.expected);
    }
    // At exactly midnight "c" leaves the time out.
    EXPECT_EQ(formatDateTime(QStringLiteral("c"), dt(2024, 3, 5)), QStringLiteral("05/03/2024"));
}

TEST(FormatDateTime, CalendarEdgesAndRoundingNearMidnight)
{
    // One millisecond as a fraction of a day, used to place values just below or above a rounding
    // point.
    const double ms = 1.0 / 86400000.0;
    // Day 2 is 01/01/1900, so day 60 is 58 days later, 28/02. In the rounding cases 86399999.4 ms
    // stays at 23:59:59.999, while 86399999.6 moves into the next day and, on 31 December, the
    // next year. The last case needs the whole count rounded before it is split into day and time:
    // -172799999.6 ms becomes -172800000, exactly day -2, hence 28/12/1899.
    const struct { double days; const char *pattern; const char *expected; } cases[] = {
        // 1900 is not a leap year: 28/02 is followed by 01/03.
        {60, "dd/mm/yyyy", "28/02/1900"},
        {61, "dd/mm/yyyy", "01/03/1900"},
        {dt(2024, 2, 28) + 1, "dd/mm/yyyy", "29/02/2024"},
        {dt(2024, 2, 29) + 1, "dd/mm/yyyy", "01/03/2024"},
        {dt(2023, 2, 28) + 1, "dd/mm/yyyy", "01/03/2023"},
        {dt(2000, 2, 28) + 1, "dd/mm/yyyy", "29/02/2000"},   // divisible by 400: leap
        {dt(2100, 2, 28) + 1, "dd/mm/yyyy", "01/03/2100"},
        {dt(2024, 1, 31) + 1, "dd/mm/yyyy", "01/02/2024"},
        {dt(2024, 4, 30) + 1, "dd/mm/yyyy", "01/05/2024"},
        {dt(2023, 12, 31) + 1, "dd/mm/yyyy", "01/01/2024"},
        {dt(2024, 12, 31), "dd/mm/yy", "31/12/24"},
        {dt(1, 1, 1), "dd/mm/yyyy", "01/01/0001"},
        {dt(9999, 12, 31, 23, 59, 59), "dd/mm/yyyy hh:nn:ss", "31/12/9999 23:59:59"},
        // Rounding to the millisecond, also across the end of a day, a month and a year.
        {dt(2023, 12, 31) + 86399999.4 * ms, "dd/mm/yyyy hh:nn:ss.zzz", "31/12/2023 23:59:59.999"},
        {dt(2023, 12, 31) + 86399999.6 * ms, "dd/mm/yyyy hh:nn:ss.zzz", "01/01/2024 00:00:00.000"},
        {dt(2024, 2, 29) + 86399999.5 * ms, "dd/mm/yyyy hh:nn", "01/03/2024 00:00"},
        {dt(2024, 3, 5) + 0.4 * ms, "c", "05/03/2024"},
        {dt(2024, 3, 5) + 0.6 * ms, "hh:nn:ss.zzz", "00:00:00.001"},
        {dt(2024, 3, 5) + 0.5, "h:nn a/p", "12:00 p"},
        // Before the epoch the fraction counts forward from the day.
        {-1.25, "dd/mm/yyyy hh:nn", "29/12/1899 06:00"},
        {-0.5, "dd/mm/yyyy hh:nn", "30/12/1899 12:00"},
        {-1 - (86400000 - 0.4) * ms, "dd/mm/yyyy hh:nn", "28/12/1899 00:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formatDateTime(QString::fromUtf8(c.pattern), c.days).toStdString(), c.expected);
    }
    // The first value rounds up to midnight, so only the date is left. The second stays at
    // 23:59:59.999, and the seconds are cut, not rounded up.
    EXPECT_EQ(dateTimeToStr(dt(2023, 12, 31) + 86399999.6 * ms), QStringLiteral("01/01/2024"));
    EXPECT_EQ(dateTimeToStr(dt(2023, 12, 31) + 86399999.4 * ms), QStringLiteral("31/12/2023 23:59:59"));
    // Day names come from the user locale; 31/12/2024 was a Tuesday, 30/12/1899 a Saturday.
    EXPECT_EQ(formatDateTime(QStringLiteral("dddd"), dt(2024, 12, 31)), QLocale::system().dayName(2));
    // QLocale numbers the days from Monday as 1, so day 0 is 6 and the day before it is 5, a
    // Friday.
    EXPECT_EQ(formatDateTime(QStringLiteral("ddd"), 0), QLocale::system().dayName(6, QLocale::ShortFormat));
    EXPECT_EQ(formatDateTime(QStringLiteral("dddd"), -1), QLocale::system().dayName(5));
    // Values with no calendar date, such as NaN, infinity or 1e300, give empty text instead of an
    // exception.
    EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy"), std::nan("")), QString());
    EXPECT_EQ(dateTimeToStr(std::numeric_limits<double>::infinity()), QString());
    EXPECT_EQ(dateTimeToStr(1e300), QString());

    // Every day of eight centuries agrees with QDate's calendar.
    const QDate from(1600, 1, 1), to(2400, 12, 31);
    // The loop covers more than 290,000 days, so it stops after five mismatches to keep a
    // systematic error from flooding the log.
    int mismatches = 0;
    for (QDate d = from; d <= to && mismatches < 5; d = d.addDays(1)) {
        const QString got = formatDateTime(QStringLiteral("dd/mm/yyyy"), toDays(d));
        // QDate's own patterns write the month as MM, since mm means minutes there.
        if (got != d.toString(QStringLiteral("dd/MM/yyyy"))) {
            ADD_FAILURE() << d.toString(Qt::ISODate).toStdString() << " formatted as " << got.toStdString();
            ++mismatches;
        }
    }
}

TEST(StrToDateTime, ShortDateWithOptionalTime)
{
    EXPECT_EQ(strToDateTime(QStringLiteral("05/03/2024")), dt(2024, 3, 5));
    EXPECT_EQ(strToDateTime(QStringLiteral("5/3/2024")), dt(2024, 3, 5));
    // The comparison takes plain doubles, hence the dereference, and it tolerates a difference in
    // the last bits of the time fraction.
    EXPECT_DOUBLE_EQ(*strToDateTime(QStringLiteral("05/03/2024 14:07")), dt(2024, 3, 5, 14, 7));
    EXPECT_DOUBLE_EQ(*strToDateTime(QStringLiteral("05/03/2024 14:07:09")), dt(2024, 3, 5, 14, 7, 9));
    // A day that does not exist is refused, not carried over into March. In the same way hour 25
    // below refuses the whole text and does not fall back to the date alone.
    EXPECT_EQ(strToDateTime(QStringLiteral("31/02/2024")), std::nullopt);
    EXPECT_EQ(strToDateTime(QStringLiteral("2024-03-05")), std::nullopt);
    EXPECT_EQ(strToDateTime(QStringLiteral("05/03/2024 25:00")), std::nullopt);
    EXPECT_EQ(strToDateTime(QStringLiteral("")), std::nullopt);
    EXPECT_EQ(strToDateTime(QStringLiteral("aa/bb/cccc")), std::nullopt);
}

TEST(DateTimeToStr, TimeOnlyWhenNotMidnight)
{
    EXPECT_EQ(dateTimeToStr(dt(2024, 3, 5)), QStringLiteral("05/03/2024"));
    EXPECT_EQ(dateTimeToStr(dt(2024, 3, 5, 8, 0, 1)), QStringLiteral("05/03/2024 08:00:01"));
    // Text written to the second reads back as the identical double, so a value without
    // milliseconds survives the round trip.
    EXPECT_EQ(*strToDateTime(dateTimeToStr(dt(1999, 12, 31, 23, 59, 59))), dt(1999, 12, 31, 23, 59, 59));
}

TEST(ValueConversions, FollowTheLocale)
{
    FormatSettings::Scope scope(FormatSettings::comma());
    EXPECT_EQ(Value::floating(1.5).toText(), QStringLiteral("1,5"));
    EXPECT_EQ(Value::floating(12.0).toText(), QStringLiteral("12"));
    EXPECT_EQ(Value::integer(-3).toText(), QStringLiteral("-3"));
    EXPECT_EQ(Value::null().toText(), QString());
    EXPECT_EQ(Value::dateTime(dt(2024, 3, 5)).toText(), QStringLiteral("05/03/2024"));
    // Conversion to an integer cuts toward zero: -2.9 gives -2, not -3.
    EXPECT_EQ(Value::floating(-2.9).toInt(), -2);
    EXPECT_EQ(Value::text(QStringLiteral("1,25")).toDouble(), 1.25);
    EXPECT_EQ(Value::text(QStringLiteral("17")).toInt(), 17);
    EXPECT_EQ(Value::text(QStringLiteral("05/03/2024")).toDateTime(), dt(2024, 3, 5));
    EXPECT_THROW(Value::text(QStringLiteral("1.25")).toDouble(), ConversionError);
    EXPECT_THROW(Value::text(QStringLiteral("x")).toInt(), ConversionError);
    EXPECT_THROW(Value::text(QStringLiteral("32/01/2024")).toDateTime(), ConversionError);
    // A float outside the integer range throws, while a null below quietly converts to 0.
    EXPECT_THROW(Value::floating(1e300).toInt(), ConversionError);
    EXPECT_EQ(Value::null().toInt(), 0);
    // Integer and float values compare by number, but text never equals a number, and null differs
    // from empty text.
    EXPECT_EQ(Value::integer(2), Value::floating(2.0));
    EXPECT_NE(Value::integer(2), Value::text(QStringLiteral("2")));
    EXPECT_NE(Value::null(), Value::text(QString()));
    {
        FormatSettings::Scope p(FormatSettings::point());
        EXPECT_EQ(Value::floating(1.5).toText(), QStringLiteral("1.5"));
        // Conversions use the settings in force at the time of the call: the text that gave 1.25
        // under comma now throws.
        EXPECT_THROW(Value::text(QStringLiteral("1,25")).toDouble(), ConversionError);
    }
}

} // namespace
