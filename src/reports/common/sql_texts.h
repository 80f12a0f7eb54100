#pragma once
// A report's SQL texts: one ".sql" file per text in a resource folder of its library, read byte
// for byte (lines split at line feeds, trailing blanks kept). The library that holds the files
// registers its resources (Q_INIT_RESOURCE) before the first read. A line "@@<piece>" of a text is
// replaced by the lines of the skeleton's shared piece (sql/<piece>.sql here: the access clauses).

#include <QString>
#include <QStringList>

namespace reports {

// The text of "<folder>/<name>.sql" (folder as ":/<report>/sql"). db::DatabaseError when the
// library holds no such file.
QString sqlText(const QString &folder, const QString &name);
QStringList sqlLines(const QString &folder, const QString &name);

} // namespace reports
