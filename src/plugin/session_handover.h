#pragma once
// Taking over the host's database session: Database1 borrows the host's handle, the hand-over
// rows of korva.korva_session become its connection parameters, and the form language follows
// the LANGUAGE parameter.

#include "db/driver.h"
#include "db/value.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Database;
}
namespace data {
class TDataModule_Library;
}

namespace plugin {

// The prefix that marks the hand-over rows; the asterisks are plain characters.
inline const QString kHandOverPrefix = QStringLiteral("*BDE*");

struct SessionRow {
    QString name;
    db::Value cValue;
};

// Rows in n_value order to NAME=value lines: every "*BDE*" removed from the name, the value as
// text (empty when null). Rows whose name does not begin with the prefix are left out.
QStringList parameterLines(const std::vector<SessionRow> &rows);

// LANGUAGE as an integer; 1 when it is empty or not an integer.
int languageNumber(const QString &value);

// Reads the hand-over rows through `database` (which must be attached to a live connection),
// deletes them, and returns the parameter lines.
QStringList readHandOverRows(db::Database &database);

// The same through the alias "Data_Base", as one text with the lines separated by CR LF.
QString LeParametrosSessao();

// DBSync's take-over of the host's handle: closes Database1 and its datasets, attaches it to
// `handle`, reads and deletes the hand-over rows, detaches, installs the rows as the parameter
// list, attaches again and selects the language. Any failure leaves as an exception and the later
// steps do not run (a failure reading the rows leaves the language as it was).
void TakeOverHostSession(data::TDataModule_Library &module, db::ConnectionHandle handle);

} // namespace plugin
