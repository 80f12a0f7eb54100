#pragma once
// The shipping report form without its widgets: which controls make up each filter row, the tab
// order, and what every event of the form does to the filter state (opening, company change,
// ticks, code exits, lookups, layout and break). The window only copies values between its
// controls and this model.

#include "data/alias.h"
#include "reports/shipping/filter_state.h"
#include "reports/shipping/lookups.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace shipping {

enum class FilterRow {
    Regiao, Romaneio, Pedido, Agente, Cliente, Produto, Linhas, Caixa, Op,
    Producao, Etiqueta, Movimento, Faturamento, UnidadeFabril,
};

enum class InputKind { Code, Text, Date, DateTime };

// The controls of one filter row, by object name; empty names for what the row lacks.
struct FilterRowControls {
    FilterRow row;
    QString check;
    QString caption;
    InputKind kind;
    QString input;    // code or text edit, or the start date
    QString input2;   // the end date
    QString button;   // lookup button
    QString buttonHint;
    QString label;    // description label
    std::optional<CodeField> code;
};

// The fourteen rows, top to bottom.
const std::vector<FilterRowControls> &filterRows();
const FilterRowControls &filterRow(FilterRow row);
const FilterRowControls *filterRowByCheck(const QString &checkName);

bool isTicked(const FilterState &s, FilterRow row);
void setTicked(FilterState &s, FilterRow row, bool ticked);

// Object names in tab order: the company box, the rows (check box, input or inputs; the lookup
// buttons take no focus), the print options, the layout and break selectors, the report name.
QStringList tabOrder();

// pnlBottom's height for the break selector's visibility: the selector's height plus 50 while it
// is hidden, shrunk by the selector's height while it is shown.
int pnlBottomHeight(bool quebraVisible, int quebraHeight);

class ShippingFormModel {
public:
    // `state` is the filter state the form edits (its report job's); it must outlive the model.
    explicit ShippingFormModel(FilterState &state, QString alias = data::hostAlias());

    FilterState &state;
    std::vector<Company> companies;   // Q_Empresa, in its order
    int companyRow = -1;              // the company list's current row (-1: empty list)

    // FormShow after the frame's own opening: the company list, the user's region flag, the
    // current company's order-entry mode, the company box on the current company, every date
    // today, the enabling rule and the report name of the layout.
    void abre(double today);
    // DBLookupComboBox1CloseUp: the list stands on `row`; its company's mode is read again.
    void escolheEmpresa(int row);
    // A filter check box clicked: the enabling rule (cbOp: then the production-order lock).
    void marca(FilterRow row, bool ticked);
    // Exit handler of a code field: its description.
    void saiCodigo(CodeField f);
    // The lookup of a code row's button, with the other rows' current values.
    LookupRequest pesquisa(CodeField f) const;
    // A lookup's result: a non-null value becomes the code and its description is read.
    void resultadoPesquisa(CodeField f, const db::Value &result);

private:
    void carregaFiltro(qint64 company);
    QString alias_;
};

} // namespace shipping
