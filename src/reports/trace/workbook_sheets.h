#pragma once
// The trace's workbook beside its rows: a worksheet for the mass balance (the same figures as the
// balance page and the command line) and one for the exercise's record (filters, user, start,
// seconds, counts per link kind, the balance's share accounted for, and the boxes the user's grants
// hide: counted, never named).

#include "output/spreadsheet.h"
#include "reports/trace/record.h"

namespace trace {

inline const QString kSheetBalanco = QStringLiteral("Balanço");
inline const QString kSheetRegistro = QStringLiteral("Registro");

QList<QList<db::Value>> balanceRows(const Balance &b);
// `companyName`: the run's company as the list shows it.
QList<QList<db::Value>> recordRows(const RunRecord &r, const QString &companyName);

} // namespace trace
