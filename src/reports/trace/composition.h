#pragma once
// The trace's SQL texts and their composition for a filter: every user value is a bound parameter.

#include "reports/common/composed_query.h"
#include "reports/trace/filter.h"

#include <QStringList>

namespace trace {

// How the company takes orders; it decides the access clause and the weights, as the shipping
// report's base texts do (region mode: region grants; team mode: sales-team grants).
enum class AccessMode { Region, Team };

// AccessMode of an order-entry filter mode text ("R": region).
AccessMode accessModeOf(const QString &filtroDigitacaoPedido);

// Registers the library's resources (SQL texts and layouts) before their first read.
void initResources();

// The SQL texts of the library (":/trace/sql/<name>.sql").
QStringList sqlLines(const QString &name);

// Whether the filter selects on the slaughter lot (number, date, origin): the lot chain is then
// joined from the lot side, otherwise outer-joined from the box side.
bool filtersOnLot(const TraceFilter &f);

// The main query: one row per box group, sorted by customer, shipping date and order. `empresa` is
// the company the run is for (the filter's, or the session's when the filter has none).
reports::ComposedQuery composeTrace(const TraceFilter &f, qint64 empresa, AccessMode mode);
// Customers, boxes, pieces and weights of the same rows (the main query without its order, summed).
reports::ComposedQuery composeTotals(const TraceFilter &f, qint64 empresa, AccessMode mode);

} // namespace trace
