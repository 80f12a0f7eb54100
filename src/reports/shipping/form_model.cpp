/*
 * Holds the table that links each filter row to its control names, and applies the form's events
 * to the filter state. The window walks the table to read and draw its rows, while the tick
 * functions find a row's data by trying the code, text and date groups in turn. The model keeps a
 * reference to a state owned elsewhere, so its changes are seen at once by whoever runs the
 * report. Opening must come before a company is chosen, because it loads the list that the row
 * numbers refer to.
 */
#include "reports/shipping/form_model.h"

#include "data/helpers.h"
#include "reports/shipping/run.h"

#include <QCoreApplication>

#include <cmath>

namespace shipping {

namespace {

// The input's name comes from fieldName, so a code row cannot name an edit that disagrees with its
// CodeField. Texts are decoded as UTF-8 because captions contain accented letters.
FilterRowControls codeRowControls(FilterRow row, const char *check, const char *caption, CodeField f,
                                  const char *button, const char *hint, const char *label)
{
    return {row, QString::fromUtf8(check), QString::fromUtf8(caption), InputKind::Code, fieldName(f), {},
            QString::fromUtf8(button), QString::fromUtf8(hint), QString::fromUtf8(label), f};
}

// A missing button or hint becomes an empty string, which the window tests before it looks for the
// control. No CodeField is set, so the code and description steps skip the row.
FilterRowControls textRowControls(FilterRow row, const char *check, const char *caption, const char *input,
                                  const char *button = "", const char *hint = "")
{
    return {row, QString::fromUtf8(check), QString::fromUtf8(caption), InputKind::Text, QString::fromUtf8(input), {},
            QString::fromUtf8(button), QString::fromUtf8(hint), {}, std::nullopt};
}

// The kind is a parameter because one of the date rows, Movimento, also carries a time of day.
FilterRowControls dateRowControls(FilterRow row, const char *check, const char *caption, InputKind kind,
                                  const char *start, const char *end)
{
    return {row, QString::fromUtf8(check), QString::fromUtf8(caption), kind, QString::fromUtf8(start),
            QString::fromUtf8(end), {}, {}, {}, std::nullopt};
}

// This function and the two after it split the rows between them: each row gets a pointer from
// exactly one and null from the others. A new row has to be added to one of them, or its tick
// would be dropped without a sign.
CodeRow *codeOf(FilterState &s, FilterRow row)
{
    switch (row) {
    case FilterRow::Regiao: return &s.regiao;
    case FilterRow::Romaneio: return &s.romaneio;
    case FilterRow::Pedido: return &s.pedido;
    case FilterRow::Agente: return &s.agente;
    case FilterRow::Cliente: return &s.cliente;
    case FilterRow::Produto: return &s.produto;
    case FilterRow::Op: return &s.op;
    default: return nullptr;
    }
}

TextRow *textOf(FilterState &s, FilterRow row)
{
    switch (row) {
    case FilterRow::Linhas: return &s.linhas;
    case FilterRow::Caixa: return &s.caixa;
    case FilterRow::UnidadeFabril: return &s.unidadeFabril;
    default: return nullptr;
    }
}

DateRow *dateOf(FilterState &s, FilterRow row)
{
    switch (row) {
    case FilterRow::Producao: return &s.producao;
    case FilterRow::Etiqueta: return &s.etiqueta;
    case FilterRow::Movimento: return &s.movimento;
    case FilterRow::Faturamento: return &s.faturamento;
    default: return nullptr;
    }
}

} // namespace

const std::vector<FilterRowControls> &filterRows()
{
    // Built on first use and kept for the life of the program. The entries must stand in the order
    // of the FilterRow enum, because filterRow uses the enum value as an index. The macro only
    // marks a caption for translation, so the table holds the source text.
    static const std::vector<FilterRowControls> rows = {
        codeRowControls(FilterRow::Regiao, "cbRegiao", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Região"), CodeField::Regiao, "B_Regiao", "", "Label10"),
        codeRowControls(FilterRow::Romaneio, "cbRomaneio", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Romaneio"), CodeField::Romaneio, "B_Romaneio",
                        QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Pesquisa Romaneios"), "Label1"),
        codeRowControls(FilterRow::Pedido, "cbPedido", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Pedido"), CodeField::Pedido, "B_Pedido", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Pesquisa Pedidos"),
                        "Label2"),
        codeRowControls(FilterRow::Agente, "cbAgente", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Agente"), CodeField::Agente, "B_Agente", "", "Label8"),
        codeRowControls(FilterRow::Cliente, "cbCliente", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Cliente"), CodeField::Cliente, "B_Cliente",
                        QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Pesquisa Clientes"), "Label6"),
        codeRowControls(FilterRow::Produto, "cbProduto", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Produto"), CodeField::Produto, "B_Produto",
                        QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Pesquisa Produtos"), "Label3"),
        textRowControls(FilterRow::Linhas, "cbLinhas", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Linhas"), "sEdit1", "B_Linhas", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Busca Linhas")),
        textRowControls(FilterRow::Caixa, "cbCaixa", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "No. Caixa"), "sEdit4"),
        codeRowControls(FilterRow::Op, "cbOp", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Ordem de Produção"), CodeField::Op, "b_Op", "", "Label12"),
        dateRowControls(FilterRow::Producao, "cbProducao", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Produção"), InputKind::Date, "AdrockDateTimeEdit1",
                        "AdrockDateTimeEdit2"),
        dateRowControls(FilterRow::Etiqueta, "CbEtiqueta", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Embalagem"), InputKind::Date, "cxDateEtiquetaInicial",
                        "cxDateEtiquetaFinal"),
        dateRowControls(FilterRow::Movimento, "cbMovimento", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Movimento"), InputKind::DateTime,
                        "AdrockDateTimeEdit3", "AdrockDateTimeEdit4"),
        dateRowControls(FilterRow::Faturamento, "cbFaturamento", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Faturamento"), InputKind::Date,
                        "AdrockDateTimeEdit5", "AdrockDateTimeEdit6"),
        textRowControls(FilterRow::UnidadeFabril, "cbUnidadeFabril", QT_TRANSLATE_NOOP("shipping::TCF_RExpedicao", "Unid. Fabril"), "sEdit2"),
    };
    return rows;
}

const FilterRowControls &filterRow(FilterRow row)
{
    // FilterRow::Op has the value 8 and so picks the ninth entry. The index is not checked, so the
    // table needs an entry for every enumerator.
    return filterRows()[static_cast<size_t>(row)];
}

const FilterRowControls *filterRowByCheck(const QString &checkName)
{
    // The comparison is case-sensitive, which matters for CbEtiqueta with its capital C. The
    // pointer goes into the static table and stays valid; an unknown name gives null.
    for (const FilterRowControls &r : filterRows())
        if (r.check == checkName)
            return &r;
    return nullptr;
}

bool isTicked(const FilterState &s, FilterRow row)
{
    // The cast only lets the const version share the helpers above; nothing is written through it.
    FilterState &m = const_cast<FilterState &>(s);
    if (CodeRow *c = codeOf(m, row)) return c->ticked;
    if (TextRow *t = textOf(m, row)) return t->ticked;
    if (DateRow *d = dateOf(m, row)) return d->ticked;
    return false;
}

void setTicked(FilterState &s, FilterRow row, bool ticked)
{
    // At most one of the three pointers is non-null, so a single tick is written.
    if (CodeRow *c = codeOf(s, row)) c->ticked = ticked;
    if (TextRow *t = textOf(s, row)) t->ticked = ticked;
    if (DateRow *d = dateOf(s, row)) d->ticked = ticked;
}

QStringList tabOrder()
{
    QStringList order{QStringLiteral("DBLookupComboBox1")};
    // The tab order follows the table: the Pedido row adds its check box and one edit, the
    // Producao row its check box and two dates.
    for (const FilterRowControls &r : filterRows())
        for (const QString &n : {r.check, r.input, r.input2})
            if (!n.isEmpty())
                order << n;
    order << QStringLiteral("CheckBox1") << QStringLiteral("cbCodRastreabilidade")
          << QStringLiteral("rgTipoImpressaoNovo") << QStringLiteral("rdgQuebra")
          << QStringLiteral("EdtNomeRelatorio");
    return order;
}

int pnlBottomHeight(bool quebraVisible, int quebraHeight)
{
    // With a selector 40 high, the panel is 40 + 50 - 40 = 50 while it is shown and 40 + 50 = 90
    // while it is hidden.
    return quebraHeight + 50 - (quebraVisible ? quebraHeight : 0);
}

// The member is a reference, so the model works on the caller's state and not on a copy.
ShippingFormModel::ShippingFormModel(FilterState &s, QString alias) : state(s), alias_(std::move(alias)) {}

void ShippingFormModel::carregaFiltro(qint64 company)
{
    state.filtroDigitacaoPedido = carregaFiltroDigitacaoPedido(company, alias_);
}

void ShippingFormModel::abre(double today)
{
    // The list is loaded first, since the company row and the company in the state are both taken
    // from it.
    companies = empresas(alias_);
    state.visualizarRegioes = visualizarRegioes(alias_);
    const qint64 atual = data::EmpresaAtual().toInt();
    // Read for the session's company first, so that a mode is set even when the list turns out
    // empty.
    carregaFiltro(atual);
    // The box shows the session's company; when that company is not granted, the list stands on
    // its first row, which is then the company shown and used, with its own mode.
    companyRow = companies.empty() ? -1 : 0;
    // With codes 3, 5, 9 and session company 5 the row becomes 1. With session company 7 nothing
    // matches and row 0 stays, so company 3 is used. If a code occurred twice, the last one would
    // win.
    for (size_t i = 0; i < companies.size(); ++i)
        if (companies[i].code == atual)
            companyRow = int(i);
    state.company = companyRow >= 0 ? companies[size_t(companyRow)] : Company{};
    // The mode is read again only when the list fell back to another company; otherwise the first
    // read already fits.
    if (companyRow >= 0 && state.company.code != atual)
        carregaFiltro(state.company.code);
    // Comes last, when the company, its mode and the region flag are all in the state.
    abreFormulario(state, today);
}

void ShippingFormModel::escolheEmpresa(int row)
{
    // A combo box without a selection reports -1; that row, or one past the end, leaves the
    // company and its mode as they were.
    if (row < 0 || row >= int(companies.size()))
        return;
    companyRow = row;
    state.company = companies[size_t(row)];
    // The mode belongs to the company, so the two have to change together.
    carregaFiltro(state.company.code);
}

void ShippingFormModel::marca(FilterRow row, bool ticked)
{
    // The tick is stored before the rule runs, because the rules are given only the state and not
    // the tick.
    setTicked(state, row, ticked);
    if (row == FilterRow::Op)
        cbOpClick(state);
    else
        habilitaFiltros(state);
}

void ShippingFormModel::saiCodigo(CodeField f)
{
    atualizaDescricao(state, f, buscaValorNoBanco());
}

LookupRequest ShippingFormModel::pesquisa(CodeField f) const
{
    // Only builds the request. The caller opens the lookup and brings the answer back through
    // resultadoPesquisa.
    return lookupRequest(state, f);
}

void ShippingFormModel::resultadoPesquisa(CodeField f, const db::Value &result)
{
    // The value finder is passed along so that the description can be read in the same step as the
    // new code.
    aplicaResultadoLookup(state, f, result, buscaValorNoBanco());
}

} // namespace shipping
