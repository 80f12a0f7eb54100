#pragma once
// The example report, "Relação de Empresas": the companies granted to the user, optionally from a
// code on and of one state. Built on the report skeleton (reports/common) exactly as
// docs/adding-a-report.md describes; no widgets here.

#include "reports/common/composed_query.h"
#include "reports/common/report_job.h"
#include "reports/common/run_contract.h"

#include "data/alias.h"
#include "db/query.h"

#include <QString>
#include <memory>
#include <optional>

namespace report { class Report; }

namespace example {

// What the form shows (step 3: filters as plain data).
struct CompanyFilter {
    bool codeTicked = false;   // cbCodigo
    qint64 minCode = 0;        // nEditCodigo
    bool ufTicked = false;     // cbUf
    QString uf;                // sEditUf
    QString title;             // EdtTitulo; empty: the layout's own title
};

// The code range and a refused run (the message and the control the form focuses) are the
// skeleton's.
using reports::kMaxCode;
using reports::CheckFailure;

// Checks before a run, in the form's order.
std::optional<CheckFailure> checkFilter(const CompanyFilter &f);

// The SQL texts of the library (":/example/sql/<name>.sql").
QStringList sqlLines(const QString &name);

// The main query's text and parameters for the filter.
reports::ComposedQuery composeCompanies(const CompanyFilter &f);

// One run of the report (step 5: the job on the skeleton).
class CompanyListJob final : public reports::ReportJob {
public:
    using Outcome = reports::Outcome;
    using Result = reports::RunResult;

    explicit CompanyListJob(const QString &alias = data::hostAlias());
    ~CompanyListJob();

    CompanyFilter &filter() { return filter_; }

    // Checks, composition and the main query.
    const Result &execute();
    const Result &result() const { return result_; }

private:
    void prepareRun() override;
    report::Report &layoutForRun() override;
    void reopenRows() override;
    void openQuery();

    CompanyFilter filter_;
    db::Query Q_Empresas;
    reports::ComposedQuery composed_;
    Result result_;
    std::unique_ptr<report::Report> layout_;
    QString author_;
};

using reports::kNadaParaImprimir;

} // namespace example
