#pragma once
// Re-sorting a consultation query by a column title. The SQL text carries two marker lines:
// everything before "/* Clausula ORDER BY */" is the query proper, the marker and what follows
// it belong to the sort.

#include <QString>
#include <QStringList>

namespace forms {

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// A column name in double quotes, an embedded double quote doubled.
QString quotedIdentifier(const QString &name);

// The text ordered by `fieldName`: the last ORDER BY marker line other than the first line and
// everything after it are dropped (without one, the WHERE marker is appended), then the marker and
// "ORDER BY <quoted name>" are appended.
QStringList orderByTitle(const QStringList &sql, const QString &fieldName);

} // namespace forms
