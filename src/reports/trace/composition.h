#pragma once
// The trace's SQL texts and their composition for a filter: every user value is a bound parameter.
//
// A box is linked to a slaughter in three ways: its quartering record names the slaughter lot
// ("Lote": certain), its entry lot carries the slaughter day and the plant's own inspection number
// ("Data de abate": possible), its production-order item carries the slaughter day ("Ordem de
// produção": possible). The links of a run are gathered per box first, so that a box counts once
// whatever the number of carcasses, records or lots behind it; boxes are then read with whether
// they left (on a manifest, moved out) and whether the user's grants show them.

#include "reports/common/composed_query.h"
#include "reports/trace/filter.h"

#include <QList>
#include <QStringList>
#include <optional>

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

// The link kinds in a row's LIGACAO column, strongest first.
enum class Link { Lote = 1, DataAbate = 2, OrdemProducao = 3, Nenhuma = 4 };
QString linkName(Link l);

// A day the filter's lots were slaughtered and the inspection number (SIF) of the plant that
// slaughtered them (nullopt: the plant has none).
struct SlaughterDay {
    double day = 0;
    std::optional<double> sif;
    qint64 empresa = 0;   // the company that slaughtered them
};

// The slaughter days of the filter's lots and origin (DIA) and their plant's number (SIF), for the
// day links.
reports::ComposedQuery composeLotDays(const TraceFilter &f, qint64 empresa);
// The lots (NUMERO_LOTE) and slaughter days (DATA_ABATE) of the boxes the box-side filters name.
reports::ComposedQuery composeOrigins(const TraceFilter &f, qint64 empresa);

// The main query: one row per customer, order, product, code, link and lot, or one per box; the
// delivered ones first, then those not yet shipped. Only boxes the user's grants show.
// `lotDays`: the days composeLotDays found (used when the filter names lots or an origin). A box is
// linked by its entry lot's day only when the lot was made at that plant (its own inspection
// number, or the company's when it has none); the widening's days are the company's plant's.
reports::ComposedQuery composeTrace(const TraceFilter &f, qint64 empresa, AccessMode mode,
                                    const QList<SlaughterDay> &lotDays = {});
// The boxes the user's grants do not show, per customer: boxes, pieces and weights (the shown
// boxes' figures are added up from the main query's rows).
reports::ComposedQuery composeTotals(const TraceFilter &f, qint64 empresa, AccessMode mode,
                                     const QList<SlaughterDay> &lotDays = {});

// The balance of the filter's slaughters: every entry lot the three links reach, sold or not, one
// row each with its strongest link, its product, its weight and where it is (DESTINO: 1 shipped,
// 2 sold not shipped, 3 not sold, 4 unplaced: its sale item, order item or order is missing).
reports::ComposedQuery composeBalance(const TraceFilter &f, qint64 empresa, const QList<SlaughterDay> &lotDays);

} // namespace trace
