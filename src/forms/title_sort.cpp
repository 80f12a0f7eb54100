/*
 * Rewrites a query's text so that it sorts by one quoted column, replacing the sort added by an
 * earlier call.
 */
#include "forms/title_sort.h"

namespace forms {

QString quotedIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QStringList orderByTitle(const QStringList &sql, const QString &fieldName)
{
    QStringList out = sql;
    qsizetype marker = -1;
    for (qsizetype i = 1; i < out.size(); ++i)
        if (out.at(i).contains(kOrderByMarker))
            marker = i;
    if (marker >= 0)
        out.erase(out.begin() + marker, out.end());
    else
        out.append(kWhereMarker);
    // Both branches are followed by the same two lines, so the result can be passed in again with
    // another field.
    out.append(kOrderByMarker);
    out.append(QStringLiteral("ORDER BY ") + quotedIdentifier(fieldName));
    return out;
}

} // namespace forms
