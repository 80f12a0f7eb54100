/*
 * Lays out one line of option help and reads codes and periods from option values. The parsers
 * print nothing: an empty result means failure, and the caller words the message.
 */
#include "reports/common/option_rows.h"

#include "db/calendar.h"
#include "reports/common/run_contract.h"

#include <QRegularExpression>

namespace reports {

QString optionHelpLine(const QString &name, const QString &valueName, const QString &help)
{
    constexpr qsizetype kHelpColumn = 22;
    QString column = QStringLiteral("  --") + name;
    if (!valueName.isEmpty())
        column += QLatin1Char(' ') + valueName;
    if (help.isEmpty())
        return column + QLatin1Char('\n');
    // A column of exactly 22 characters goes to the second form too, since no blank would be left
    // between it and the help.
    if (column.size() < kHelpColumn)
        return column.leftJustified(kHelpColumn) + help + QLatin1Char('\n');
    return column + QLatin1Char('\n') + QString(kHelpColumn, QLatin1Char(' ')) + help + QLatin1Char('\n');
}

std::optional<qint64> parseCode(const QString &text)
{
    // Signs, decimals and inner blanks do not match, and fifteen digits always fit a qint64, so
    // the conversion below cannot overflow.
    static const QRegularExpression digits(QStringLiteral("^\\s*\\d{1,%1}\\s*$").arg(kCodeDigits));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.trimmed().toLongLong();
}

std::optional<Period> parsePeriod(const QString &value, bool withTime, bool oneDateOrDash, QString *badPart)
{
    // ".." is tried first and "-" only when it is absent. With oneDateOrDash, "01/02/2024" stays
    // one part and is doubled into a one-day period; "a..b..c" gives three parts and is refused
    // without a bad part.
    QStringList parts = value.split(QStringLiteral(".."));
    if (parts.size() == 1 && oneDateOrDash && !withTime)
        parts = value.split(QLatin1Char('-'));
    if (parts.size() == 1 && oneDateOrDash)
        parts.append(parts.first());
    if (parts.size() != 2)
        return std::nullopt;
    const std::optional<double> a = db::parseDayMonthYear(parts[0], withTime);
    const std::optional<double> b = db::parseDayMonthYear(parts[1], withTime);
    if (!a || !b) {
        // When both ends are unreadable, the start is the one named.
        if (badPart)
            *badPart = !a ? parts[0] : parts[1];
        return std::nullopt;
    }
    return Period{*a, *b};
}

} // namespace reports
