#pragma once
// Oracle's conversions between numbers, dates and text, as plain functions.
// Dates are days since 1899-12-30 (fraction = time of day). Failures throw FormatError whose
// message is Oracle's ("ORA-01843: not a valid month").

#include <QString>

namespace hostdb::bridge::fmt {

struct FormatError {
    QString message;
};

// The session's default date format (NLS_DATE_FORMAT).
inline const QString &defaultDateFormat()
{
    static const QString f = QStringLiteral("DD/MM/YYYY");
    return f;
}

// A number as Oracle prints it without a format model: 1.5 -> "1.5", 0.5 -> ".5", 3.0 -> "3".
QString numberToText(double v);
// TO_CHAR(number, fmt): '09', '0000', '999999', 'FM9999', '990.00', '9,999.99', S/MI signs.
QString toCharNumber(double v, const QString &format);
// TO_CHAR(date, fmt): DD, MM, YYYY, YY, HH24, MI, SS, MON, MONTH, DY, DAY, FM, quoted text ...
QString toCharDate(double days, const QString &format);
// TO_DATE(text, fmt); an empty format means the default format.
double toDate(const QString &text, const QString &format);
// TO_NUMBER(text): throws ORA-01722 for anything that is not a number.
double toNumber(const QString &text);
bool looksLikeNumber(const QString &text);

double roundNumber(double v, int places);   // halves away from zero, on the decimal value
double truncNumber(double v, int places);
double truncDate(double days, const QString &format);   // empty format = to the day
double addMonths(double days, int months);
double lastDay(double days);

} // namespace hostdb::bridge::fmt
