#pragma once
// The run skeleton every report job stands on: what an output needs of a finished run. A job
// opens its main query in its own execute() and hands it over with runHasRows(); from then on
// report() and rows() give the run to any exporter, as often as asked and in any order, and
// exportTo() writes it. The job itself says how its layout is prepared (prepareRun, once per run),
// which layout prints (layoutForRun) and how its main query opens again (reopenRows).
//
// Reader bookkeeping: the report reads the main query through a pipeline that counts rows
// (progress "relatório"); a spreadsheet reads the query itself. When one reader follows the
// other, the query is opened again from its first row, so each output sees every row.

#include "output/exporter.h"

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <memory>

namespace report { class Pipeline; }

namespace reports {

// What a run without rows says (the forms' message box and the jobs' report()/rows()).
inline const QString kNadaParaImprimir = QString::fromUtf8(QT_TRANSLATE_NOOP("reports::CheckFailure", "Não há nada para Imprimir!!!"));

class ReportJob : public output::ExportSource {
public:
    // Rows read so far by an output ("relatório" while the report reads the main query).
    using Progress = std::function<void(const QString &what, qint64 rows)>;

    ReportJob(const ReportJob &) = delete;
    ReportJob &operator=(const ReportJob &) = delete;

    // The prepared layout of the run with its pipelines bound, reading the main query from its
    // first row, also after a spreadsheet output has read it. ReportError without rows.
    report::Report &report() override;
    // The main query on its first row as the run opened it; it is opened again when an output
    // has read it already (the report loses its place: a preview starts again after this).
    db::Query &rows() override;

    // Writes the run's result through one exporter.
    output::ExportResult exportTo(const output::Exporter &exporter, const output::ExportTarget &target);
    output::ExportResult exportTo(output::ExportFormat format, const output::ExportTarget &target);

    void setProgress(Progress progress) { progress_ = std::move(progress); }

    // Whether the last run left rows to print.
    bool hasRows() const { return main_ != nullptr; }
    // The pipeline over the main query (ReportError without rows).
    report::Pipeline &mainPipeline();

protected:
    // nothingToPrint: the message of report() and rows() when the run left no rows.
    explicit ReportJob(QString nothingToPrint);
    ~ReportJob();

    // A new run starts: the last run's pipeline, readers and preparation are dropped.
    void beginRun();
    // The run opened `mainQuery` with rows: the report reads it through the counting pipeline.
    void runHasRows(db::Query &mainQuery);
    // ReportError(nothingToPrint) when the last run left no rows.
    void requireRows() const;

    // Once per run, before its first report(): prepare the layouts and bind their pipelines.
    virtual void prepareRun() = 0;
    // The layout this run prints, its run-time texts set (document title, author).
    virtual report::Report &layoutForRun() = 0;
    // Opens the main query again on its first row, with the run's text and parameters.
    virtual void reopenRows() = 0;

private:
    class CountingPipeline;
    enum class Reader { None, Report, Rows };

    QString nothingToPrint_;
    db::Query *query_ = nullptr;
    std::unique_ptr<CountingPipeline> main_;
    bool prepared_ = false;
    Reader lastReader_ = Reader::None;
    Progress progress_;
};

} // namespace reports
