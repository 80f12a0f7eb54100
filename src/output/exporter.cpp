/*
 * Turns a format value into a stateless object that forwards a report run to the function
 * producing that output. PDF and printer draw the source's report layout; the spreadsheet and CSV
 * kinds read its query rows instead. Callers take an object from the factory, then call write,
 * where failures travel as exceptions rather than in the result.
 */
#include "output/exporter.h"

#include "report/model.h"
#include "report/output.h"

namespace output {

namespace {

class PdfExporter : public Exporter {
public:
    QString name() const override { return QStringLiteral("PDF"); }
    QString suffix() const override { return QStringLiteral("pdf"); }
    ExportResult write(ExportSource &source, const ExportTarget &target) const override
    {
        return {true, report::writePdf(source.report(), target.path).pages};
    }
};

class PrinterExporter : public Exporter {
public:
    QString name() const override { return QStringLiteral("Impressora"); }
    QString suffix() const override { return {}; }
    ExportResult write(ExportSource &source, const ExportTarget &target) const override
    {
        // The page count stays 0 even after printing, so only the flag tells a cancelled dialog
        // from a finished job.
        return {report::printReport(source.report(), target.showPrintDialog, target.printer), 0};
    }
};

class XlsxTypedExporter : public Exporter {
public:
    QString name() const override { return QStringLiteral("Excel"); }
    QString suffix() const override { return QStringLiteral("xlsx"); }
    ExportResult write(ExportSource &source, const ExportTarget &target) const override
    {
        // The extra tables are built in full before the writer starts, while the main rows are
        // streamed.
        writeXlsxTyped(source.rows(), target.path, target.progress, source.moreSheets());
        return {true, 0};
    }
};

class XlsxFromTextExporter : public Exporter {
public:
    QString name() const override { return QStringLiteral("Excel (texto)"); }
    QString suffix() const override { return QStringLiteral("xlsx"); }
    ExportResult write(ExportSource &source, const ExportTarget &target) const override
    {
        // 0 sets no column limit: with 10 fields all 10 are written, where 3 would keep the first
        // three.
        writeXlsxFromText(source.rows(), target.path, 0, target.progress, source.moreSheets());
        return {true, 0};
    }
};

class CsvExporter : public Exporter {
public:
    QString name() const override { return QStringLiteral("CSV"); }
    QString suffix() const override { return QStringLiteral("csv"); }
    ExportResult write(ExportSource &source, const ExportTarget &target) const override
    {
        // Extra worksheets are not asked for here, so a source's further tables don't reach the
        // CSV.
        writeCsv(source.rows(), target.path, target.progress);
        return {true, 0};
    }
};

} // namespace

std::unique_ptr<Exporter> makeExporter(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Pdf: return std::make_unique<PdfExporter>();
    case ExportFormat::Printer: return std::make_unique<PrinterExporter>();
    case ExportFormat::XlsxTyped: return std::make_unique<XlsxTypedExporter>();
    case ExportFormat::XlsxFromText: return std::make_unique<XlsxFromTextExporter>();
    case ExportFormat::Csv: return std::make_unique<CsvExporter>();
    }
    // Reached only by a value outside the enumerators.
    return nullptr;
}

QList<ExportFormat> exportFormats()
{
    // Kept by hand beside the factory's switch: a new format needs an entry in both.
    return {ExportFormat::Pdf, ExportFormat::Printer, ExportFormat::XlsxTyped, ExportFormat::XlsxFromText,
            ExportFormat::Csv};
}

} // namespace output
