/*
 * Scans SQL text once from left to right, jumping over comments and quoted text, and records each
 * colon marker by its offset. The other two functions work from that list: one folds the names to
 * upper case and drops repeats, the other splices question marks into the text. The offsets fit
 * only the string that was scanned, so replacement must get that same text.
 */
#include "db/sql_params.h"

#include <QHash>
#include <QSet>

namespace db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Brackets close with their counterpart; another delimiter closes itself, as in q'!text!'.
QChar closingOf(QChar open)
{
    switch (open.unicode()) {
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '(': return QLatin1Char(')');
    case '<': return QLatin1Char('>');
    default: return open;
    }
}

} // namespace

std::vector<ParamMarker> findParamMarkers(const QString &sql)
{
    std::vector<ParamMarker> out;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1StringView("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') && i + 2 < n
                   && (i == 0 || !isNameChar(sql.at(i - 1)))) {
            // Oracle alternative quoting: q'[ ... ]'
            const QChar close = closingOf(sql.at(i + 2));
            // Only the closing delimiter directly followed by a quote ends the literal, so the
            // apostrophe in q'[it's]' is plain content.
            int j = i + 3;
            while (j + 1 < n && !(sql.at(j) == close && sql.at(j + 1) == QLatin1Char('\'')))
                ++j;
            i = j + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {   // doubled quote
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing quote j is n, and the scan ends.
            i = j + 1;
        } else if (c == QLatin1Char(':')) {
            if (next == QLatin1Char(':')) {   // "::" is not a marker
                i += 2;
                continue;
            }
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            // A colon without a name, as in ":=", is passed over. In "a=:x" the marker gets start
            // 2, length 2 and name "x".
            if (j > i + 1)
                out.push_back({i, j - i, sql.mid(i + 1, j - i - 1)});
            i = j > i + 1 ? j : i + 1;
        } else {
            ++i;
        }
    }
    return out;
}

QStringList distinctParamNames(const std::vector<ParamMarker> &markers)
{
    QStringList names;
    QSet<QString> seen;
    for (const auto &m : markers) {
        const QString u = m.name.toUpper();
        if (!seen.contains(u)) {
            seen.insert(u);
            names << u;
        }
    }
    return names;
}

// With numbered set, ":a + :b + :A" becomes "?1 + ?2 + ?1" and order gains A, B, A; otherwise each
// marker becomes a plain "?".
QString replaceParamMarkers(const QString &sql, const std::vector<ParamMarker> &markers, bool numbered,
                            QStringList *order)
{
    const QStringList names = distinctParamNames(markers);
    QHash<QString, int> number;
    for (int k = 0; k < names.size(); ++k)
        number.insert(names[k], k + 1);
    QString out;
    out.reserve(sql.size());
    int pos = 0;
    for (const auto &m : markers) {
        // Copies the text since the previous marker, which needs the markers in ascending order,
        // as findParamMarkers() returns them.
        out += QStringView(sql).mid(pos, m.start - pos);
        const QString u = m.name.toUpper();
        if (numbered)
            out += QLatin1Char('?') + QString::number(number.value(u));
        else
            out += QLatin1Char('?');
        // Appends without clearing, so names already in the caller's list stay in front.
        if (order)
            *order << u;
        pos = m.start + m.length;
    }
    out += QStringView(sql).mid(pos);
    return out;
}

} // namespace db
