/*
 * Turns prefixed session rows into name=value lines, in row order, and a language text into a
 * number.
 */
#include "plugin/session_handover.h"

#include "db/format.h"

#include <limits>

namespace plugin {

QStringList parameterLines(const std::vector<SessionRow> &rows)
{
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(rows.size()));
    for (const SessionRow &r : rows) {
        if (!r.name.startsWith(kHandOverPrefix, Qt::CaseSensitive))
            continue;
        QString name = r.name;
        // remove() drops every occurrence of the prefix, not only the leading one.
        name.remove(kHandOverPrefix, Qt::CaseSensitive);
        lines << name + QLatin1Char('=') + r.cValue.toText();
    }
    return lines;
}

int languageNumber(const QString &value)
{
    const std::optional<qint64> n = db::strToInt(value);
    // The range test must precede the narrowing cast; 1..3 is not enforced here, so "7" returns 7.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return 1;
    return static_cast<int>(*n);
}

} // namespace plugin
