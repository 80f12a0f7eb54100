#pragma once
// The SQL texts of the lookup dialogs, as plain functions over lists of lines.
//
// The word-search dialogs wrap the caller's SELECT in an outer query whose text keeps two marker
// lines; a search writes its filter line after the WHERE marker, a title sort its order line after
// the ORDER BY marker:
//   SELECT * FROM (
//   <the caller's SQL, one item>
//   )
//   /* Clausula WHERE */
//   WHERE Upper("Cliente") LIKE '%ABC%'        (after a search)
//   /* Clausula ORDER BY */
//   ORDER BY "Cliente"                         (after a sort, or with an initial order field)
//
// The searched value travels as a text literal between single quotes with every single quote
// doubled, so whatever the user types stays inside the literal.

#include <QString>
#include <QStringList>

namespace lookup {

// Lookup styles.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// The case modes of the word search: "&Maiúsculas", "Mi&núsculas", "&Idêntico".
enum class CaseMode { Upper, Lower, Identical };

// Operator lists, in the order of each dialog's operator box.
QStringList operatorsPesquisaGlobal5();   // Iniciado, Finalizado, Contendo, =, <, <=, >, >=, <>
QStringList operatorsPesquisaGlobal2();   // Contendo, Iniciado, Finalizado, =, <, <=, >, >=, <>
// An operator as the operator list shows it, in the user's language (the list's data is the operator).
QString operatorText(const QString &operador);

// 'text' with every single quote doubled.
QString textLiteral(const QString &text);

// The comparison that follows the column expression of a filter line; ends with one blank.
QString Predicado(const QString &operador, const QString &valor);

// "WHERE " + column expression + " " + Predicado: the value and the expression follow the case mode.
QString filterLine(const QString &fieldName, CaseMode mode, const QString &operador, const QString &typed);

// The text Open starts from; with an order field its order line follows the ORDER BY marker.
QStringList wordSearchSql(const QString &callerSql, const QString &orderField = {});

// The text with `filter` as its only filter line (the previous one replaced), the order kept.
QStringList withFilterLine(const QStringList &sql, const QString &filter);

// The text ordered by `fieldName`: the ORDER BY marker and what follows it are replaced by the
// marker and "ORDER BY <quoted name>".
QStringList withTitleOrder(const QStringList &sql, const QString &fieldName);

// Multi-selection lookup: MontaConsulta's text and the active-flag line of a search.
QStringList multiSelectionSql(const QString &callerSql);
// " AND FLAG = 1 " (only active), " AND FLAG = 0 " (only inactive), empty (both).
QString activeFlagLine(const QString &flagName, bool ativos, bool inativos);
// The multi-selection text ordered by `fieldName`: the order line goes last, after the
// active-flag line, which stays.
QStringList withTrailingOrder(const QStringList &sql, const QString &fieldName);

// Single-choice lookup: the pattern its search writes into the WordSearch parameter.
enum class SearchMode { Conteudo, IniciadoPor, FinalizadoPor };
QString wordSearchPattern(const QString &typed, SearchMode mode);

// Single-choice lookup: the caller's text T (each line ended by CR LF) re-sorted by a title click:
// one line holding the head, the caller's filter after its first "where" and an order by the
// clicked column, alternating ascending and descending on repeated clicks.
QString sortByTitleText(const QString &text, const QString &fieldName);

} // namespace lookup
