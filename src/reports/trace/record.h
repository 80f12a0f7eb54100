#pragma once
// The record of a mock recall: what was searched, by whom, when, how long it took, what was found
// (boxes per link kind, not shipped, outside the user's access) and the balance's share accounted
// for. On the first page, in the workbook and as one JSON line appended to a file.

#include "reports/trace/job.h"

#include <QDateTime>
#include <QJsonObject>
#include <optional>

namespace trace {

struct RunRecord {
    QStringList filters;      // describeFilter() of the run (and the widening)
    QString user;
    qint64 empresa = 0;
    QDateTime started;        // local time of the run's start
    // From the start to what carries the record: the first page's layout (the page says so), the
    // workbook's making, and for the JSON line the last output written (its last page).
    double seconds = 0;
    TraceJob::Totals totals;
    std::optional<double> share;   // the balance's share accounted for (kg), none without balance
};

// The record of the job's last run, `seconds` after its start.
RunRecord recordOf(const TraceJob &job, double seconds);

QJsonObject recordJson(const RunRecord &r);
// "Registro: ..." lines as the first page prints them ("... s até esta página").
QStringList recordLines(const RunRecord &r);

// Appends the record as one line to `path` (created when missing); the reason on failure.
std::optional<QString> appendRecord(const QString &path, const RunRecord &r);

} // namespace trace
