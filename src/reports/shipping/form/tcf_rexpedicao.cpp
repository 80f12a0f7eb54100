/*
 * Builds the filter form from widgets at fixed pixel positions. Small helpers create each kind of
 * control under its object name, while a running y places the filter rows and then the options
 * below them. Most rows take their names and captions from filterRow(), and the tab order at the
 * end finds the widgets again by object name. The bottom panel stands outside this flow: its place
 * comes from a stored height and is worked out again on every resize.
 */
#include "reports/shipping/form/tcf_rexpedicao.h"

#include "forms/date_click.h"
#include "forms/numedit.h"
#include "reports/shipping/form_model.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace shipping {

// ---- TCF_RExpedicao ----

namespace {

// Row n, counted from 0, has its top at 40 + 25 * n: the fourteenth row sits at 365 and leaves y
// at 390 for the options.
constexpr int kRowTop = 40;
constexpr int kRowStep = 25;
constexpr int kInputLeft = 160;
// The row captions' width ("Ordem de Produção" is the longest).
constexpr int kCaptionWidth = kInputLeft - 12;
constexpr int kHeight = 21;
const QColor kDescription(0, 0, 128);

QCheckBox *checkBox(QWidget *parent, const QString &name, const QString &caption, int x, int y, int w)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setGeometry(x, y, w, kHeight);
    return c;
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, int x, int y, int w)
{
    auto *l = new QLabel(text, parent);
    // The separators between two dates come in without a name.
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setGeometry(x, y, w, kHeight);
    return l;
}

QToolButton *lookupButton(QWidget *parent, const QString &name, const QString &hint, int x, int y)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setGeometry(x, y, 22, kHeight);
    b->setFocusPolicy(Qt::NoFocus);   // a speed button: the field keeps the focus
    return b;
}

forms::TNumEdit *codeEdit(QWidget *parent, const QString &name, int y)
{
    auto *e = new forms::TNumEdit(parent);
    e->setObjectName(name);
    e->setDecimals(0);
    e->setShowSeparator(false);
    // Codes are whole numbers from 0 to twelve digits: the edit refuses to be left outside them.
    e->setMinValue(0);
    // Twelve-digit whole numbers lie far below 2^53, so the double holds the limit exactly.
    e->setMaxValue(double(shipping::kMaxCode));
    e->setGeometry(kInputLeft, y, 80, kHeight);
    return e;
}

QLineEdit *textEdit(QWidget *parent, const QString &name, int y, int w)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(kInputLeft, y, w, kHeight);
    return e;
}

// Serves both QDateEdit and QDateTimeEdit; the display format decides whether a time of day can be
// edited.
template <class Edit> Edit *dateEdit(QWidget *parent, const QString &name, int x, int y, int w, const QString &format)
{
    auto *e = new Edit(parent);
    e->setObjectName(name);
    e->setDisplayFormat(format);
    e->setCalendarPopup(true);
    e->setGeometry(x, y, w, kHeight);
    forms::setUpDateEdit(e);
    return e;
}

} // namespace

TCF_RExpedicao::TCF_RExpedicao(QWidget *parent) : TF_Print_Form5(parent)
{
    setWindowTitle(tr("Relatório de Expedição"));
    // All positions below are absolute, which works because the window cannot be resized by the
    // user.
    setFixedSize(kClientWidth, kClientHeight);
    QWidget *area = clientArea();

    Label5 = label(area, QStringLiteral("Label5"), tr("Empresa"), 8, 8, 52);
    DBLookupComboBox1 = new QComboBox(area);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setGeometry(60, 8, 434, 22);
    Label5->setBuddy(DBLookupComboBox1);

    int y = kRowTop;
    // Returns the current row's top and then moves on: the first call gives 40 and leaves y at 65.
    // Call it exactly once per row, or a gap opens.
    auto nextRow = [&] { const int r = y; y += kRowStep; return r; };
    // Creates the five parts of a code row and stores four of them in the members passed by
    // reference, plus the description label. The order of the calls fixes the order on screen, not
    // the numbers in the edit names.
    auto codeRowWidgets = [&](QCheckBox *&cb, forms::TNumEdit *&edit, QToolButton *&button, QLabel *&desc,
                              FilterRow row) {
        const FilterRowControls &c = filterRow(row);
        const int top = nextRow();
        // tr() looks a text up by its UTF-8 source, hence the conversion from QString; the caption
        // must match the source text in the translation catalogue, or it is shown untranslated.
        cb = checkBox(area, c.check, tr(c.caption.toUtf8().constData()), 8, top, kCaptionWidth);
        edit = codeEdit(area, c.input, top);
        button = lookupButton(area, c.button, c.buttonHint.isEmpty() ? QString() : tr(c.buttonHint.toUtf8().constData()), kInputLeft + 84, top);
        // The description starts at 160 + 112 = 272 and is 494 - 272 = 222 wide, so it ends at 494
        // like the company box.
        desc = label(area, c.label, {}, kInputLeft + 112, top, 494 - kInputLeft - 112);
        QPalette p = desc->palette();
        p.setColor(QPalette::WindowText, kDescription);
        desc->setPalette(p);
    };
    codeRowWidgets(cbRegiao, nEdit6, B_Regiao, Label10, FilterRow::Regiao);
    codeRowWidgets(cbRomaneio, nEdit1, B_Romaneio, Label1, FilterRow::Romaneio);
    codeRowWidgets(cbPedido, nEdit2, B_Pedido, Label2, FilterRow::Pedido);
    codeRowWidgets(cbAgente, nEdit5, B_Agente, Label8, FilterRow::Agente);
    codeRowWidgets(cbCliente, nEdit4, B_Cliente, Label6, FilterRow::Cliente);
    codeRowWidgets(cbProduto, nEdit3, B_Produto, Label3, FilterRow::Produto);

    int top = nextRow();
    cbLinhas = checkBox(area, QStringLiteral("cbLinhas"), tr("Linhas"), 8, top, kCaptionWidth);
    // The edit is 494 - 160 - 26 = 308 wide and ends at 468, four pixels before its button at 472.
    sEdit1 = textEdit(area, QStringLiteral("sEdit1"), top, 494 - kInputLeft - 26);
    B_Linhas = lookupButton(area, QStringLiteral("B_Linhas"), tr("Busca Linhas"), 494 - 22, top);

    top = nextRow();
    cbCaixa = checkBox(area, QStringLiteral("cbCaixa"), tr("No. Caixa"), 8, top, kCaptionWidth);
    sEdit4 = textEdit(area, QStringLiteral("sEdit4"), top, 150);

    codeRowWidgets(cbOp, nEdit7, b_Op, Label12, FilterRow::Op);

    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    // The start date covers 160 to 260, the separator 266 to 280, and the end date 280 to 380.
    auto dateRow = [&](QCheckBox *&cb, QDateEdit *&from, QDateEdit *&to, FilterRow row) {
        const FilterRowControls &c = filterRow(row);
        const int t = nextRow();
        cb = checkBox(area, c.check, tr(c.caption.toUtf8().constData()), 8, t, kCaptionWidth);
        from = dateEdit<QDateEdit>(area, c.input, kInputLeft, t, 100, dateFormat);
        label(area, {}, tr("a"), kInputLeft + 106, t, 14);
        to = dateEdit<QDateEdit>(area, c.input2, kInputLeft + 120, t, 100, dateFormat);
    };
    dateRow(cbProducao, AdrockDateTimeEdit1, AdrockDateTimeEdit2, FilterRow::Producao);
    dateRow(CbEtiqueta, cxDateEtiquetaInicial, cxDateEtiquetaFinal, FilterRow::Etiqueta);
    {
        const FilterRowControls &c = filterRow(FilterRow::Movimento);
        const int t = nextRow();
        cbMovimento = checkBox(area, c.check, tr(c.caption.toUtf8().constData()), 8, t, kCaptionWidth);
        const QString format = QStringLiteral("dd/MM/yyyy HH:mm");
        AdrockDateTimeEdit3 = dateEdit<QDateTimeEdit>(area, c.input, kInputLeft, t, 130, format);
        label(area, {}, tr("a"), kInputLeft + 136, t, 14);
        AdrockDateTimeEdit4 = dateEdit<QDateTimeEdit>(area, c.input2, kInputLeft + 150, t, 130, format);
    }
    dateRow(cbFaturamento, AdrockDateTimeEdit5, AdrockDateTimeEdit6, FilterRow::Faturamento);

    top = nextRow();
    cbUnidadeFabril = checkBox(area, QStringLiteral("cbUnidadeFabril"), tr("Unid. Fabril"), 8, top, kCaptionWidth);
    sEdit2 = textEdit(area, QStringLiteral("sEdit2"), top, 50);

    y += 6;
    CheckBox1 = checkBox(area, QStringLiteral("CheckBox1"), tr("Imprimir Observação nos Pedidos"), 8, y, 300);
    y += 22;
    cbCodRastreabilidade = checkBox(area, QStringLiteral("cbCodRastreabilidade"),
                                    tr("Imprimir Código de Rastreabilidade"), 8, y, 300);
    y += 26;
    rgTipoImpressaoNovo = new TRadioGroup(QStringLiteral("rgTipoImpressaoNovo"), tr("Tipo de Impressão"),
                                          {tr("Analítico"), tr("Sintético")}, 2, area);
    rgTipoImpressaoNovo->setGeometry(8, y, 486, 42);
    y += 46;
    rdgQuebra = new TRadioGroup(QStringLiteral("rdgQuebra"), tr("Quebra por"),
                                {tr("Linha"), tr("Pedido")}, 2, area);
    rdgQuebra->setGeometry(8, y, 486, 42);

    pnlBottom = new QFrame(area);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    lblNomeRelatorio = label(pnlBottom, QStringLiteral("lblNomeRelatorio"), tr("Nome Relatório"), 8, 2, 200);
    EdtNomeRelatorio = new QLineEdit(pnlBottom);
    EdtNomeRelatorio->setObjectName(QStringLiteral("EdtNomeRelatorio"));
    EdtNomeRelatorio->setGeometry(8, 22, 486, kHeight);
    lblNomeRelatorio->setBuddy(EdtNomeRelatorio);
    // The height is 42 + 50 = 92. In an area 583 high the panel's top is then 491, over the break
    // selector, which spans 490 to 532; a height of 50 would put it at 533 and uncover the
    // selector.
    setPnlBottomHeight(rdgQuebra->height() + 50);

    // Tab order: the company box, then row by row, then the options.
    QWidget *previous = nullptr;
    for (const QString &name : tabOrder()) {
        QWidget *w = area->findChild<QWidget *>(name);
        QList<QWidget *> stops{w};
        // A radio group is replaced by its single buttons, since those are what takes the focus.
        if (auto *group = qobject_cast<TRadioGroup *>(w)) {
            stops.clear();
            for (int i = 0; i < group->count(); ++i)
                stops << group->item(i);
        }
        for (QWidget *stop : stops) {
            // A name with no widget in the client area is skipped, and the chain goes on from the
            // last stop found.
            if (!stop)
                continue;
            // setTabOrder links one pair at a time, so the pairs must be set from first to last: A
            // to B, then B to C.
            if (previous)
                setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

// Stores the height before placing the panel, because placeBottom reads it from the member, here
// and on later resizes.
void TCF_RExpedicao::setPnlBottomHeight(int height)
{
    pnlBottomHeight_ = height;
    placeBottom();
}

void TCF_RExpedicao::placeBottom()
{
    // While the client area has no height, 620 - 37 = 583 stands in for it.
    const int h = clientArea()->height() > 0 ? clientArea()->height() : kClientHeight - 37;
    pnlBottom->setGeometry(0, h - pnlBottomHeight_, kClientWidth, pnlBottomHeight_);
}

void TCF_RExpedicao::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first; the panel is then placed by the client area's
    // height.
    TF_Print_Form5::resizeEvent(event);
    placeBottom();
}

} // namespace shipping
