#pragma once
// The shipping report's filter panel as plain data: company, the fourteen filter rows, the print
// options, layout, break and report name, with the rules that act on them (enabling, layout choice,
// production-order lock, checks before a run).

#include "reports/common/run_contract.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <optional>

namespace shipping {

enum class Layout { Analitico = 0, Sintetico = 1 };
enum class Quebra { Linha = 0, Pedido = 1 };

// The base text a run starts from (one per layout, order-entry mode and traceability option).
enum class BaseText {
    Analitico,
    AnaliticoEquipe,
    Sintetico,
    SinteticoEquipe,
    SinteticoRast,
    SinteticoEquipeRast,
};

// Codes are whole numbers from 0 to twelve digits (the skeleton's range).
using reports::kMaxCode;

// A row whose input is a numeric code with a description label.
struct CodeRow {
    bool ticked = false;
    qint64 code = 0;
    QString description;
};

// A row whose input is free text (lines, box number, factory unit).
struct TextRow {
    bool ticked = false;
    QString text;
};

// A row with a start and an end; days since 1899-12-30 (date rows hold whole days).
struct DateRow {
    bool ticked = false;
    double start = 0;
    double end = 0;
};

struct Company {
    qint64 code = 0;
    QString razaoSocial;   // "(01) NAME", the shown text of the company list
};

inline const QString kTodas = QStringLiteral("<Todas>");
// kTodas in the user's language.
QString todasText();
inline const QString kNomeAnalitico = QStringLiteral("Conferência de Expedição - Analítico");
inline const QString kNomeSintetico = QStringLiteral("Conferência de Expedição - Sintético");

struct FilterState {
    Company company;
    QString filtroDigitacaoPedido = QStringLiteral("R");   // "R": region mode; anything else: team mode
    int visualizarRegioes = 0;                              // the user's region-visibility flag

    CodeRow regiao;                 // cbRegiao / nEdit6 / Label10
    CodeRow romaneio{true, 0, {}};  // cbRomaneio / nEdit1 / Label1
    CodeRow pedido;                 // cbPedido / nEdit2 / Label2
    CodeRow agente;                 // cbAgente / nEdit5 / Label8
    CodeRow cliente;                // cbCliente / nEdit4 / Label6
    CodeRow produto;                // cbProduto / nEdit3 / Label3
    TextRow linhas;                 // cbLinhas / sEdit1
    TextRow caixa;                  // cbCaixa / sEdit4
    CodeRow op;                     // cbOp / nEdit7 / Label12
    DateRow producao;               // cbProducao / AdrockDateTimeEdit1..2
    DateRow etiqueta;               // CbEtiqueta / cxDateEtiquetaInicial..Final
    DateRow movimento;              // cbMovimento / AdrockDateTimeEdit3..4 (date and time)
    DateRow faturamento;            // cbFaturamento / AdrockDateTimeEdit5..6
    TextRow unidadeFabril;          // cbUnidadeFabril / sEdit2

    bool imprimirObservacao = false;    // CheckBox1
    bool codRastreabilidade = false;    // cbCodRastreabilidade
    Layout layout = Layout::Analitico;  // rgTipoImpressaoNovo
    bool layoutSelectorEnabled = true;
    Quebra quebra = Quebra::Linha;      // rdgQuebra
    QString nomeRelatorio = kNomeAnalitico;   // EdtNomeRelatorio

    bool regionMode() const { return filtroDigitacaoPedido == QLatin1String("R"); }
    // Caption of cbRegiao.
    QString regiaoCaption() const
    {
        return QString::fromUtf8(regionMode() ? QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Região")
                                              : QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Equipe"));
    }

    // Every date row set to one day (the form's opening: today, time of day cut off).
    void setAllDates(double day);
    // The break selector is shown only for the synthetic layout.
    bool quebraVisible() const { return layout == Layout::Sintetico; }
};

// The form's opening once the company and its mode are known: every date set to `today` (whole
// day), the enabling rule, and the report name of the current layout.
void abreFormulario(FilterState &s, double today);

// Enabling rule: an unticked row loses its value (codes to 0 and description emptied, texts
// emptied); date rows keep their dates.
void habilitaFiltros(FilterState &s);

// Production-order lock (cbOpClick): enabling rule, then a ticked cbOp forces the analytic layout
// (the report name follows when the layout changes) and locks the selector; unticking frees it.
void cbOpClick(FilterState &s);

// Layout change: the report name follows the layout, replacing what was typed.
void layoutChanged(FilterState &s);

// Layout choice (rgTipoImpressaoNovoClick): the base text for the current state; in the synthetic
// layout a ticked box-number row is unticked and emptied first. Ends with the enabling rule.
BaseText aplicaEscolhaLayout(FilterState &s);
// The base text alone, without side effects.
BaseText baseTextFor(const FilterState &s);
QString baseTextResource(BaseText b);   // resource name, e.g. "analitico"

// A failed check: the message to show and the object name of the control that gets the focus.
using reports::CheckFailure;

// The checks before a run, in order; nullopt when the run may go on. The code range comes first.
std::optional<CheckFailure> checkFilter(const FilterState &s);
// The code range alone: a ticked code row outside 0..kMaxCode is "Código inválido!!!" on its
// edit, the rows taken in the form's order.
std::optional<CheckFailure> verificaCodigos(const FilterState &s);

// Line codes of the lines row: split at commas, each entry trimmed; empty entries are dropped.
QStringList splitLineCodes(const QString &text);
// Codes joined by commas in the order given (the product-line dialog's result).
QString joinLineCodes(const QStringList &codes);

} // namespace shipping
