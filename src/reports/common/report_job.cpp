/*
 * Tracks one report run and lets several outputs read its single main query in turn. main_ exists
 * only while the run has rows, prepared_ holds layout preparation to once per run, and lastReader_
 * tells report() and rows() whether the query must start again. beginRun clears this state and
 * runHasRows fills it.
 */
#include "reports/common/report_job.h"

#include "db/query.h"
#include "report/model.h"
#include "report/query_pipeline.h"

namespace reports {

// The main query's pipeline, reporting the rows the report reads.
class ReportJob::CountingPipeline : public report::QueryPipeline {
public:
    CountingPipeline(db::Query &q, const Progress &p) : QueryPipeline(q), progress_(p) {}
    void next() override
    {
        // The count rises after the advance, so the first call reports 1: the row just left
        // behind.
        QueryPipeline::next();
        if (progress_)
            progress_(QStringLiteral("relatório"), ++rows_);
    }

private:
    // Refers to the job's own member, so a callback set after runHasRows is still picked up.
    const Progress &progress_;
    qint64 rows_ = 0;
};

ReportJob::ReportJob(QString nothingToPrint) : nothingToPrint_(std::move(nothingToPrint)) {}

ReportJob::~ReportJob() = default;

void ReportJob::beginRun()
{
    prepared_ = false;
    lastReader_ = Reader::None;
    main_.reset();
    query_ = nullptr;
}

void ReportJob::runHasRows(db::Query &mainQuery)
{
    // The job does not own the query, which must stay alive until the next beginRun or the last
    // output.
    query_ = &mainQuery;
    main_ = std::make_unique<CountingPipeline>(mainQuery, progress_);
}

void ReportJob::requireRows() const
{
    if (!main_)
        throw report::ReportError(nothingToPrint_);
}

report::Pipeline &ReportJob::mainPipeline()
{
    requireRows();
    return *main_;
}

report::Report &ReportJob::report()
{
    requireRows();
    if (!prepared_) {
        prepareRun();
        // Set only after prepareRun returns; if that throws, the next report() prepares again.
        prepared_ = true;
    }
    report::Report &r = layoutForRun();
    // A spreadsheet read the query on its own: closed, the pipeline opens it from the start.
    if (lastReader_ == Reader::Rows)
        query_->close();
    lastReader_ = Reader::Report;
    return r;
}

db::Query &ReportJob::rows()
{
    requireRows();
    // With no reader yet, the query still stands where the run opened it. After any reader, even
    // an earlier rows(), it has to be opened again.
    if (lastReader_ != Reader::None)
        reopenRows();
    lastReader_ = Reader::Rows;
    return *query_;
}

output::ExportResult ReportJob::exportTo(const output::Exporter &exporter, const output::ExportTarget &target)
{
    return exporter.write(*this, target);
}

output::ExportResult ReportJob::exportTo(output::ExportFormat format, const output::ExportTarget &target)
{
    // The temporary exporter lives until the whole expression ends, which is after the write.
    return exportTo(*output::makeExporter(format), target);
}

} // namespace reports
