#pragma once
// The mass balance of the slaughters a trace reaches: every entry lot linked to them (by the same
// three links), sold or not, placed as shipped (on a manifest, moved out), sold not shipped, not
// sold (still in the plant) or unplaced (its sale item, order item or order no longer exists),
// by product and in all, in boxes and kilograms (the entry lot's weight). Certain ("Lote") and
// possible links apart. Boxes the user's grants hide are counted like the others, never named.

#include "db/query.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace trace {

struct Mass {
    qint64 boxes = 0;
    double kg = 0;
    void add(double w) { ++boxes; kg += w; }
};

// Where the entry lots of one product (or of all) went.
struct BalanceLine {
    QString produto;   // "4001 Quarto Traseiro Bovino"; "Total" for the sum
    Mass produced, shipped, soldNotShipped, notSold, unplaced;
    // Placed (shipped, sold or in the plant) over produced, in kilograms: 0..1 (1 when nothing).
    double share() const;
};

// An entry lot the data cannot place.
struct UnplacedBox {
    qint64 entryLot = 0;
    qint64 saleItem = 0;   // the missing (or orphaned) sale item it names
    QString caixa;         // empty when the sale item is gone
    QString produto;
    double kg = 0;
    bool certain = false;
};

struct BalancePart {
    QList<BalanceLine> products;   // by product code
    BalanceLine all;
    bool empty() const { return all.produced.boxes == 0; }
};

struct Balance {
    bool computed = false;   // false: the trace named no slaughter (lots, days, origin, widening)
    BalancePart certain;     // link "Lote"
    BalancePart possible;    // links "Data de abate" and "Ordem de produção"
    QList<UnplacedBox> unplaced;
    BalanceLine total() const;   // both parts
};

// Reads composeBalance's rows (from the query's current row to its end).
Balance readBalance(db::Query &q);

// The balance as text lines (the summary of the command line and the balance page).
QStringList balanceLines(const Balance &b);

} // namespace trace
