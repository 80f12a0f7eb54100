/*
 * Drives the report window: events from its controls reach handlers that read the controls into
 * the job's filter state, change that state and then redraw from it. The state is shared with the
 * model and the job, so a handler that redraws without reading first would overwrite what the user
 * has just typed. Descriptions and the chosen company live only in the state and are not read back
 * from the widgets. A print or preview click takes the same reading step, refuses bad codes and
 * then hands the job over to be run and shown.
 */
#include "reports/shipping/form/tf_rexpedicao.h"

#include "db/query.h"
#include "db/value.h"
#include "forms/numedit.h"
#include "lookup/shared.h"
#include "output/exporter.h"
#include "windows/preview.h"
#include "report/model.h"
#include "reports/shipping/form/linhas_dialog.h"
#include "reports/shipping/layout_texts.h"
#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/focus.h"
#include "ui/interaction.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace shipping {

namespace {

// What a code edit holds, as a code; outside the codes' range (the edit refuses to be left so, but
// a click elsewhere does not wait for it) the value is kept out of range for the check to see.
qint64 codeOf(const forms::TNumEdit *e)
{
    // The clamp comes before the rounding because llround has no defined result for a double too
    // large for 64 bits. A value of kMaxCode + 500 becomes kMaxCode + 1, which is still out of
    // range and so still refused.
    const double v = std::clamp(e->Value(), -double(kMaxCode) - 1, double(kMaxCode) + 1);
    return qint64(std::llround(v));
}

double daysOf(const QDateTimeEdit *e)
{
    return db::toDays(e->dateTime());
}

void setDays(QDateTimeEdit *e, double days)
{
    // The edit is written only when the moment differs, so a redraw does not disturb a date that
    // is already shown.
    const QDateTime dt = db::fromDays(days);
    if (e->dateTime() != dt)
        e->setDateTime(dt);
}

void setText(QLineEdit *e, const QString &text)
{
    // QLineEdit::setText moves the cursor to the end and clears the undo history, so equal text is
    // left alone; redraws happen after nearly every event.
    if (e->text() != text)
        e->setText(text);
}

// An input of a ticked row takes the window colour, of an unticked one the menu colour (grey).
void colourInput(QWidget *w, bool ticked)
{
    // Works on a copy of the widget's own palette, so roles other than Base keep their colours.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, ticked ? QColor(Qt::white) : QColor(0xf0, 0xf0, 0xf0));
    w->setPalette(p);
}

} // namespace

TF_RExpedicaoV2::TF_RExpedicaoV2(QWidget *parent)
    : TCF_RExpedicao(parent), job_(std::make_unique<ShippingJob>()), model_(job_->state())
{
    // The model was given a reference to the job's state in the initialiser list, so job_ has to
    // be declared before model_. Closing only hides the window, which keeps its filters for the
    // next show.
    setObjectName(QStringLiteral("F_RExpedicaoV2"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Both report buttons run the one handler; it tells preview from print by the sender.
    bindClick(B_Visualiza, [this](QObject *sender) { B_ImprimeClick(sender); });
    bindClick(B_Imprime, [this](QObject *sender) { B_ImprimeClick(sender); });
    wire();
    mostraFiltros();
}

TF_RExpedicaoV2::~TF_RExpedicaoV2() = default;

// The edits' numbers follow neither the order of the rows on screen nor a rule, so this switch is
// the place that ties them to their fields. Callers use the result without a null test; a new
// CodeField needs a case here and in lookupButton.
forms::TNumEdit *TF_RExpedicaoV2::codeEdit(CodeField f) const
{
    switch (f) {
    case CodeField::Romaneio: return nEdit1;
    case CodeField::Pedido: return nEdit2;
    case CodeField::Produto: return nEdit3;
    case CodeField::Cliente: return nEdit4;
    case CodeField::Agente: return nEdit5;
    case CodeField::Regiao: return nEdit6;
    case CodeField::Op: return nEdit7;
    }
    return nullptr;
}

QToolButton *TF_RExpedicaoV2::lookupButton(CodeField f) const
{
    switch (f) {
    case CodeField::Romaneio: return B_Romaneio;
    case CodeField::Pedido: return B_Pedido;
    case CodeField::Produto: return B_Produto;
    case CodeField::Cliente: return B_Cliente;
    case CodeField::Agente: return B_Agente;
    case CodeField::Regiao: return B_Regiao;
    case CodeField::Op: return b_Op;
    }
    return nullptr;
}

void TF_RExpedicaoV2::wire()
{
    // Wraps a member handler so that it runs inside ui::guard and receives the clicked button as
    // its sender, which Qt's clicked signal does not pass.
    auto onClick = [this](QAbstractButton *b, void (TF_RExpedicaoV2::*handler)(QObject *)) {
        connect(b, &QAbstractButton::clicked, this, [this, b, handler] { ui::guard(b, [&] { (this->*handler)(b); }); });
    };
    // These boxes need nothing beyond the common enabling rule, so they share one handler. cbOp is
    // connected apart because its click goes through the model's own branch for that row.
    for (QCheckBox *cb : {cbRomaneio, cbPedido, cbProduto, cbProducao, cbCaixa, cbMovimento, cbCliente, cbLinhas,
                          cbFaturamento, cbUnidadeFabril, CbEtiqueta})
        onClick(cb, &TF_RExpedicaoV2::cbRomaneioClick);
    onClick(cbAgente, &TF_RExpedicaoV2::cbAgenteClick);
    onClick(cbRegiao, &TF_RExpedicaoV2::cbRegiaoClick);
    onClick(cbOp, &TF_RExpedicaoV2::cbOpClick);
    onClick(B_Regiao, &TF_RExpedicaoV2::B_RegiaoClick);
    onClick(B_Romaneio, &TF_RExpedicaoV2::B_RomaneioClick);
    onClick(B_Pedido, &TF_RExpedicaoV2::B_PedidoClick);
    onClick(B_Agente, &TF_RExpedicaoV2::B_AgenteClick);
    onClick(B_Cliente, &TF_RExpedicaoV2::B_ClienteClick);
    onClick(B_Produto, &TF_RExpedicaoV2::B_ProdutoClick);
    onClick(b_Op, &TF_RExpedicaoV2::b_OpClick);
    onClick(B_Linhas, &TF_RExpedicaoV2::B_LinhasClick);

    // OnExit is a callback member and not a signal, so each edit holds a single exit handler and a
    // later assignment would replace it.
    const std::pair<forms::TNumEdit *, void (TF_RExpedicaoV2::*)(QObject *)> exits[] = {
        {nEdit1, &TF_RExpedicaoV2::nEdit1Exit}, {nEdit2, &TF_RExpedicaoV2::nEdit2Exit},
        {nEdit3, &TF_RExpedicaoV2::nEdit3Exit}, {nEdit4, &TF_RExpedicaoV2::nEdit4Exit},
        {nEdit5, &TF_RExpedicaoV2::nEdit5Exit}, {nEdit6, &TF_RExpedicaoV2::nEdit6Exit},
        {nEdit7, &TF_RExpedicaoV2::nEdit7Exit},
    };
    for (const auto &[edit, handler] : exits) {
        // The handler is copied into the lambda by an init capture: a structured binding cannot be
        // captured plainly before C++20, and the array it refers to is gone once wire returns.
        edit->OnExit = [this, exitHandler = handler](forms::TNumEdit *sender) { (this->*exitHandler)(sender); };
        edit->installEventFilter(this);   // F3
    }
    // The lines edit has no exit handler; it is filtered only so that F3 can open its dialog.
    sEdit1->installEventFilter(this);

    // QComboBox emits activated for a user's choice only, so filling the list or setting its row
    // from code does not count as choosing a company.
    connect(DBLookupComboBox1, &QComboBox::activated, this,
            [this] { ui::guard(DBLookupComboBox1, [&] { DBLookupComboBox1CloseUp(DBLookupComboBox1); }); });
    // The two signals of this group lead to different rules: changed applies layoutChanged,
    // clicked applies aplicaEscolhaLayout.
    connect(rgTipoImpressaoNovo, &TRadioGroup::changed, this,
            [this] { ui::guard(rgTipoImpressaoNovo, [&] { cxRadioGroup1PropertiesChange(rgTipoImpressaoNovo); }); });
    connect(rgTipoImpressaoNovo, &TRadioGroup::clicked, this,
            [this] { ui::guard(rgTipoImpressaoNovo, [&] { rgTipoImpressaoNovoClick(rgTipoImpressaoNovo); }); });
    // A click on the break selector applies the same rule as a click on the layout, because both
    // choices go through aplicaEscolhaLayout.
    connect(rdgQuebra, &TRadioGroup::clicked, this,
            [this] { ui::guard(rdgQuebra, [&] { rgTipoImpressaoNovoClick(rdgQuebra); }); });
}

// ---- state <-> controls ----

void TF_RExpedicaoV2::leFiltros()
{
    // Copies ticks, codes, texts, dates and options, including those of unticked rows, so a value
    // survives while its row is switched off.
    FilterState &s = job_->state();
    // The check names in filterRows must be object names of real check boxes in this window, since
    // the found child is used without a test.
    for (const FilterRowControls &r : filterRows())
        setTicked(s, r.row, findChild<QCheckBox *>(r.check)->isChecked());
    for (CodeField f : {CodeField::Romaneio, CodeField::Pedido, CodeField::Produto, CodeField::Cliente,
                        CodeField::Agente, CodeField::Regiao, CodeField::Op})
        codeRow(s, f).code = codeOf(codeEdit(f));
    s.linhas.text = sEdit1->text();
    s.caixa.text = sEdit4->text();
    s.unidadeFabril.text = sEdit2->text();
    s.producao.start = daysOf(AdrockDateTimeEdit1);
    s.producao.end = daysOf(AdrockDateTimeEdit2);
    s.etiqueta.start = daysOf(cxDateEtiquetaInicial);
    s.etiqueta.end = daysOf(cxDateEtiquetaFinal);
    s.movimento.start = daysOf(AdrockDateTimeEdit3);
    s.movimento.end = daysOf(AdrockDateTimeEdit4);
    s.faturamento.start = daysOf(AdrockDateTimeEdit5);
    s.faturamento.end = daysOf(AdrockDateTimeEdit6);
    s.imprimirObservacao = CheckBox1->isChecked();
    s.codRastreabilidade = cbCodRastreabilidade->isChecked();
    // Index 1 is the only one that selects the second choice; any other index, even -1 for no
    // selection, falls back to Analitico, and likewise to Linha below.
    s.layout = rgTipoImpressaoNovo->ItemIndex() == 1 ? Layout::Sintetico : Layout::Analitico;
    s.quebra = rdgQuebra->ItemIndex() == 1 ? Quebra::Pedido : Quebra::Linha;
    s.nomeRelatorio = EdtNomeRelatorio->text();
}

void TF_RExpedicaoV2::mostraFiltros()
{
    const FilterState &s = job_->state();
    // The caption depends on the state, so it is translated here at run time, in the context where
    // the form's texts were marked for translation.
    cbRegiao->setText(QCoreApplication::translate("shipping::TCF_RExpedicao", s.regiaoCaption().toUtf8().constData()));
    for (const FilterRowControls &r : filterRows()) {
        const bool ticked = isTicked(s, r.row);
        // setChecked does not emit clicked, so showing the ticks does not start the click handlers
        // again.
        findChild<QCheckBox *>(r.check)->setChecked(ticked);
        // A row with one input has an empty input2, which is skipped; a date row enables and
        // colours both of its ends.
        for (const QString &name : {r.input, r.input2})
            if (QWidget *w = name.isEmpty() ? nullptr : findChild<QWidget *>(name)) {
                w->setEnabled(ticked);
                colourInput(w, ticked);
            }
        if (!r.button.isEmpty())
            findChild<QWidget *>(r.button)->setEnabled(ticked);
        if (r.code) {
            const CodeRow &row = codeRow(s, *r.code);
            forms::TNumEdit *e = codeEdit(*r.code);
            // An empty edit is rewritten even when its value already equals the code, so that the
            // row shows a number again. Otherwise an equal code is not rewritten.
            if (codeOf(e) != row.code || e->text().isEmpty())
                e->setValue(double(row.code));
            auto *label = findChild<QLabel *>(r.label);
            label->setEnabled(ticked);
            label->setText(row.description);
        }
    }
    setText(sEdit1, s.linhas.text);
    setText(sEdit4, s.caixa.text);
    setText(sEdit2, s.unidadeFabril.text);
    setDays(AdrockDateTimeEdit1, s.producao.start);
    setDays(AdrockDateTimeEdit2, s.producao.end);
    setDays(cxDateEtiquetaInicial, s.etiqueta.start);
    setDays(cxDateEtiquetaFinal, s.etiqueta.end);
    setDays(AdrockDateTimeEdit3, s.movimento.start);
    setDays(AdrockDateTimeEdit4, s.movimento.end);
    setDays(AdrockDateTimeEdit5, s.faturamento.start);
    setDays(AdrockDateTimeEdit6, s.faturamento.end);
    CheckBox1->setChecked(s.imprimirObservacao);
    cbCodRastreabilidade->setChecked(s.codRastreabilidade);
    // Uses the same index mapping as leFiltros, so a choice comes back unchanged when it is read
    // again.
    rgTipoImpressaoNovo->setItemIndex(s.layout == Layout::Sintetico ? 1 : 0);
    rgTipoImpressaoNovo->setEnabled(s.layoutSelectorEnabled);
    rdgQuebra->setItemIndex(s.quebra == Quebra::Pedido ? 1 : 0);
    setText(EdtNomeRelatorio, layoutText(s.nomeRelatorio));
    // Comes after the layout and break have been shown, since the visibility of the break selector
    // is worked out from the state.
    mostraQuebra();
}

void TF_RExpedicaoV2::mostraQuebra()
{
    // Visibility and panel height are set together from one value; changing one alone would leave
    // a gap or cut the panel short.
    const bool visible = job_->state().quebraVisible();
    rdgQuebra->setVisible(visible);
    setPnlBottomHeight(pnlBottomHeight(visible, rdgQuebra->height()));
}

void TF_RExpedicaoV2::mostraEmpresas()
{
    // Clearing and refilling moves the current index several times, and the blocker keeps those
    // steps from being signalled. Items are added in the order of model_.companies, because the
    // handler later passes the bare row number to the model.
    const QSignalBlocker block(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    for (const Company &c : model_.companies)
        DBLookupComboBox1->addItem(c.razaoSocial, QVariant::fromValue(c.code));
    DBLookupComboBox1->setCurrentIndex(model_.companyRow);
}

// ---- opening, closing ----

void TF_RExpedicaoV2::FormShow(QObject *sender)
{
    TCF_RExpedicao::FormShow(sender);
    if (opened_)
        return;
    // Set before the loading starts, so a show event that arrives in the meantime does not run the
    // steps twice.
    opened_ = true;
    ui::HourglassCursor hourglass;
    // Takes the controls' initial values into the state first, since the display at the end writes
    // every one of them back.
    leFiltros();
    model_.abre(db::toDays(QDateTime::currentDateTime()));
    mostraEmpresas();
    mostraFiltros();
}

void TF_RExpedicaoV2::FormClose(QObject *)
{
    // Ends the main query's result set; the window and its filter state stay alive.
    job_->mainQuery().close();
}

void TF_RExpedicaoV2::closeEvent(QCloseEvent *event)
{
    ui::guard(this, [&] { FormClose(this); });
    TCF_RExpedicao::closeEvent(event);
}

// ---- filter rows ----

void TF_RExpedicaoV2::HabilitaFiltros()
{
    // Reading first brings the tick just clicked into the state, where the enabling rule can see
    // it. The rule may change other rows, which is why the whole form is shown again.
    leFiltros();
    habilitaFiltros(job_->state());
    mostraFiltros();
}

void TF_RExpedicaoV2::cbRomaneioClick(QObject *)
{
    HabilitaFiltros();
}

void TF_RExpedicaoV2::cbAgenteClick(QObject *)
{
    HabilitaFiltros();
}

void TF_RExpedicaoV2::cbRegiaoClick(QObject *)
{
    HabilitaFiltros();
}

void TF_RExpedicaoV2::cbOpClick(QObject *)
{
    leFiltros();
    // leFiltros has already stored this tick; marca stores it again and then applies the
    // production-order rule in place of the plain one.
    model_.marca(FilterRow::Op, cbOp->isChecked());
    mostraFiltros();
}

void TF_RExpedicaoV2::CarregaFiltroDigitacaoPedido(qint64 codigoEmpresa)
{
    leFiltros();
    // Replaces only the order-entry mode; the company in the state stays as it is.
    job_->state().filtroDigitacaoPedido = shipping::carregaFiltroDigitacaoPedido(codigoEmpresa);
    mostraFiltros();
}

void TF_RExpedicaoV2::DBLookupComboBox1CloseUp(QObject *)
{
    // Keeps what has been typed so far, because the redraw after the company change would
    // otherwise bring back older values.
    leFiltros();
    model_.escolheEmpresa(DBLookupComboBox1->currentIndex());
    mostraFiltros();
}

void TF_RExpedicaoV2::codeExit(CodeField f)
{
    // The code just left has to be in the state before its description can be looked up. One
    // routine serves all seven code edits.
    leFiltros();
    model_.saiCodigo(f);
    mostraFiltros();
}

void TF_RExpedicaoV2::nEdit1Exit(QObject *) { codeExit(CodeField::Romaneio); }
void TF_RExpedicaoV2::nEdit2Exit(QObject *) { codeExit(CodeField::Pedido); }
void TF_RExpedicaoV2::nEdit3Exit(QObject *) { codeExit(CodeField::Produto); }
void TF_RExpedicaoV2::nEdit4Exit(QObject *) { codeExit(CodeField::Cliente); }
void TF_RExpedicaoV2::nEdit5Exit(QObject *) { codeExit(CodeField::Agente); }
void TF_RExpedicaoV2::nEdit6Exit(QObject *) { codeExit(CodeField::Regiao); }
void TF_RExpedicaoV2::nEdit7Exit(QObject *) { codeExit(CodeField::Op); }

bool TF_RExpedicaoV2::eventFilter(QObject *watched, QEvent *event)
{
    // Turns F3 in a code edit or the lines edit into a click on that row's button.
    // QAbstractButton::click does nothing on a disabled button, so an unticked row opens no
    // lookup. Returning true swallows the key; other keys go on to the base class.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
        QToolButton *button = watched == sEdit1 ? B_Linhas : nullptr;
        for (CodeField f : {CodeField::Romaneio, CodeField::Pedido, CodeField::Produto, CodeField::Cliente,
                            CodeField::Agente, CodeField::Regiao, CodeField::Op})
            if (watched == codeEdit(f))
                button = lookupButton(f);
        if (button) {
            button->click();
            return true;
        }
    }
    return TCF_RExpedicao::eventFilter(watched, event);
}

// ---- lookups ----

void TF_RExpedicaoV2::pesquisa(CodeField f)
{
    // Declared first, so it is destroyed last, after the result has been shown.
    const ui::FocusKeeper keeper(this);
    leFiltros();
    const LookupRequest r = model_.pesquisa(f);
    const db::Value result = lookup::pesquisaGlobal5().Open(r.sql, r.resultField, r.defaultField, r.defaultOperator,
                                                            r.style, r.orderField);
    // The controls are read a second time because they may have changed while the lookup was open;
    // the result is then applied on top of the fresh values.
    leFiltros();
    model_.resultadoPesquisa(f, result);
    mostraFiltros();
}

void TF_RExpedicaoV2::B_RegiaoClick(QObject *)
{
    // Lookup buttons take no focus, so the edit is focused explicitly before the lookup opens. The
    // production-order button does the same.
    nEdit6->setFocus();
    pesquisa(CodeField::Regiao);
}

void TF_RExpedicaoV2::B_RomaneioClick(QObject *) { pesquisa(CodeField::Romaneio); }
void TF_RExpedicaoV2::B_PedidoClick(QObject *) { pesquisa(CodeField::Pedido); }
void TF_RExpedicaoV2::B_AgenteClick(QObject *) { pesquisa(CodeField::Agente); }
void TF_RExpedicaoV2::B_ClienteClick(QObject *) { pesquisa(CodeField::Cliente); }
void TF_RExpedicaoV2::B_ProdutoClick(QObject *) { pesquisa(CodeField::Produto); }

void TF_RExpedicaoV2::b_OpClick(QObject *)
{
    nEdit7->setFocus();
    pesquisa(CodeField::Op);
}

void TF_RExpedicaoV2::B_LinhasClick(QObject *)
{
    const ui::FocusKeeper keeper(this);
    // The form is the dialog's parent and outlives closing, so without an explicit delete each
    // click would leave another dialog behind.
    auto *dialog = new TF_RExpedicaoLinhas(sEdit1, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // Deletes the dialog on every way out, also when exec throws. Delete-on-close is switched off
    // above so that it is not destroyed twice.
    struct Release {
        TF_RExpedicaoLinhas *d;
        ~Release() { delete d; }
    } release{dialog};
    // The dialog works on sEdit1 directly, so nothing is copied here; the next handler reads the
    // edit into the state.
    dialog->exec();
}

// ---- layout and break ----

void TF_RExpedicaoV2::cxRadioGroup1PropertiesChange(QObject *)
{
    leFiltros();
    layoutChanged(job_->state());
    mostraFiltros();
}

void TF_RExpedicaoV2::rgTipoImpressaoNovoClick(QObject *)
{
    // Serves both selectors, so it takes the choice from the state and ignores the sender.
    leFiltros();
    aplicaEscolhaLayout(job_->state());
    mostraFiltros();
}

// ---- the run ----

void TF_RExpedicaoV2::B_ImprimeClick(QObject *sender)
{
    TCF_RExpedicao::B_ImprimeClick(sender);
    // The run works from the state alone, so the controls are read once more to include an edit
    // whose exit handler has not run.
    leFiltros();
    // A code the edit could not hold as a code is refused before anything runs (the run checks it
    // again, for the command line).
    if (const std::optional<CheckFailure> bad = verificaCodigos(job_->state()))
        ui::failValidation(findChild<QWidget *>(bad->controlName), mensagemDaExecucao(bad->message));
    // The sender is passed on to tell preview from print. The second callback opens the rows in a
    // query of their own, apart from the job's main one, and the last shows the state again. Both
    // capture the form, so it must be alive when they are called.
    executaEMostra(sender, *job_, [] { return kNadaParaImprimir; }, [this] { return job_->openRowsApart(); },
                   [this] { mostraFiltros(); });
}

} // namespace shipping
