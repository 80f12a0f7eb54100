/*
 * Three dialog layers, each built on the one before: the first lays out the tool-bar strip, the
 * client area and the key preview, the second adds closing, the Enter rule and the creation and
 * destruction steps, the third adds consultation buttons and sorting by title. Button clicks reach
 * virtual handlers through ui::guard, and typed keys travel from the key preview through
 * previewKey to FormKeyPress. FormCreate has to precede FormShow, so showEvent makes up for a
 * skipped afterConstruction. The flags created_ and destroyed_ hold each step to a single run,
 * whichever route leads to it.
 */
#include "forms/base_forms.h"

#include "forms/form_parts.h"

#include "db/query.h"
#include "forms/title_sort.h"
#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/data_grid.h"
#include "ui/key_preview.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace forms {

namespace {

const QColor kNavy(0, 0, 128);

// Starts from the widget's present palette, so roles other than the three text roles keep their
// colours.
void setTextColour(QWidget *w, const QColor &c)
{
    // Active and inactive only: a disabled control keeps the style's grey, so it reads as disabled.
    QPalette p = w->palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(g, r, c);
    w->setPalette(p);
}

} // namespace

// ---- TF_Global_Form5 ----

TF_Global_Form5::TF_Global_Form5(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(formFont());
    setTextColour(this, Qt::white);
    setFixedSize(398, 210);

    const ToolBarStrip strip = buildToolBarStrip(this);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.top;
    ToolBar1 = strip.bar;
    Bevel_Panel = strip.bevel;

    Panel_Separator_1 = whitePanel(ToolBar1, QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedWidth(1);
    // Kept as the anchor for insertWidget: what addToolBarWidget inserts later lands before the
    // separator.
    separatorAction_ = ToolBar1->addWidget(Panel_Separator_1);

    clientArea_ = layOutUnderStrip(this, Panel_ToolBar);

    // The lambda calls previewKey when a key arrives, after construction, so the virtual call
    // reaches the most derived override.
    keyPreview_ = new ui::KeyPreview(this, [this](QWidget *focus, QKeyEvent *e) { return previewKey(focus, e); });
}

TF_Global_Form5::~TF_Global_Form5() = default;

QToolButton *TF_Global_Form5::makeSpeedButton(QWidget *parent, const QString &name, const QString &caption,
                                              const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setFixedSize(65, 26);
    b->setFocusPolicy(Qt::NoFocus);   // a speed button never takes the focus
    QFont f = formFont();
    f.setBold(true);
    b->setFont(f);
    setTextColour(b, kNavy);
    return b;
}

void TF_Global_Form5::addToolBarWidget(QWidget *w)
{
    ToolBar1->insertWidget(separatorAction_, w);
}

bool TF_Global_Form5::previewKey(QWidget *, QKeyEvent *)
{
    return false;
}

// Centres the form on its first show and leaves later positions to the user. With an available
// area of 1920 x 1040 at (0, 0), its centre is (959, 519), so a 398 x 210 form moves to (760,
// 414). While centerOnScreen_ is false, shownOnce_ stays unset, so switching it on later still
// centres the next show.
void TF_Global_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (shownOnce_ || !centerOnScreen_)
        return;
    shownOnce_ = true;
    if (QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

// ---- TF_Single_Form5 ----

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The base constructor's setFixedSize pinned both the minimum and the maximum size; both have
    // to be lifted before the form can be resized.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    // Replaces the white text colour set by the base constructor.
    setTextColour(this, Qt::black);

    B_Sair = makeSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                             QStringLiteral("Fechar a tela"));
    addToolBarWidget(B_Sair);
    connect(B_Sair, &QToolButton::clicked, this, [this] { ui::guard(B_Sair, [&] { B_SairClick(B_Sair); }); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(Sair1, &QAction::triggered, this, [this] { ui::guard(Sair1, [&] { Sair1Click(Sair1); }); });
    ui::setPopupMenu(this, PopupMenu3);
}

TF_Single_Form5::~TF_Single_Form5()
{
    // Reached without beforeDestruction(): only this class's own steps can still run.
    if (!destroyed_) {
        destroyed_ = true;
        ui::guard(this, [&] { TF_Single_Form5::FormDestroy(this); });
    }
}

// created_ is set before FormCreate runs, because FormCreate processes pending events and one of
// them may show the form, which calls this method again. An exception in FormCreate does not lead
// to a second run either.
void TF_Single_Form5::afterConstruction()
{
    if (created_)
        return;
    created_ = true;
    ui::guard(this, [&] { FormCreate(this); });
}

void TF_Single_Form5::beforeDestruction()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    ui::guard(this, [&] { FormDestroy(this); });
}

bool TF_Single_Form5::event(QEvent *event)
{
    // deleteLater() arrives here as an event while the object is still complete, so FormDestroy of
    // the most derived class can run. It has to come before the base call, which deletes the form;
    // no member may be touched after that call.
    if (event->type() == QEvent::DeferredDelete)
        beforeDestruction();
    return TF_Global_Form5::event(event);
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

// click() emits the button's signal as a mouse click would, and does nothing while B_Sair is
// disabled, so Esc is then without effect too.
void TF_Single_Form5::Sair1Click(QObject *)
{
    B_Sair->click();
}

void TF_Single_Form5::FormCreate(QObject *)
{
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormShow(QObject *) {}
void TF_Single_Form5::FormDestroy(QObject *) {}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &key)
{
    if (key != QChar(13))
        return;
    QWidget *control = focusWidget();
    if (auto *grid = qobject_cast<ui::DataGrid *>(control)) {
        grid->selectNextColumn();
        return;
    }
    // A memo or another grid gets Enter unchanged; a focused push button is pressed by it.
    if (qobject_cast<QPlainTextEdit *>(control) || qobject_cast<QTextEdit *>(control)
        || qobject_cast<QAbstractItemView *>(control) || qobject_cast<QPushButton *>(control))
        return;
    // An editor open inside a grid's cells belongs to that grid.
    for (QWidget *w = control ? control->parentWidget() : nullptr; w && w != this; w = w->parentWidget())
        if (qobject_cast<QAbstractItemView *>(w))
            return;
    // The cleared key makes keyThroughFormKeyPress return true, so Enter is consumed here and does
    // not also act on the control or on a default button.
    key = QChar();
    focusNextChild();
}

bool TF_Single_Form5::previewKey(QWidget *, QKeyEvent *event)
{
    return keyThroughFormKeyPress(event, [this](QChar &key) { FormKeyPress(this, key); });
}

void TF_Single_Form5::showEvent(QShowEvent *event)
{
    // Creation comes first and centring second, so FormShow finds a created form and may still
    // move it.
    afterConstruction();
    TF_Global_Form5::showEvent(event);
    // A show the window system sends (the window restored from minimised) is no opening: what
    // the user chose stays.
    if (event->spontaneous())
        return;
    ui::guard(this, [&] { FormShow(this); });
}

// ---- TF_Consult_Form5 ----

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent) : TF_Single_Form5(parent)
{
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));

    ToolButton1 = new QWidget(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFixedWidth(8);
    addToolBarWidget(ToolButton1);

    B_Localiza = makeSpeedButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                 QStringLiteral("Localiza um registro"));
    addToolBarWidget(B_Localiza);
    connect(B_Localiza, &QToolButton::clicked, this,
            [this] { ui::guard(B_Localiza, [&] { B_LocalizaClick(B_Localiza); }); });

    b_detalhe = makeSpeedButton(ToolBar1, QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                                QStringLiteral("Exibir detalhes do item selecionado"));
    addToolBarWidget(b_detalhe);
    b_imprime = makeSpeedButton(ToolBar1, QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                                QStringLiteral("Imprimir os dados da consulta"));
    addToolBarWidget(b_imprime);
    // Inserted directly because the returned action is needed to hide the button. The tool bar's
    // last action is the trailing separator, so the place is the one addToolBarWidget would give.
    b_grafico = makeSpeedButton(ToolBar1, QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                                QStringLiteral("Exibir o gráfico da consulta"));
    // A widget in a tool bar is hidden through its action.
    ToolBar1->insertWidget(ToolBar1->actions().constLast(), b_grafico)->setVisible(false);
}

// The QPointer turns null if the dialog is deleted, and the next call then builds a new one.
QPrintDialog *TF_Consult_Form5::PrintDialog1()
{
    if (!printDialog_) {
        printDialog_ = new QPrintDialog(this);
        printDialog_->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return printDialog_;
}

void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    if (QWidget *active = focusWidget())
        active->clearFocus();
}

void TF_Consult_Form5::CliqueTitulo(ui::DataGrid *grid, int column)
{
    ui::HourglassCursor hourglass;
    db::Query *query = grid ? grid->query() : nullptr;
    if (!query)
        return;
    const QString field = grid->fieldName(column);
    if (field.isEmpty())
        return;
    // The grid is reloaded whether or not the query opens, so that it follows the query's state; a
    // failure then goes on to the caller.
    query->setSql(orderByTitle(query->sql(), field));
    try {
        query->open();
    } catch (...) {
        grid->reload();
        throw;
    }
    grid->reload();
}

} // namespace forms
