#pragma once
// What the recall trace window's two lookups open (the company's slaughter lots, its production
// orders) and what a choice does to the fields. No widgets: the window passes the request to the
// shared word-search dialog.

#include "reports/common/lookup_request.h"

#include <QString>

namespace trace {

using reports::LookupRequest;

// The company's slaughter lots: number, slaughter date, origin; searched by origin.
LookupRequest loteLookup(qint64 company);
// The company's production orders: number, description; searched by description.
LookupRequest ordemProducaoLookup(qint64 company);

// The lot field's text with `lote` added at its end (", " between lots); a lot listed already is
// not added again.
QString addLote(const QString &text, qint64 lote);

// The description shown beside a production order (empty for 0 or an unknown order).
QString ordemProducaoDescricao(qint64 ordem);

} // namespace trace
