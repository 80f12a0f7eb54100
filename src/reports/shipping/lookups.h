#pragma once
// What the code rows look up: the description shown when a code field is left, and the lookup
// text each button opens.

#include "db/value.h"
#include "reports/common/lookup_request.h"
#include "reports/shipping/filter_state.h"

#include <QString>
#include <functional>

namespace shipping {

// The seven code rows, in the order of their input fields' names (nEdit1 ... nEdit7).
enum class CodeField { Romaneio, Pedido, Produto, Cliente, Agente, Regiao, Op };

CodeRow &codeRow(FilterState &s, CodeField f);
const CodeRow &codeRow(const FilterState &s, CodeField f);
QString fieldName(CodeField f);   // the input field's object name: "nEdit1" (Romaneio) ...

// One description look-up (BuscaValor's arguments), or none with the text the label gets instead.
struct DescriptionLookup {
    bool query = false;
    QString table;
    QString column;
    QString key;
    QString condition;
    QString otherwise;   // label text when no query runs
};
DescriptionLookup descriptionLookup(const FilterState &s, CodeField f);

// BuscaValor(table, column, key, condition, key value).
using BuscaValorFn = std::function<db::Value(const QString &, const QString &, const QString &,
                                             const QString &, const db::Value &)>;
// The exit handler of a code field: fills its description label.
void atualizaDescricao(FilterState &s, CodeField f, const BuscaValorFn &buscaValor);

// Lookup styles of the word-search dialog.
enum { pgSingle = 0, pgWordSearch = 1 };

// The shared request with the code field the choice fills.
struct LookupRequest : reports::LookupRequest {
    CodeField target = CodeField::Romaneio;
};

// The lookup of the button next to the field (B_Romaneio for nEdit1, ..., b_Op for nEdit7).
LookupRequest lookupRequest(const FilterState &s, CodeField f);

// A confirmed lookup: the value becomes the field's code and the description is refreshed.
void aplicaResultadoLookup(FilterState &s, CodeField f, const db::Value &result, const BuscaValorFn &buscaValor);

// Order-entry filter mode: the query text of CarregaFiltroDigitacaoPedido and what its result does.
QStringList filtroDigitacaoPedidoSql();
// Row value or null (no row) -> mode text ("R" when no row).
QString filtroDigitacaoPedidoFrom(const std::optional<db::Value> &row);

} // namespace shipping
