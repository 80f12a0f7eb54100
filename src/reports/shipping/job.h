#pragma once
// One run of the shipping report from start to end, the same for the command line, the form, the
// preview and the benchmarks: company set-up, descriptions, checks, layout choice, the two
// queries, the prepared layout with its pipelines, and the outputs through the exporters.
//
// A window keeps one job: it edits state(), calls execute(), shows report() in a preview
// (report::ScreenPageSource) and prints or exports with exportTo(). No widgets here. What every
// report run does with its result (readers, progress, exporters) is the skeleton's
// (reports::ReportJob); this class adds the shipping report's own steps.

#include "reports/common/report_job.h"
#include "reports/shipping/layouts.h"
#include "reports/shipping/run.h"

#include "data/alias.h"
#include "output/exporter.h"

#include <functional>
#include <memory>

namespace report { class Pipeline; class QueryPipeline; }

namespace shipping {

class ShippingJob final : public reports::ReportJob {
public:
    using Outcome = ShippingQueries::Outcome;
    using Result = ShippingQueries::Result;
    // Rows read so far by an output ("relatório" while the report reads the main query).
    using Progress = std::function<void(const QString &what, qint64 rows)>;

    explicit ShippingJob(const QString &alias = data::hostAlias());
    ~ShippingJob();
    ShippingJob(const ShippingJob &) = delete;
    ShippingJob &operator=(const ShippingJob &) = delete;

    // The filters the next execute() runs with; the layouts read it while pages are produced.
    FilterState &state() { return state_; }
    const FilterState &state() const { return state_; }

    // Company set-up: the companies granted to the user; choosing one loads its order-entry
    // mode and the user's region flag. False (state unchanged) when the code is not granted.
    std::vector<Company> companies() const;
    bool selectCompany(qint64 code);
    void selectCompany(const Company &company);

    // The description label of a code row from the database; describeTicked() does every
    // ticked code row, in the form's order.
    void describe(CodeField field);
    void describeTicked();

    // Checks, layout choice, composition, the main query and, when it has rows, the summary.
    // The state changes as the form's would (the synthetic layout unticks the box-number row).
    const Result &execute();
    const Result &result() const { return result_; }
    bool ready() const { return result_.outcome == Outcome::Ready; }
    const RunPlan &plan() const { return result_.plan; }

    // Layout choice, composition and the main query alone, nothing checked (benchmarks).
    db::Query &openMainQueryOnly();

    // After a run with rows, report() gives the layout for the plan, prepared for the run (notes,
    // traceability column, order detail, document title and author) with both pipelines bound;
    // rows() gives Q_Expedicao (reports::ReportJob).

    // The main query's text and parameters opened in a query of its own, on its first row: the
    // rows of the report being shown, read without moving the report's place.
    std::unique_ptr<db::Query> openRowsApart();

    ShippingLayouts &layouts();
    report::Pipeline &summaryPipeline();
    db::Query &mainQuery() { return queries_.Q_Expedicao; }      // Q_Expedicao
    db::Query &summaryQuery() { return queries_.Q_ResumoAbate; } // Q_ResumoAbate

private:
    void prepareRun() override;
    report::Report &layoutForRun() override;
    void reopenRows() override;

    QString alias_;
    FilterState state_;
    ShippingQueries queries_;
    Result result_;
    std::unique_ptr<ShippingLayouts> layouts_;
    std::unique_ptr<report::QueryPipeline> summary_;
    QString author_;   // the database user, read once per run
};

} // namespace shipping
