#pragma once
// The trace's SQL texts and their composition for a filter: every user value a bound parameter.

#include "reports/common/composed_query.h"
#include "reports/trace/filter.h"

#include <QStringList>

namespace trace {

// How the company takes orders, which decides the access clause (the shipping report's rules).
enum class AccessMode { Region, Team };

// The SQL texts of the library (":/trace/sql/<name>.sql").
QStringList sqlLines(const QString &name);

// The main query: one row per box group, sorted by customer, shipping date and order.
reports::ComposedQuery composeTrace(const TraceFilter &f, qint64 empresa, AccessMode mode);

} // namespace trace
