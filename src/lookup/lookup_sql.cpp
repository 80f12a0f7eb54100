/*
 * Composes and edits the SQL text of the lookups without keeping any state. The wrapped texts are
 * lists of lines in which the caller's SELECT is a single item followed by marker lines. The
 * editing functions copy the list, find the markers from the end, replace the lines that belong to
 * them and return the copy, so searches and sorts can follow one another in either order. The
 * single-choice lookup uses no markers: it gets a LIKE pattern for its parameter and a re-sort
 * that works on the plain text.
 */
#include "lookup/lookup_sql.h"

#include "forms/title_sort.h"

#include <QCoreApplication>

namespace lookup {

namespace {

// Searching backwards finds the wrapper's own marker even if the caller's SQL, which stands
// earlier in the list, contains the same text. Returns -1 when no line has it.
qsizetype lastLineContaining(const QStringList &sql, const QString &marker)
{
    for (qsizetype i = sql.size() - 1; i >= 0; --i)
        if (sql.at(i).contains(marker))
            return i;
    return -1;
}

bool isOrderLine(const QString &line)
{
    return line.startsWith(QLatin1String("ORDER BY "));
}

} // namespace

// These words are data as well as captions: Predicado compares them literally, and a word it does
// not know is written into the SQL as if it were a comparison operator. Translation therefore
// happens only in operatorText.
QStringList operatorsPesquisaGlobal5()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
            QStringLiteral(">="), QStringLiteral("<>")};
}

QStringList operatorsPesquisaGlobal2()
{
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
            QStringLiteral(">="), QStringLiteral("<>")};
}

QString operatorText(const QString &operador)
{
    static const char *const words[] = {QT_TRANSLATE_NOOP("lookup::Operators", "Iniciado"),
                                        QT_TRANSLATE_NOOP("lookup::Operators", "Finalizado"),
                                        QT_TRANSLATE_NOOP("lookup::Operators", "Contendo")};
    for (const char *w : words)
        if (operador == QLatin1String(w))
            return QCoreApplication::translate("lookup::Operators", w);
    return operador;
}

// O'Brien becomes 'O''Brien', outer quotes included.
QString textLiteral(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// The value is trimmed before the wildcards are added, so " abc " with "Contendo" gives LIKE
// '%abc%' and with "Iniciado" LIKE 'abc%'. Other operators are written as they are, with the value
// still a quoted text: ">=" and 10 give >= '10'.
QString Predicado(const QString &operador, const QString &valor)
{
    const QString v = valor.trimmed();
    const QString percent = QStringLiteral("%");
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + textLiteral(percent + v + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + textLiteral(v + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + textLiteral(percent + v) + QLatin1Char(' ');
    return operador + QLatin1Char(' ') + textLiteral(v) + QLatin1Char(' ');
}

QString filterLine(const QString &fieldName, CaseMode mode, const QString &operador, const QString &typed)
{
    const QString name = forms::quotedIdentifier(fieldName);
    QString expression;
    QString value;
    // Column and value must change case together, or a lower-case entry would miss in Upper mode.
    // For Cliente, "Iniciado" and abc, Upper mode yields WHERE Upper("Cliente") LIKE 'ABC%' and a
    // final blank.
    switch (mode) {
    case CaseMode::Upper:
        expression = QStringLiteral("Upper(") + name + QLatin1Char(')');
        value = typed.toUpper();
        break;
    case CaseMode::Lower:
        expression = QStringLiteral("Lower(") + name + QLatin1Char(')');
        value = typed.toLower();
        break;
    case CaseMode::Identical:
        expression = name;
        value = typed;
        break;
    }
    return QStringLiteral("WHERE ") + expression + QLatin1Char(' ') + Predicado(operador, value);
}

QStringList wordSearchSql(const QString &callerSql, const QString &orderField)
{
    QStringList sql{QStringLiteral("SELECT * FROM ("), callerSql, QStringLiteral(")"), forms::kWhereMarker,
                    forms::kOrderByMarker};
    const QString order = orderField.trimmed();
    if (!order.isEmpty())
        sql << QStringLiteral("ORDER BY ") + forms::quotedIdentifier(order);
    return sql;
}

QStringList withFilterLine(const QStringList &sql, const QString &filter)
{
    QStringList out = sql;
    // Without a marker of its own the text gets both at its end (the dialogs' texts always have them).
    qsizetype w = lastLineContaining(out, forms::kWhereMarker);
    if (w < 0) {
        out << forms::kWhereMarker << forms::kOrderByMarker;
        w = out.size() - 2;
    }
    qsizetype r = lastLineContaining(out, forms::kOrderByMarker);
    // Covers a missing ORDER BY marker (r is -1) as well as one standing before the WHERE marker.
    // The erase below needs w < r, and a marker placed directly after w limits it to the WHERE
    // marker itself.
    if (r < w) {
        out.insert(w + 1, forms::kOrderByMarker);
        r = w + 1;
    }
    // The marker and the previous filter line go; the marker comes back with the new line.
    out.erase(out.begin() + w, out.begin() + r);
    out.insert(w, forms::kWhereMarker);
    out.insert(w + 1, filter);
    return out;
}

// Everything from the marker to the end is dropped, so this suits texts with nothing but an order
// line there; withTrailingOrder is the variant that spares other lines.
QStringList withTitleOrder(const QStringList &sql, const QString &fieldName)
{
    QStringList out = sql;
    const qsizetype r = lastLineContaining(out, forms::kOrderByMarker);
    if (r >= 0)
        out.erase(out.begin() + r, out.end());
    out << forms::kOrderByMarker << QStringLiteral("ORDER BY ") + forms::quotedIdentifier(fieldName);
    return out;
}

QStringList multiSelectionSql(const QString &callerSql)
{
    return {QStringLiteral("SELECT T.*  FROM ("), callerSql, QStringLiteral(") T "), forms::kWhereMarker,
            forms::kOrderByMarker};
}

// Equal flags, both set or both clear, add no restriction. The line starts with AND, so it has to
// follow an existing condition.
QString activeFlagLine(const QString &flagName, bool ativos, bool inativos)
{
    if (ativos && !inativos)
        return QStringLiteral(" AND ") + flagName + QStringLiteral(" = 1 ");
    if (inativos && !ativos)
        return QStringLiteral(" AND ") + flagName + QStringLiteral(" = 0 ");
    return QString();
}

QStringList withTrailingOrder(const QStringList &sql, const QString &fieldName)
{
    QStringList out = sql;
    qsizetype r = lastLineContaining(out, forms::kOrderByMarker);
    if (r < 0) {
        out << forms::kOrderByMarker;
        r = out.size() - 1;
    }
    // Runs from the end because removeAt shifts the later lines down. Stopping above r leaves the
    // marker and the caller's SQL alone, and lines after the marker that are not order lines stay.
    for (qsizetype i = out.size() - 1; i > r; --i)
        if (isOrderLine(out.at(i)))
            out.removeAt(i);
    out << QStringLiteral("ORDER BY ") + forms::quotedIdentifier(fieldName);
    return out;
}

// No quotes are doubled here because the result is bound as a parameter value, not written into
// the SQL. An empty entry leaves only wildcards: "%%" for Conteudo, "%" for the other two modes.
QString wordSearchPattern(const QString &typed, SearchMode mode)
{
    const QString v = typed.toUpper().trimmed();
    switch (mode) {
    case SearchMode::Conteudo:
        return QLatin1Char('%') + v + QLatin1Char('%');
    case SearchMode::IniciadoPor:
        return v + QLatin1Char('%');
    case SearchMode::FinalizadoPor:
        return QLatin1Char('%') + v;
    }
    return v;
}

QString sortByTitleText(const QString &t, const QString &fieldName)
{
    // Positions as the text sees them: the first "where" and the first "order by", any case.
    const QString lower = t.toLower();
    const qsizetype w = lower.indexOf(QLatin1String("where"));
    const qsizetype o = lower.indexOf(QLatin1String("order by"));
    // The caller of this function ends each line with CR LF, so the last two characters are cut.
    // The offsets 6 and 9 below skip "where" (5) and "order by" (8) plus the one character that
    // follows each.
    const qsizetype end = std::max<qsizetype>(0, t.size() - 2);   // the final line break dropped
    auto piece = [&](qsizetype from, qsizetype to) {
        return from < to ? t.mid(from, to - from) : QString();
    };
    QString head = t;
    QString filter;
    QString order;
    if (w >= 0 && o < 0) {
        filter = piece(w + 6, end);
        head = t.left(w);
    } else if (w < 0 && o >= 0) {
        order = piece(o + 9, end);
        head = t.left(o);
    } else if (w >= 0 && o >= 0) {
        filter = piece(w + 6, o);
        order = piece(o + 9, end);
        head = t.left(w);
    }
    QString n = head;
    if (!filter.trimmed().isEmpty())
        n += QStringLiteral(" where ") + filter.trimmed();
    const QString column = forms::quotedIdentifier(fieldName);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    // The direction is read back from the text itself, so no state is needed between clicks. A
    // first click on Nome appends order by "Nome" ASC with its comment; the second finds exactly
    // that and writes DESC; the third no longer finds it and returns to ASC.
    const QString direction = t.contains(QStringLiteral(" order by ") + column + ascending)
                                  ? QStringLiteral(" DESC /* ORDER DESC */")
                                  : ascending;
    if (order != column)
        n += QStringLiteral(" order by ") + column + direction;
    return n;
}

} // namespace lookup
