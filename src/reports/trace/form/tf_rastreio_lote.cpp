/*
 * Builds the recall trace's window by hand and carries what is typed there into the job that runs
 * the trace. Preview, print, widening and customer notices all call leFiltros first, which
 * rebuilds the job's filter from the controls; the base form's run functions then execute the job
 * and show its message or its result. The widening is a flag that is up for the length of one run,
 * not a control that stays set. The lookup buttons, also reached with F3, fill the lot and
 * production-order fields.
 */
#include "reports/trace/form/tf_rastreio_lote.h"

#include "data/helpers.h"
#include "db/query.h"
#include "db/value.h"
#include "forms/date_click.h"
#include "forms/numedit.h"
#include "lookup/shared.h"
#include "output/exporter.h"
#include "report/model.h"
#include "reports/trace/lookups.h"
#include "reports/trace/notices.h"
#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/focus.h"
#include "ui/interaction.h"
#include "windows/preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <tuple>

#include <algorithm>
#include <cmath>

namespace trace {

namespace {

// Each row takes 27 pixels and its controls are 21 high, which leaves a gap of 6. Labels and tick
// boxes sit left of kInputLeft, the fields right of it.
constexpr int kTop = 8;
constexpr int kStep = 27;
constexpr int kInputLeft = 150;
constexpr int kRight = TF_RastreioLote::kClientWidth - 8;
constexpr int kHeight = 21;
// Production orders are whole numbers of up to twelve digits.
constexpr double kMaxOrdem = double(kMaxCode);

// The label's name is made from its field's name without the two-letter prefix: "edLotes" gives
// "lblLotes". The field must therefore have its object name before this is called. The buddy link
// makes the "&" letter in the text move the focus to the field.
QLabel *label(QWidget *parent, const QString &text, QWidget *buddy, int y, int w = kInputLeft - 16)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("lbl") + buddy->objectName().mid(2));
    l->setGeometry(8, y, w, kHeight);
    l->setBuddy(buddy);
    return l;
}

// Returns the widget in its own type, so that creating, naming, placing and assigning it to a
// member fit in one expression.
template <class W> W *named(W *w, const char *name, int x, int y, int width)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(x, y, width, kHeight);
    return w;
}

QToolButton *lookupButton(QWidget *parent, const char *name, const QString &hint, int x, int y)
{
    auto *b = named(new QToolButton(parent), name, x, y, 22);
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);   // a speed button: the field keeps the focus
    return b;
}

QDateEdit *dateEdit(QWidget *parent, const char *name, int x, int y)
{
    auto *e = named(new QDateEdit(parent), name, x, y, 100);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    e->setDate(QDate::currentDate());
    forms::setUpDateEdit(e);
    return e;
}

// The dates are read even when the box is unticked; `ticked` alone decides whether the range
// filters.
DateRange rangeOf(const QCheckBox *ticked, const QDateEdit *ini, const QDateEdit *fim)
{
    return {ticked->isChecked(), db::toDays(ini->date()), db::toDays(fim->date())};
}

} // namespace

// `y` runs down the window one row at a time, so a new row goes in where it should appear and
// moves those after it. The tab order, the click handlers and the event filters follow once all
// the widgets exist, because they use the member pointers.
TF_RastreioLote::TF_RastreioLote(QWidget *parent) : TF_Print_Form5(parent), job_(std::make_unique<TraceJob>())
{
    setObjectName(QStringLiteral("F_RastreioLote"));
    setWindowTitle(tr("Rastreio de Lote"));
    setFixedSize(kClientWidth, kClientHeight);
    QWidget *area = clientArea();
    int y = kTop;

    cbEmpresa = named(new QComboBox(area), "cbEmpresa", kInputLeft, y, kRight - kInputLeft);
    label(area, tr("&Empresa"), cbEmpresa, y);
    y += kStep;

    edLotes = named(new QLineEdit(area), "edLotes", kInputLeft, y, kRight - kInputLeft - 26);
    edLotes->setPlaceholderText(tr("ex.: 1203, 1207"));
    label(area, tr("&Lotes de abate"), edLotes, y);
    B_Lotes = lookupButton(area, "B_Lotes", tr("Busca Lotes de Abate (F3)"), kRight - 22, y);
    y += kStep;

    cbAbate = named(new QCheckBox(tr("Data de &abate"), area), "cbAbate", 8, y, kInputLeft - 16);
    dtAbateIni = dateEdit(area, "dtAbateIni", kInputLeft, y);
    named(new QLabel(tr("a"), area), "lblAbateA", kInputLeft + 106, y, 14);
    dtAbateFim = dateEdit(area, "dtAbateFim", kInputLeft + 120, y);
    y += kStep;

    edOrigem = named(new QLineEdit(area), "edOrigem", kInputLeft, y, kRight - kInputLeft);
    edOrigem->setPlaceholderText(tr("parte do nome da fazenda ou do produtor"));
    label(area, tr("&Origem (fazenda)"), edOrigem, y);
    y += kStep;

    cbProducao = named(new QCheckBox(tr("Data de &produção"), area), "cbProducao", 8, y, kInputLeft - 16);
    dtProducaoIni = dateEdit(area, "dtProducaoIni", kInputLeft, y);
    named(new QLabel(tr("a"), area), "lblProducaoA", kInputLeft + 106, y, 14);
    dtProducaoFim = dateEdit(area, "dtProducaoFim", kInputLeft + 120, y);
    y += kStep;

    edRastreabilidade = named(new QLineEdit(area), "edRastreabilidade", kInputLeft, y, 200);
    label(area, tr("Cód. &rastreabilidade"), edRastreabilidade, y);
    y += kStep;

    edOrdemProducao = named(new forms::TNumEdit(area), "edOrdemProducao", kInputLeft, y, 90);
    edOrdemProducao->setDecimals(0);
    edOrdemProducao->setShowSeparator(false);
    edOrdemProducao->setMinValue(0);
    edOrdemProducao->setMaxValue(kMaxOrdem);
    label(area, tr("Ordem de pro&dução"), edOrdemProducao, y);
    B_OrdemProducao = lookupButton(area, "B_OrdemProducao", tr("Busca Ordens de Produção (F3)"),
                                   kInputLeft + 94, y);
    lblOrdemProducao = named(new QLabel(area), "lblOrdemProducao", kInputLeft + 122, y, kRight - kInputLeft - 122);
    QPalette p = lblOrdemProducao->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblOrdemProducao->setPalette(p);
    y += kStep;

    edCaixa = named(new QLineEdit(area), "edCaixa", kInputLeft, y, 150);
    label(area, tr("No. &caixa"), edCaixa, y);
    y += kStep;

    edPedido = named(new QLineEdit(area), "edPedido", kInputLeft, y, 90);
    label(area, tr("Pedido de ve&nda"), edPedido, y);
    edNota = named(new QLineEdit(area), "edNota", kInputLeft + 190, y, 90);
    // label() places its label at the left margin, so this one is moved into the second column. It
    // runs from 254 to 334 and the invoice field starts at 340.
    label(area, tr("Nota &fiscal"), edNota, y, 80)->move(kInputLeft + 104, y);
    y += kStep;

    cbPorCaixa = named(new QCheckBox(tr("Uma linha por cai&xa"), area), "cbPorCaixa", 8, y, kInputLeft - 16);
    B_Ampliar = named(new QPushButton(tr("A&mpliar para o abate de origem"), area), "B_Ampliar", kInputLeft, y,
                      kRight - kInputLeft);
    B_Ampliar->setToolTip(tr("Da caixa, do código, do pedido ou da nota informados: acha os lotes e dias de "
                             "abate e rastreia todos os clientes"));
    y += kStep;

    B_Avisos = named(new QPushButton(tr("Avisos aos clien&tes..."), area), "B_Avisos", kInputLeft, y, kRight - kInputLeft);
    // The preview's workbook: the balance and the record beside the rows, as the command line's.
    setMoreSheets([this] { return job_->moreSheets(); });
    B_Avisos->setToolTip(tr("Grava em uma pasta um aviso em PDF por cliente que recebeu caixas do rastreio"));

    // Tab order: the screen's, top to bottom (the lookup buttons take no focus).
    const QList<QWidget *> order{cbEmpresa,     edLotes,           cbAbate,         dtAbateIni,
                                 dtAbateFim,    edOrigem,          cbProducao,      dtProducaoIni,
                                 dtProducaoFim, edRastreabilidade, edOrdemProducao, edCaixa,
                                 edPedido,      edNota,            cbPorCaixa,      B_Ampliar,
                                 B_Avisos};
    // setTabOrder links two widgets at a time, so the chain is built from neighbouring pairs. A
    // new field has to be added to `order` at its place on the screen.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The connected lambda copies `b` and `handler`, because it runs long after this constructor
    // has returned. Each handler is called inside ui::guard, with the clicked button as its
    // sender.
    auto onClick = [this](QAbstractButton *b, void (TF_RastreioLote::*handler)(QObject *)) {
        connect(b, &QAbstractButton::clicked, this, [this, b, handler] { ui::guard(b, [&] { (this->*handler)(b); }); });
    };
    onClick(B_Lotes, &TF_RastreioLote::B_LotesClick);
    onClick(B_OrdemProducao, &TF_RastreioLote::B_OrdemProducaoClick);
    onClick(cbAbate, &TF_RastreioLote::cbAbateClick);
    onClick(cbProducao, &TF_RastreioLote::cbProducaoClick);
    onClick(B_Ampliar, &TF_RastreioLote::B_AmpliarClick);
    onClick(B_Avisos, &TF_RastreioLote::B_AvisosClick);
    edOrdemProducao->OnExit = [this](forms::TNumEdit *sender) { edOrdemProducaoExit(sender); };
    edLotes->installEventFilter(this);   // F3
    edOrdemProducao->installEventFilter(this);
    // Gives the date fields their first state, in line with the two tick boxes; later changes come
    // from the click handlers.
    habilitaDatas();
}

TF_RastreioLote::~TF_RastreioLote() = default;

// ---- opening ----

void TF_RastreioLote::FormShow(QObject *sender)
{
    TF_Print_Form5::FormShow(sender);
    // The companies are loaded on the first show, so showing the window again keeps the company
    // the user picked.
    if (opened_)
        return;
    opened_ = true;
    ui::HourglassCursor hourglass;
    mostraEmpresas();
}

// Selects the session's company, or the first row when that company is not in the list. An empty
// list leaves nothing selected, and empresa() then returns 0.
void TF_RastreioLote::mostraEmpresas()
{
    const qint64 atual = data::EmpresaAtual().toInt();
    // Keeps the combo box from sending change signals while it is emptied and refilled.
    const QSignalBlocker block(cbEmpresa);
    cbEmpresa->clear();
    int row = 0;
    for (const Company &c : job_->companies()) {
        if (c.code == atual)
            row = cbEmpresa->count();
        cbEmpresa->addItem(c.name, QVariant::fromValue(c.code));
    }
    cbEmpresa->setCurrentIndex(cbEmpresa->count() > 0 ? row : -1);
}

qint64 TF_RastreioLote::empresa() const
{
    return cbEmpresa->currentIndex() >= 0 ? cbEmpresa->currentData().toLongLong() : 0;
}

// ---- filters ----

void TF_RastreioLote::habilitaDatas()
{
    for (QDateEdit *d : {dtAbateIni, dtAbateFim})
        d->setEnabled(cbAbate->isChecked());
    for (QDateEdit *d : {dtProducaoIni, dtProducaoFim})
        d->setEnabled(cbProducao->isChecked());
}

void TF_RastreioLote::cbAbateClick(QObject *)
{
    habilitaDatas();
}

void TF_RastreioLote::cbProducaoClick(QObject *)
{
    habilitaDatas();
}

// Starts from a fresh filter so that nothing is left over from an earlier run, such as the
// slaughter days a widening adds. Values that cannot be read as numbers are refused here, at their
// own control.
void TF_RastreioLote::leFiltros()
{
    TraceFilter &f = job_->filter();
    f = TraceFilter{};
    f.empresa = empresa();
    const std::optional<QList<qint64>> lotes = parseLotes(edLotes->text());
    // `lotes` is dereferenced right after this, so the code relies on failValidation not
    // returning.
    if (!lotes)
        ui::failValidation(edLotes, loteInvalido(edLotes->text()));
    f.lotes = *lotes;
    f.abate = rangeOf(cbAbate, dtAbateIni, dtAbateFim);
    f.origem = edOrigem->text();
    f.producao = rangeOf(cbProducao, dtProducaoIni, dtProducaoFim);
    f.rastreabilidade = edRastreabilidade->text();
    // Clamping comes before the conversion to a whole number, so the result stays between 0 and
    // kMaxCode.
    f.ordemProducao = qint64(std::llround(std::clamp(edOrdemProducao->Value(), 0.0, kMaxOrdem)));
    f.caixa = edCaixa->text();
    // Each tuple ties an edit to the filter field it fills and to its name in the message, which
    // is marked here and translated when used. Blank text gives 0, the "not filtered" value;
    // "12a", "-1" and a number above kMaxCode are refused.
    for (auto [edit, field, what] : {std::tuple{edPedido, &f.pedido, QT_TR_NOOP("Pedido")},
                                      std::tuple{edNota, &f.nota, QT_TR_NOOP("Nota fiscal")}}) {
        const QString t = edit->text().trimmed();
        bool ok = true;
        *field = t.isEmpty() ? 0 : t.toLongLong(&ok);
        if (!ok || *field < 0 || *field > kMaxCode)
            ui::failValidation(edit, tr("%1: Código inválido!!!").arg(tr(what)));
    }
    f.porCaixa = cbPorCaixa->isChecked();
    // True just during a run started by B_AmpliarClick.
    f.ampliar = ampliando_;
}

// ---- lookups ----

void TF_RastreioLote::B_LotesClick(QObject *)
{
    const ui::FocusKeeper keeper(this, edLotes);
    const LookupRequest r = loteLookup(empresa() ? empresa() : data::EmpresaAtual().toInt());
    const db::Value chosen = lookup::pesquisaGlobal5().Open(r.sql, r.resultField, r.defaultField, r.defaultOperator,
                                                            r.style, r.orderField);
    // The chosen lot is added to those already typed, not put in their place. A null value means
    // nothing was chosen, and the field stays as it is.
    if (!chosen.isNull())
        edLotes->setText(addLote(edLotes->text(), chosen.toInt()));
}

void TF_RastreioLote::B_OrdemProducaoClick(QObject *)
{
    const ui::FocusKeeper keeper(this, edOrdemProducao);
    const LookupRequest r = ordemProducaoLookup(empresa() ? empresa() : data::EmpresaAtual().toInt());
    const db::Value chosen = lookup::pesquisaGlobal5().Open(r.sql, r.resultField, r.defaultField, r.defaultOperator,
                                                            r.style, r.orderField);
    if (chosen.isNull())
        return;
    edOrdemProducao->setValue(chosen.toDouble());
    // Called by hand so that the description beside the field matches the new number at once,
    // without waiting for the user to leave the field.
    edOrdemProducaoExit(edOrdemProducao);
}

void TF_RastreioLote::edOrdemProducaoExit(QObject *)
{
    lblOrdemProducao->setText(ordemProducaoDescricao(qint64(std::llround(edOrdemProducao->Value()))));
}

// F3 in the lot or production-order field clicks the lookup button beside it, and the key goes no
// further. Other keys and other widgets are left to the base form.
bool TF_RastreioLote::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F3) {
        QToolButton *button = watched == edLotes ? B_Lotes : watched == edOrdemProducao ? B_OrdemProducao : nullptr;
        if (button) {
            button->click();
            return true;
        }
    }
    return TF_Print_Form5::eventFilter(watched, event);
}

// ---- the run ----

void TF_RastreioLote::B_VisualizaClick(QObject *sender)
{
    executa(sender);
}

void TF_RastreioLote::B_AmpliarClick(QObject *)
{
    // Previews the widened trace; the filters on the screen stay as typed.
    ampliando_ = true;
    // The destructor lowers the flag even when executa leaves by an exception, for instance on a
    // refused field. If the flag stayed up, the next ordinary preview would be widened too.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{ampliando_};
    executa(B_Visualiza);
}

void TF_RastreioLote::B_AvisosClick(QObject *)
{
    // The folder is asked for before the filters are read, so cancelling leaves the job untouched.
    // The chosen folder is kept and offered the next time.
    const QString pasta = ui::interaction().existingFolder(this, {tr("Pasta dos avisos aos clientes"), pastaAvisos_});
    if (pasta.isEmpty())
        return;
    pastaAvisos_ = pasta;
    leFiltros();
    // The second function holds `pasta` by reference, so it has to run before this handler
    // returns.
    executaE(*job_, [this] { return job_->result().message; }, [this, &pasta] {
        QString text;
        try {
            // The hourglass lives inside the try block, so it is gone before either the warning or
            // the final message opens.
            ui::HourglassCursor hourglass;
            text = noticesMessage(writeNotices(*job_, pasta), pasta);
        } catch (const NoticeError &e) {
            ui::interaction().warning(this, e.message());
            return;
        }
        ui::interaction().information(this, text);
    });
}

void TF_RastreioLote::B_ImprimeClick(QObject *sender)
{
    executa(sender);
}

// Preview, widening and print share this path. `sender` is handed on as the button that asked,
// which is why B_AmpliarClick passes B_Visualiza and not itself. The message is fetched through a
// function because the job's result is not there until the run is over.
void TF_RastreioLote::executa(QObject *sender)
{
    leFiltros();
    executaEMostra(sender, *job_, [this] { return job_->result().message; }, [this] { return job_->openRowsApart(); });
}

} // namespace trace
