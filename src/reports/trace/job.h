#pragma once
// One run of the recall trace ("Rastreio de Lote"): from slaughter lots, origin, days, a
// traceability code, a production order or a box to every customer that received boxes of them.
// The same for the command line, the form, the preview and the benchmark; built on the report
// skeleton (reports::ReportJob), which gives report(), rows(), exportTo() and setProgress().

#include "reports/common/company_access.h"
#include "reports/common/composed_query.h"
#include "reports/common/report_job.h"
#include "reports/trace/balance.h"
#include "reports/trace/composition.h"
#include "reports/trace/filter.h"

#include "data/alias.h"
#include "db/query.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace report { class Report; }

namespace trace {

// A company granted to the user, as the shipping form lists them (code, "(01) NAME").
using Company = reports::Company;

inline constexpr const char *kNenhumaCaixaText =
    QT_TRANSLATE_NOOP("trace::Texts", "Nenhuma caixa expedida encontrada para %1.");
inline const QString kNenhumaCaixa = QString::fromUtf8(kNenhumaCaixaText);

class TraceJob final : public reports::ReportJob {
public:
    explicit TraceJob(const QString &alias = data::hostAlias());
    ~TraceJob();

    // The filters the next execute() runs with.
    TraceFilter &filter() { return filter_; }
    const TraceFilter &filter() const { return filter_; }

    // The companies granted to the user, as the shipping form lists them.
    std::vector<Company> companies() const;

    using Outcome = reports::Outcome;
    // Customers, boxes, pieces and weights of a set of boxes.
    struct Figures {
        qint64 customers = 0, boxes = 0;
        double pieces = 0, net = 0, gross = 0;
    };
    // The delivered boxes the user sees (the figures themselves), and beside them: the same per
    // link kind (index Link - 1), the boxes sold but not shipped, and the boxes the user's grants
    // do not show (shipped or not, and those of them that left; counted, never named).
    struct Totals : Figures {
        Figures byLink[4];
        Figures naoExpedidas;
        Figures ocultas;
        Figures ocultasExpedidas;
    };
    struct Result : reports::RunResult {
        QString message;   // the check's, or kNenhumaCaixa's (Empty)
        Totals totals;     // Ready: what the first page prints
        Balance balance;   // Ready: the mass balance of the slaughters reached
    };

    // Checks, composition, the main query and the totals.
    const Result &execute();
    const Result &result() const { return result_; }

    // Composition and the main query alone, nothing checked (benchmarks); the widening's and the
    // lots' days queries run first when the filter needs them.
    db::Query &openMainQueryOnly();
    // The widening, composition and the balance's query alone (benchmarks).
    Balance balanceOnly();
    // The filter the last run traced: the widened one after --ampliar, else the filter itself.
    const TraceFilter &tracedFilter() const { return traced_; }

    // The first page's summary lines: per link kind, not shipped, outside the user's access.
    static QStringList summaryLines(const Totals &t);
    // The line that says how much the user's grants hide (none when nothing is hidden).
    static std::optional<QString> hiddenLine(const Totals &t);
    // "1 caixa", "2 caixas": a count with its noun in the right number.
    static QString counted(qint64 n, const QString &one, const QString &many);
    // The run's rows in a query of their own, on its first row (the preview's export).
    std::unique_ptr<db::Query> openRowsApart();
    // The run's rows one per box (as with porCaixa), delivered first, on the first row (the notices).
    std::unique_ptr<db::Query> openBoxRows();
    // The run's company as the list shows it ("(01) NAME").
    const QString &companyName() const { return companyName_; }

    // The last run's filters as searched, user, company, start and seconds since its start.
    const QStringList &searched() const { return searched_; }
    const QString &runUser() const { return author_; }
    qint64 runCompanyCode() const { return runCompany(); }
    const QDateTime &startedAt() const { return started_; }
    double secondsSinceStart() const { return clock_.isValid() ? double(clock_.nsecsElapsed()) / 1e9 : 0.0; }

    db::Query &mainQuery() { return Q_Rastreio; }
    // The composed main query of the last run (or of openMainQueryOnly).
    const reports::ComposedQuery &composedMain() const { return composed_; }

    // The workbook's balance and record sheets, the record's seconds up to now.
    QList<output::SheetTable> moreSheets() override;

private:
    void prepareRun() override;
    report::Report &layoutForRun() override;
    void reopenRows() override;
    // The run's company (the filter's or the session's; 0: none) and its access mode.
    qint64 runCompany() const;
    void compose(qint64 empresa);
    // The widening (lots and days of the named boxes) into traced_; a message when there is
    // nothing to widen.
    std::optional<QString> widen(qint64 empresa);
    void openQuery();
    // The figures of the rows the main query lists (read to the end, then back to the first).
    Totals shownTotals();
    // The boxes the user's grants do not show, into t.ocultas.
    void addHiddenTotals(Totals &t);
    Balance computeBalance();

    QString alias_;
    TraceFilter filter_;
    TraceFilter traced_;
    db::Query Q_Rastreio;
    reports::ComposedQuery composed_;
    reports::ComposedQuery boxesComposed_;   // composed_ one row per box
    reports::ComposedQuery totalsComposed_;
    AccessMode mode_ = AccessMode::Region;   // the run's company's order-entry mode
    reports::ComposedQuery balanceComposed_;
    QString companyName_;    // the run's company as the list shows it
    Result result_;
    std::unique_ptr<report::Report> layout_;
    QString author_;
    QStringList searched_;   // describeFilter() of the run
    QDateTime started_;
    QElapsedTimer clock_;
};

} // namespace trace
