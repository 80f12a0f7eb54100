#pragma once
// Process-wide format settings and the one formatter of the display patterns the product uses.

#include <QChar>
#include <QString>
#include <optional>

namespace db {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");   // host notation: dd, mm, yyyy

    // The process-wide instance. Initialised from the user locale (QLocale::system()) on first use,
    // with the short date format fixed to "dd/mm/yyyy".
    static FormatSettings &current();
    // Scoped override for tests and for a locale chosen on the command line.
    class Scope;
    static FormatSettings comma() { return {}; }
    static FormatSettings point() { FormatSettings s; s.decimalSeparator = '.'; s.thousandSeparator = ','; return s; }
};

// Defined out of the struct: it holds a whole FormatSettings.
class FormatSettings::Scope {
public:
    explicit Scope(const FormatSettings &s) : saved_(current()) { current() = s; }
    ~Scope() { current() = saved_; }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
private:
    FormatSettings saved_;
};

// Display patterns of numbers: "#,0.000;-#,0.000", "0.000", ",0", "0", "#,##0.00" and the like
// (sections split by ';' for positive;negative;zero, '0' and '#' digits, ',' anywhere before the
// decimal point = thousands grouping, '.' = decimal point). Output uses the settings' separators.
QString formatFloat(const QString &pattern, double value, const FormatSettings &fs = FormatSettings::current());

// General numeric form (shortest round-trip, up to 15 significant digits, no exponent for common
// magnitudes), with the locale's decimal separator: 12 -> "12", 1.5 -> "1,5".
QString floatToStr(double value, const FormatSettings &fs = FormatSettings::current());

// Text to number with the locale's decimal separator; surrounding blanks allowed; no thousands.
std::optional<double> strToFloat(const QString &text, const FormatSettings &fs = FormatSettings::current());
std::optional<qint64> strToInt(const QString &text);

// Date-time patterns in host notation: dd, d, mm, m, yyyy, yy, hh, h, nn, n, ss, s, and literal
// text; "DD/MM/YYYY HH:NN" and "dd/mm/yyyy" are case-insensitive. mm right after hh means minutes.
QString formatDateTime(const QString &pattern, double days);
// Date text in the short date format (dd/mm/yyyy), optionally followed by a time hh:nn[:ss].
std::optional<double> strToDateTime(const QString &text, const FormatSettings &fs = FormatSettings::current());
// The short date form of a date-time, plus " hh:nn:ss" when it has a time of day.
QString dateTimeToStr(double days, const FormatSettings &fs = FormatSettings::current());

} // namespace db
