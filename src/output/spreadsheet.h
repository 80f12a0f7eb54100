#pragma once
// Spreadsheet writers over an open query. Rows are streamed: the query is read forward once and
// the workbook keeps none of them (output/xlsx_writer.h). The XLSX writers hand the rows read to a
// thread of their own that formats and compresses the cells (a few hundred rows at a time), and
// return once everything is written.

#include "common/error.h"
#include "db/value.h"

#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

namespace db { class Query; }

namespace output {

class SpreadsheetError : public korva::Error {
public:
    explicit SpreadsheetError(const QString &msg) : korva::Error(msg) {}
};

// Called after every row read with the number of rows read so far.
using RowProgress = std::function<void(qint64)>;

// A small worksheet given whole, written after the query's: row by row, each value a cell (null:
// none; integer and float: a number; date-time: a date; text: text). A column takes the width of
// its longest text.
struct SheetTable {
    QString name;
    QList<QList<db::Value>> rows;
};

// exportar_excel2's rules: first worksheet "Relatório" plus a second, empty one; row 1 holds the
// fields' display names; each cell is typed from its field: float and integer fields as numbers,
// date and date-time fields as date-times, anything else (text, money, BCD, nulls) as the field's
// display text. An existing file is overwritten. Throws SpreadsheetError (also past a worksheet's
// 1,048,576 rows) or db::DatabaseError; a failed run leaves no file. With `more` those worksheets
// follow "Relatório" in place of the empty one.
void writeXlsxTyped(db::Query &q, const QString &path, const RowProgress &progress = {},
                    const QList<SheetTable> &more = {});

// exportar_excel's rules: one worksheet; for each record the first `numeroTotalColunas` fields
// (all when 0); the header of display names is written with the first record; a cell is a number
// when the field's text reads as one (user locale), else a date-time when it reads as a date in
// the short date format, else text; a column narrower than a header widens to its length + 3,
// narrower than a value's text to its length + 10.
// `more` follow as in writeXlsxTyped.
void writeXlsxFromText(db::Query &q, const QString &path, int numeroTotalColunas = 0,
                       const RowProgress &progress = {}, const QList<SheetTable> &more = {});

// Plain CSV (separator ';', fields quoted when needed, UTF-8): header of display names, then one
// line per record with each field's display text.
void writeCsv(db::Query &q, const QString &path, const RowProgress &progress = {});

} // namespace output
