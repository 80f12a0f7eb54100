#pragma once
// Where a finished report run goes: one small interface per output kind (PDF file, printer,
// spreadsheet under either writer's rules, CSV) and a factory. The command line, the preview and
// the export dialog all write through it.

#include "output/spreadsheet.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

class QPrinter;

namespace db { class Query; }
namespace report { class Report; }

namespace output {

// What a report run hands to an exporter. Both calls may be made more than once: each gives the
// rows from the first one again.
class ExportSource {
public:
    // The printed layout, prepared for the run, with its pipelines bound.
    virtual report::Report &report() = 0;
    // The main query on its first row, as the run opened it (spreadsheet outputs).
    virtual db::Query &rows() = 0;
    // Worksheets a workbook carries after the rows' (none by default), made when it is written.
    virtual QList<SheetTable> moreSheets() { return {}; }

protected:
    ~ExportSource() = default;
};

struct ExportTarget {
    QString path;                   // file outputs
    QPrinter *printer = nullptr;    // printer output: the device (null: the report's printer)
    bool showPrintDialog = false;   // printer output: ask first (page range allowed)
    RowProgress progress;           // spreadsheet outputs: after every written row
};

struct ExportResult {
    bool written = false;   // false only when the print dialog was cancelled
    int pages = 0;          // report outputs
};

class Exporter {
public:
    virtual ~Exporter() = default;
    // Shown in choices and messages.
    virtual QString name() const = 0;
    // File suffix without the dot; empty when the output is no file (printer).
    virtual QString suffix() const = 0;
    // Throws report::ReportError, SpreadsheetError or db::DatabaseError.
    virtual ExportResult write(ExportSource &source, const ExportTarget &target) const = 0;
};

enum class ExportFormat {
    Pdf,
    Printer,
    XlsxTyped,      // cells typed from the fields (exportar_excel2)
    XlsxFromText,   // cells typed from the display text (exportar_excel)
    Csv,
};

std::unique_ptr<Exporter> makeExporter(ExportFormat format);
// Every format, in the order a choice lists them.
QList<ExportFormat> exportFormats();

} // namespace output
