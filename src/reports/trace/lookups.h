#pragma once
// What the recall trace window's two lookups open (the company's slaughter lots, its production
// orders) and what a choice does to the fields. No widgets: the window passes the request to the
// shared word-search dialog.

#include <QString>

namespace trace {

// The arguments of TF_PesquisaGlobal5::Open.
struct LookupRequest {
    QString sql;
    int resultField = 1;
    int defaultField = 1;
    int defaultOperator = 1;   // 1 "Iniciado", 2 "Finalizado", 3 "Contendo"
    int style = 1;             // the word search (lookup::pgWordSearch)
    QString orderField;
};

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
