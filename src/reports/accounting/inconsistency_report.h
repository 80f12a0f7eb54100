#pragma once
// The accounting inconsistency list without its window: the query text, the header texts and the
// printed layout (layouts/inconsistencias.json) fed by a pipeline over the query.

#include "report/model.h"
#include "report/query_pipeline.h"

#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;

namespace db { class Query; }

namespace accounting {

// The six lines of Q_Inconsistencia.
QStringList inconsistencySql();

// "dd/mm/yyyy a dd/mm/yyyy" of two server readings.
QString periodText(double first, double second);

// The grid footer under "Empresa": "Total:" and the row count with thousands separators.
QString totalText(qint64 rows);

// The grid's columns: field, title and width in pixels (0: the rest of the grid).
struct GridColumn {
    const char *field;
    const char *title;
    int width;
};
extern const GridColumn kGridColumns[6];

// The printed list over a query. The header labels receive the company and period texts just
// before every printing.
class InconsistencyReport {
public:
    explicit InconsistencyReport(db::Query &query);
    ~InconsistencyReport();

    report::Report &Relatorio() { return *report_; }
    void setHeader(const QString &empresa, const QString &periodo);

    // Prints on the printer (with its dialog when asked); false when the dialog was cancelled.
    bool print(bool showDialog, QPrinter *printer = nullptr);
    // Writes the list as a PDF file.
    void exportPdf(const QString &path);

private:
    std::unique_ptr<report::Report> report_;
    report::QueryPipeline pipeline_;
    QString empresa_;
    QString periodo_;
};

} // namespace accounting
