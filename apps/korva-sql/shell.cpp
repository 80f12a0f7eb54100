/*
 * Splits scripts into statements, reads NAME=VALUE[:TYPE] arguments and turns result values into
 * text, without touching a database or the process's streams. The statement functions share one
 * scanner that skips leading blanks and comments to find the first keyword, which decides whether
 * a text is a PL/SQL block and whether it returns rows. For output, cellText() makes the single
 * cells, the caller gathers them in a ResultTable, and formatAligned() or formatCsv() lays the
 * table out.
 */
#include "shell.h"

#include "db/calendar.h"
#include "db/format.h"

#include <QRegularExpression>
#include <cmath>

namespace korvasql {

namespace {

// Position of the first character past leading blanks and comments.
int skipBlanksAndComments(const QString &sql)
{
    int i = 0;
    const int n = sql.size();
    while (i < n) {
        if (sql.at(i).isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            // A line comment ends after its line break: in "-- a\nselect" the break is at 4, so
            // scanning goes on at 5. Without a break the comment reaches to the end of the text.
            const int e = sql.indexOf(QLatin1Char('\n'), i);
            i = e < 0 ? n : e + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const int e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            break;
        }
    }
    return i;
}

// First keyword of a statement, past blanks and comments.
QString firstKeyword(const QString &sql)
{
    const int n = sql.size();
    const int i = skipBlanksAndComments(sql);
    int j = i;
    while (j < n && (sql.at(j).isLetter() || sql.at(j) == QLatin1Char('_')))
        ++j;
    // Empty when the text ends or starts with anything but a letter or underscore. Upper case lets
    // callers compare with one spelling.
    return sql.mid(i, j - i).toUpper();
}

bool isBlock(const QString &sql)
{
    const QString k = firstKeyword(sql);
    return k == QLatin1String("BEGIN") || k == QLatin1String("DECLARE");
}

} // namespace

// Collects lines in current until a terminator is met; flush then trims the blank lines, stores
// the statement if anything but comments is left, and starts afresh. The statements come back in
// script order, with their lines joined by "\n" whatever break the script used.
QStringList splitStatements(const QString &script)
{
    QStringList out;
    QStringList current;
    auto flush = [&] {
        // Blank lines around a statement are not part of it.
        while (!current.isEmpty() && current.first().trimmed().isEmpty())
            current.removeFirst();
        while (!current.isEmpty() && current.last().trimmed().isEmpty())
            current.removeLast();
        const QString s = current.join(QLatin1Char('\n'));
        // Nothing but comments (a note at the end of a script) is no statement.
        if (skipBlanksAndComments(s) < s.size())
            out << s;
        current.clear();
    };
    // "\r\n" stands first so that it counts as one break and not as two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    for (const QString &line : script.split(lineBreak)) {
        // The whole line must be "/", so a division inside an expression does not end the
        // statement. A PL/SQL block ends only here or at the end of the script.
        if (line.trimmed() == QLatin1String("/")) {
            flush();
            continue;
        }
        current << line;
        // The test needs the statement from its start, because the keyword may stand lines above:
        // after a "DECLARE" line, "x number;" must not end the block.
        const QString text = current.join(QLatin1Char('\n'));
        if (!isBlock(text) && line.trimmed().endsWith(QLatin1Char(';'))) {
            QString &last = current.last();
            // Cuts at the last ";" of the line, along with any blanks behind it: "select 1; "
            // becomes "select 1".
            last = last.left(last.lastIndexOf(QLatin1Char(';')));
            if (last.trimmed() == QLatin1String("/"))   // "/;": the terminator, not part of the text
                current.removeLast();
            flush();
        }
    }
    // The last statement needs no terminator.
    flush();
    return out;
}

QString normaliseStatement(const QString &sql)
{
    // A block keeps its closing ";", which is part of PL/SQL syntax after END.
    if (isBlock(sql))
        return sql;
    QString s = sql;
    int end = s.size();
    // Finds the end of the text past trailing blanks. For "select 1;  " end goes from 11 to 9, the
    // ";" is at 8, and truncate(8) leaves "select 1". Without a ";" the text is returned
    // unchanged, blanks included.
    while (end > 0 && s.at(end - 1).isSpace())
        --end;
    if (end > 0 && s.at(end - 1) == QLatin1Char(';'))
        s.truncate(end - 1);
    return s;
}

bool returnsRows(const QString &sql)
{
    const QString k = firstKeyword(sql);
    return k == QLatin1String("SELECT") || k == QLatin1String("WITH");
}

std::optional<ParamArg> parseParam(const QString &arg, QString &error)
{
    const int eq = arg.indexOf(QLatin1Char('='));
    // Refuses both a missing "=" (-1) and an empty name (0). The first "=" splits, so the value
    // may hold others.
    if (eq <= 0) {
        error = QStringLiteral("Bad parameter '%1': expected NAME=VALUE[:TYPE]").arg(arg);
        return std::nullopt;
    }
    ParamArg p;
    p.name = arg.left(eq).trimmed().toUpper();
    // ":id=5" and "id=5" both give the name ID.
    if (p.name.startsWith(QLatin1Char(':')))
        p.name.remove(0, 1);
    QString value = arg.mid(eq + 1);
    QString type = QStringLiteral("string");
    // Only a known type at the very end counts, so "10:30" stays a string. A text that itself ends
    // in ":date" can be given as "a:date:string", where only the last suffix is taken off.
    static const QRegularExpression typed(QStringLiteral(":(string|integer|float|date|datetime)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = typed.match(value);
    if (m.hasMatch()) {
        type = m.captured(1).toLower();
        value.chop(m.capturedLength(0));
    }
    if (type == QLatin1String("string")) {
        p.type = db::FieldType::String;
        p.value = db::Value::text(value);
    } else if (type == QLatin1String("integer")) {
        bool ok = false;
        // ok is also false for a number beyond 64 bits, so it is refused and not cut short.
        const qint64 v = value.trimmed().toLongLong(&ok);
        if (!ok) {
            error = QStringLiteral("Parameter %1: '%2' is not an integer").arg(p.name, value);
            return std::nullopt;
        }
        p.type = db::FieldType::Integer;
        p.value = db::Value::integer(v);
    } else if (type == QLatin1String("float")) {
        bool ok = false;
        // A decimal comma is accepted: "1,5" gives 1.5. Thousands separators are not, as "1.234,5"
        // becomes "1.234.5" and fails.
        const double v = QString(value.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok || !std::isfinite(v)) {   // nan and inf are no values a column can hold
            error = QStringLiteral("Parameter %1: '%2' is not a number").arg(p.name, value);
            return std::nullopt;
        }
        p.type = db::FieldType::Float;
        p.value = db::Value::floating(v);
    } else {
        // Both date types share this parser and differ only in the field type set below; a time
        // typed with :date is not removed here.
        const std::optional<double> days = db::parseDayMonthYear(value);
        if (!days) {
            error = QStringLiteral("Parameter %1: '%2' is not a date (DD/MM/YYYY [HH:MI[:SS]])").arg(p.name, value);
            return std::nullopt;
        }
        p.type = type == QLatin1String("date") ? db::FieldType::Date : db::FieldType::DateTime;
        p.value = db::Value::dateTime(*days);
    }
    return p;
}

QString cellText(const db::Value &v, db::FieldType type)
{
    using T = db::Value::Type;
    if (v.isNull())
        return QString();
    const bool dateField = type == db::FieldType::Date || type == db::FieldType::DateTime;
    // SQLite has no storage class for dates, so a date column may deliver a plain number; the
    // field's type then decides that it is shown as a date. Text in such a column falls through to
    // toText(). In the pattern mm is the month and nn the minutes.
    if (v.type() == T::DateTime || (dateField && (v.type() == T::Float || v.type() == T::Integer)))
        return db::formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), v.toDouble());
    switch (v.type()) {
    case T::Integer: return QString::number(v.toInt());
    case T::Float: return db::floatToStr(v.toDouble(), db::FormatSettings::point());
    case T::Blob: return QStringLiteral("<BLOB %1 bytes>").arg(v.toBlob().size());
    default: return v.toText();
    }
}

QString formatAligned(const ResultTable &t)
{
    const int n = t.headers.size();
    std::vector<int> width(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        width[c] = t.headers[c].size();
    // Each row must hold at least as many cells as there are headers, since cells are read by
    // column index.
    for (const QStringList &r : t.rows)
        for (int c = 0; c < n; ++c)
            width[c] = std::max<int>(width[c], r[c].size());
    auto line = [&](const QStringList &cells, bool header) {
        QStringList parts;
        for (int c = 0; c < n; ++c) {
            // Headers are set to the left even over numbers, and a column without a flag counts as
            // left-aligned.
            const bool right = !header && c < int(t.rightAligned.size()) && t.rightAligned[c];
            parts << (right ? cells[c].rightJustified(width[c]) : cells[c].leftJustified(width[c]));
        }
        QString s = parts.join(QLatin1Char(' '));
        // Padding after the last column is taken off, so lines do not end in blanks.
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s + QLatin1Char('\n');
    };
    QString out = line(t.headers, true);
    QStringList dashes;
    for (int c = 0; c < n; ++c)
        dashes << QString(width[c], QLatin1Char('-'));
    out += dashes.join(QLatin1Char(' ')) + QLatin1Char('\n');
    for (const QStringList &r : t.rows)
        out += line(r, false);
    out += QStringLiteral("(%1 row%2)\n").arg(t.rows.size()).arg(t.rows.size() == 1 ? "" : "s");
    return out;
}

QString formatCsv(const ResultTable &t)
{
    // A field is quoted only when it holds a comma, a quote or a line break, and inner quotes are
    // doubled: a"b becomes "a""b". NULL arrives from cellText() as empty text, so it looks the
    // same as an empty string.
    auto field = [](const QString &s) {
        if (s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n'))
            || s.contains(QLatin1Char('\r'))) {
            QString q = s;
            q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            return QLatin1Char('"') + q + QLatin1Char('"');
        }
        return s;
    };
    auto line = [&](const QStringList &cells) {
        QStringList parts;
        for (const QString &c : cells)
            parts << field(c);
        return parts.join(QLatin1Char(',')) + QLatin1Char('\n');
    };
    QString out = line(t.headers);
    for (const QStringList &r : t.rows)
        out += line(r);
    return out;
}

} // namespace korvasql
