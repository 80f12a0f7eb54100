/*
 * Runs the report preview window: toolbar, page view, find bar and status line around one report.
 * attach() builds the page source and the search on the report, and detach() takes them down in
 * reverse. Once the window is shown, generate() produces the first page and starts the idle_
 * timer, whose slices either advance a running search or generate further pages. A jump to a page
 * that does not exist yet is parked in pendingPage_ and completed by idleSlice(). Printing and
 * exporting pause that timer, because they use the same report.
 */
#include "windows/preview.h"

#include "forms/base_forms.h"
#include "forms/numedit.h"
#include "windows/page_search.h"
#include "windows/page_viewer.h"
#include "report/model.h"
#include "report/output.h"
#include "report/screen.h"
#include "ui/application.h"
#include "ui/key_preview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QShowEvent>
#include <QCloseEvent>
#include <QSignalBlocker>

namespace output {

namespace {

constexpr int kSliceMs = 12;          // one idle slice of generation or search
// One page per step lets idle() check its time limit between pages.
constexpr int kSearchPagesPerStep = 1;

QToolButton *glyphButton(QWidget *parent, const QString &name, QStyle::StandardPixmap icon, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(26, 26);
    return b;
}

QToolButton *bigButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint,
                       QStyle::StandardPixmap icon)
{
    QToolButton *b = forms::TF_Global_Form5::makeSpeedButton(parent, name, caption, hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(65, 46);
    return b;
}

} // namespace

// The position in this list is the meaning: applyZoom() treats indexes 0 to 2 specially and reads
// the percentage out of the text from index 3 on. A new entry must keep that order and the
// trailing percent sign.
const QStringList &TF_Preview::zoomEntries()
{
    // The texts stay untranslated here and are translated when the list is filled, so reading the
    // percentages does not depend on the language.
    static const QStringList entries{QStringLiteral(QT_TR_NOOP("Largura da Página")), QStringLiteral(QT_TR_NOOP("Página Inteira")),
                                     QStringLiteral(QT_TR_NOOP("Tamanho Normal")),    QStringLiteral("10%"),
                                     QStringLiteral("25%"),               QStringLiteral("50%"),
                                     QStringLiteral("75%"),               QStringLiteral("100%"),
                                     QStringLiteral("150%")};
    return entries;
}

TF_Preview::TF_Preview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(tr("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    resize(979, 692);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    setFont(f);

    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Panel_ToolBar"));
    bar->setFixedHeight(55);
    bar->setFrameShape(QFrame::NoFrame);
    buildToolBar(bar);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    ppViewer1 = new PageViewer(this);
    L_Status = new QLabel(tr("..."), this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont bold = L_Status->font();
    bold.setBold(true);
    L_Status->setFont(bold);
    L_Status->setFixedHeight(15);
    L_Status->setContentsMargins(4, 0, 4, 0);
    // Must run before the layout is built, since it creates the FindBar that the layout takes in.
    buildFindBar();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(line);
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(FindBar);
    layout->addWidget(L_Status);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Builds one menu entry with its shortcut. The handler is captured by value because it is
    // called long after this constructor has returned.
    const auto item = [this](const char *name, const QString &caption, QKeySequence key, auto fn) {
        QAction *a = PopupMenu1->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        connect(a, &QAction::triggered, this, [a, fn] { ui::guard(a, [&] { fn(); }); });
        return a;
    };
    // The entries that have a button go through its click(), so a disabled button also blocks its
    // menu entry and shortcut.
    item("Imprime1", tr("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { B_Imprime->click(); });
    exportAction_ = item("Exportar1", tr("Exportar"), QKeySequence(Qt::CTRL | Qt::Key_E),
                         [this] { B_Exportar->click(); });
    // Hidden and disabled until setExportFunction() supplies a function, so the shortcut does
    // nothing before that.
    exportAction_->setVisible(false);
    exportAction_->setEnabled(false);
    item("IrPara1", tr("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G),
         [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    item("Zoom1", tr("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
         [this] { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    PopupMenu1->addSeparator();
    item("Localizar1", tr("Localizar ..."), QKeySequence(Qt::CTRL | Qt::Key_F), [this] { openFind(); });
    item("LocalizarProxima1", tr("Localizar próxima"), QKeySequence(Qt::Key_F3), [this] { findNext(); });
    item("LocalizarAnterior1", tr("Localizar anterior"), QKeySequence(Qt::SHIFT | Qt::Key_F3),
         [this] { findPrevious(); });
    PopupMenu1->addSeparator();
    item("Sair1", tr("Sair"), QKeySequence(Qt::Key_Escape), [this] { B_Sair->click(); });
    ui::setPopupMenu(this, PopupMenu1);
    new ui::KeyPreview(this);

    connect(ppViewer1, &PageViewer::pageChanged, this, [this](int n) { pageShown(n); });
    // A zero interval fires whenever the event loop has handled its waiting events, so input and
    // painting get their turn between slices.
    idle_.setInterval(0);
    connect(&idle_, &QTimer::timeout, this, [this] { ui::guard(this, [&] { idle(); }); });
    print_ = [](report::Report &r) { return report::printReport(r, true); };
}

TF_Preview::~TF_Preview()
{
    // open() returns while the window is still showing and does not detach, so the source may
    // still be attached when the window is destroyed.
    detach();
}

void TF_Preview::buildToolBar(QWidget *bar)
{
    bar->setAutoFillBackground(true);
    QPalette p = bar->palette();
    p.setColor(QPalette::Window, Qt::white);
    bar->setPalette(p);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(4, 2, 4, 2);
    h->setSpacing(2);

    B_Sair = bigButton(bar, QStringLiteral("B_Sair"), tr("&Sair"), tr("Fechar a janela"),
                       QStyle::SP_DialogCloseButton);
    B_Imprime = bigButton(bar, QStringLiteral("B_Imprime"), tr("&Imprime"),
                          tr("Imprimir o relatório"), QStyle::SP_FileDialogDetailedView);
    B_Exportar = bigButton(bar, QStringLiteral("B_Exportar"), tr("E&xportar"), tr("Exportar"),
                           QStyle::SP_DialogSaveButton);
    // Shown by setExportFunction(), together with its menu entry.
    B_Exportar->setVisible(false);
    B_Localizar = bigButton(bar, QStringLiteral("B_Localizar"), tr("&Localizar"),
                            tr("Localizar um texto no relatório (Ctrl+F)"),
                            QStyle::SP_FileDialogContentsView);
    connect(B_Localizar, &QToolButton::clicked, this, [this] { ui::guard(B_Localizar, [&] { openFind(); }); });
    connect(B_Sair, &QToolButton::clicked, this, [this] { ui::guard(B_Sair, [&] { B_SairClick(B_Sair); }); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { ui::guard(B_Imprime, [&] { B_ImprimeClick(B_Imprime); }); });
    connect(B_Exportar, &QToolButton::clicked, this,
            [this] { ui::guard(B_Exportar, [&] { B_ExportarClick(B_Exportar); }); });
    h->addWidget(B_Sair);
    h->addWidget(B_Imprime);
    h->addWidget(B_Exportar);
    h->addWidget(B_Localizar);
    auto *divider = new QFrame(bar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    h->addSpacing(4);
    h->addWidget(divider);
    h->addSpacing(4);

    auto *pages = new QGroupBox(tr("Paginação"), bar);
    pages->setObjectName(QStringLiteral("GroupBox_Paginacao"));
    auto *ph = new QHBoxLayout(pages);
    ph->setContentsMargins(4, 0, 4, 2);
    ph->setSpacing(1);
    B_Primeira = glyphButton(pages, QStringLiteral("B_Primeira"), QStyle::SP_MediaSkipBackward,
                             tr("Primeira página"));
    B_Anterior = glyphButton(pages, QStringLiteral("B_Anterior"), QStyle::SP_MediaSeekBackward,
                             tr("Página anterior"));
    NumEdit1 = new forms::TNumEdit(pages);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setDecimals(0);
    NumEdit1->setAlignment(Qt::AlignHCenter);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    NumEdit1->setToolTip(tr("Ir para a página ..."));
    QFont nf = NumEdit1->font();
    nf.setBold(true);
    NumEdit1->setFont(nf);
    NumEdit1->setFixedWidth(64);
    // The filter sees this box's focus and keys first: gaining the focus starts the generation,
    // and pageKey() turns the navigation keys into scrolling and paging.
    NumEdit1->installEventFilter(this);
    // Leaving the box goes to the typed page, just as Enter does in pageKey().
    NumEdit1->OnExit = [this](forms::TNumEdit *) { gotoTyped(); };
    B_Proxima = glyphButton(pages, QStringLiteral("B_Proxima"), QStyle::SP_MediaSeekForward,
                            tr("Próxima página"));
    B_Ultima = glyphButton(pages, QStringLiteral("B_Ultima"), QStyle::SP_MediaSkipForward,
                           tr("Última página"));
    // The casts give the list a single element type; its order is the order on screen.
    for (QWidget *w : {static_cast<QWidget *>(B_Primeira), static_cast<QWidget *>(B_Anterior),
                       static_cast<QWidget *>(NumEdit1), static_cast<QWidget *>(B_Proxima),
                       static_cast<QWidget *>(B_Ultima)})
        ph->addWidget(w);
    connect(B_Primeira, &QToolButton::clicked, this, [this] { ui::guard(B_Primeira, [&] { firstPage(); }); });
    connect(B_Anterior, &QToolButton::clicked, this, [this] { ui::guard(B_Anterior, [&] { priorPage(); }); });
    connect(B_Proxima, &QToolButton::clicked, this, [this] { ui::guard(B_Proxima, [&] { nextPage(); }); });
    connect(B_Ultima, &QToolButton::clicked, this, [this] { ui::guard(B_Ultima, [&] { lastPage(); }); });
    h->addWidget(pages);

    auto *zoom = new QGroupBox(QStringLiteral("Zoom"), bar);
    zoom->setObjectName(QStringLiteral("GroupBox_Zoom"));
    auto *zh = new QHBoxLayout(zoom);
    zh->setContentsMargins(4, 0, 4, 2);
    AdrockComboBox1 = new QComboBox(zoom);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    for (const QString &e : zoomEntries())
        AdrockComboBox1->addItem(tr(e.toUtf8().constData()));
    AdrockComboBox1->setToolTip(tr("Zoom"));
    AdrockComboBox1->setMinimumWidth(130);
    // A choice from the open list applies at once; steps with the keys (or the wheel) on the closed
    // list only show the entry until Enter or leaving the list.
    connect(AdrockComboBox1, &QComboBox::activated, this, [this](int i) {
        // The flag is set only while zoomListEvent() passes a key or wheel event on to the list,
        // which tells stepping apart from a choice in the open list.
        if (zoomStepping_)
            zoomPending_ = true;
        else
            ui::guard(AdrockComboBox1, [&] { applyZoom(i); });
    });
    AdrockComboBox1->installEventFilter(this);
    zh->addWidget(AdrockComboBox1);
    h->addWidget(zoom);
    h->addStretch(1);
}

void TF_Preview::buildFindBar()
{
    FindBar = new QFrame(this);
    FindBar->setObjectName(QStringLiteral("FindBar"));
    auto *h = new QHBoxLayout(FindBar);
    h->setContentsMargins(4, 2, 4, 2);
    h->setSpacing(4);
    auto *label = new QLabel(QStringLiteral("Localizar:"), FindBar);
    E_Localizar = new QLineEdit(FindBar);
    E_Localizar->setObjectName(QStringLiteral("E_Localizar"));
    E_Localizar->setMinimumWidth(220);
    E_Localizar->setToolTip(tr("Texto a localizar (Enter ou F3: próxima; Shift+F3: anterior)"));
    // These buttons take no focus, so the text field keeps it while the user goes from hit to hit.
    const auto button = [this](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QToolButton(FindBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    B_LocalizarProxima = button("B_LocalizarProxima", tr("Próxima"), tr("Localizar próxima (F3)"));
    B_LocalizarAnterior = button("B_LocalizarAnterior", tr("Anterior"),
                                 tr("Localizar anterior (Shift+F3)"));
    B_LocalizarParar = button("B_LocalizarParar", tr("Parar"), tr("Parar a busca"));
    auto *close = button("B_LocalizarFechar", tr("Fechar"), tr("Fechar a busca (Esc)"));
    L_Localizar = new QLabel(FindBar);
    L_Localizar->setObjectName(QStringLiteral("L_Localizar"));
    h->addWidget(label);
    h->addWidget(E_Localizar);
    h->addWidget(B_LocalizarProxima);
    h->addWidget(B_LocalizarAnterior);
    h->addWidget(B_LocalizarParar);
    h->addWidget(close);
    h->addWidget(L_Localizar, 1);
    // Enabled only during a search: find() turns it on and findProgress() off again.
    B_LocalizarParar->setEnabled(false);
    connect(E_Localizar, &QLineEdit::returnPressed, this, [this] { ui::guard(E_Localizar, [&] { findNext(); }); });
    connect(B_LocalizarProxima, &QToolButton::clicked, this, [this] { ui::guard(this, [&] { findNext(); }); });
    connect(B_LocalizarAnterior, &QToolButton::clicked, this, [this] { ui::guard(this, [&] { findPrevious(); }); });
    connect(B_LocalizarParar, &QToolButton::clicked, this, [this] { ui::guard(this, [&] { stopFind(); }); });
    // Esc in the find bar closes the bar, not the window.
    auto *menu = new QMenu(FindBar);
    QAction *hide = menu->addAction(tr("Fechar a busca"));
    hide->setShortcut(QKeySequence(Qt::Key_Escape));
    // Shared by the Esc action and the close button. The search is stopped first so that a later
    // slice cannot bring a hit and its highlight back after the bar is gone.
    const auto closeBar = [this] {
        stopFind();
        ppViewer1->clearHighlights();
        FindBar->hide();
        NumEdit1->setFocus(Qt::OtherFocusReason);
    };
    connect(hide, &QAction::triggered, this, closeBar);
    connect(close, &QToolButton::clicked, this, closeBar);
    ui::setPopupMenu(FindBar, menu);
    FindBar->hide();
}

// ---- showing and generating ----

void TF_Preview::attach(report::Report &report)
{
    // Releases a previous report first, so attaching twice in a row does not leave the viewer or
    // search on the old source.
    detach();
    report_ = &report;
    source_ = std::make_unique<report::ScreenPageSource>(report);
    // The search keeps a reference to the source, so the source has to be created first and, in
    // detach(), destroyed last.
    search_ = std::make_unique<PageSearch>(*source_);
    connect(source_.get(), &report::ScreenPageSource::statusChanged, this, [this] { updateStatus(); });
    ppViewer1->setSource(source_.get());
}

void TF_Preview::detach()
{
    // The order matters: no slice may run during the teardown, the viewer must let go of the
    // source, and the search, which refers to it, must go before it.
    idle_.stop();
    if (ppViewer1)
        ppViewer1->setSource(nullptr);
    search_.reset();
    source_.reset();   // gives the report its own pipelines back
    report_ = nullptr;
}

void TF_Preview::Execute(report::Report &Report)
{
    // The report is borrowed, not owned. It is detached on the normal path and on an exception
    // alike, so the window keeps no pointer to it after this returns.
    attach(Report);
    setWindowState(windowState() | Qt::WindowMaximized);
    try {
        exec();
    } catch (...) {
        detach();
        throw;
    }
    detach();
}

void TF_Preview::open(report::Report &Report)
{
    // Unlike Execute(), this returns at once, so the caller must keep the report alive for as long
    // as it stays attached.
    attach(Report);
    show();
}

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for example on restoring a minimized window.
    // They must not restart the generation.
    if (event->spontaneous())
        return;
    // Clearing this lets generate() run once more for each time the window is shown by the
    // program.
    Executed = false;
    generationStopped_ = false;
    {
        const QSignalBlocker block(AdrockComboBox1);
        AdrockComboBox1->setCurrentIndex(0);   // shown, not applied: the viewer starts at page width
    }
    // The focus-in event reaches eventFilter(), which calls generate().
    NumEdit1->setFocus(Qt::ActiveWindowFocusReason);
    // The box gets the focus when the window is activated; a window that is never activated
    // (another application in front) still generates.
    QTimer::singleShot(0, this, [this] { ui::guard(this, [&] { if (isVisible()) generate(); }); });
}

void TF_Preview::closeEvent(QCloseEvent *event)
{
    // Closing only halts the work; the source stays attached until detach().
    idle_.stop();
    if (search_)
        search_->stop();
    QDialog::closeEvent(event);
}

void TF_Preview::generate()
{
    // Both the focus event and the delayed call in showEvent() lead here. The flag makes whichever
    // comes second do nothing.
    if (Executed || !source_)
        return;
    Executed = true;
    ++generations_;
    pendingPage_ = 0;
    source_->start();   // page 1 at once
    ppViewer1->showPage(1);
    updateStatus();
    // A report that is complete after its first page needs no timer.
    if (!source_->complete())
        idle_.start();
}

// Separates looking through the zoom entries from applying one. Returns true when the event has
// been dealt with and must not reach the list again.
bool TF_Preview::zoomListEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Cleared before applying, so that leaving the list afterwards does not apply the same
            // entry a second time.
            zoomPending_ = false;
            ui::guard(AdrockComboBox1, [&] { applyZoom(AdrockComboBox1->currentIndex()); });
            return true;
        }
        if ((key->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) || key->key() == Qt::Key_Tab
            || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Escape)
            return false;   // Alt+Down opens the list; moving on and shortcuts pass
        // The key is delivered to the list from here, so that the activated signal it may cause
        // falls inside the flag and only marks the zoom as pending. Returning true then prevents a
        // second delivery.
        zoomStepping_ = true;
        QCoreApplication::sendEvent(AdrockComboBox1, event);
        zoomStepping_ = false;
        return true;
    }
    case QEvent::Wheel:
        zoomStepping_ = true;
        QCoreApplication::sendEvent(AdrockComboBox1, event);
        zoomStepping_ = false;
        return true;
    case QEvent::FocusOut:
        // Leaving the list confirms an entry that was only stepped to. The event itself goes on,
        // since the list needs it too.
        if (zoomPending_) {
            zoomPending_ = false;
            ui::guard(AdrockComboBox1, [&] { applyZoom(AdrockComboBox1->currentIndex()); });
        }
        return false;
    default:
        return false;
    }
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    // zoomListEvent() sends events back to the list, which pass through this filter again. The
    // flag lets those through; without it the call would recurse without end.
    if (watched == AdrockComboBox1 && !zoomFiltering_) {
        zoomFiltering_ = true;
        const bool consumed = zoomListEvent(event);
        zoomFiltering_ = false;
        return consumed;
    }
    if (watched == NumEdit1) {
        if (event->type() == QEvent::FocusIn) {
            ui::guard(this, [&] { generate(); });
        } else if (event->type() == QEvent::KeyPress) {
            bool consumed = false;
            // The result is handed out through a captured variable. A key that pageKey() does not
            // use, such as a digit, gives false and reaches the box as normal typing.
            ui::guard(NumEdit1, [&] { consumed = pageKey(static_cast<QKeyEvent *>(event)); });
            return consumed;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// One timer tick: repeats slices until the time is used up or the timer is stopped. At least one
// slice runs, and the time is checked only between slices, so a slow page can exceed the limit.
void TF_Preview::idle()
{
    QElapsedTimer t;
    t.start();
    try {
        do
            idleSlice();
        while (idle_.isActive() && t.elapsed() < kSliceMs);
    } catch (...) {
        // The timer is stopped before the error is passed on; otherwise the next tick would run
        // into the same work again. The pending jump and the search are dropped as well, and the
        // status line then shows the stopped state.
        idle_.stop();
        generationStopped_ = true;
        pendingPage_ = 0;
        if (search_)
            search_->stop();
        findProgress();
        updateStatus();
        throw;
    }
    // Only an unfinished search is reported here. One that ended in this tick was already reported
    // by idleSlice().
    if (findRunning())
        findProgress();
    updateStatus();
    emit progressed();
}

void TF_Preview::idleSlice()
{
    if (!source_) {
        idle_.stop();
        return;
    }
    // A search takes precedence: while it runs, further pages are generated only as far as the
    // search asks for them, and a pending jump waits.
    if (findRunning()) {
        search_->step(kSearchPagesPerStep);
        if (!findRunning())
            findProgress();
        return;
    }
    if (pendingPage_ != 0) {
        // A negative pending page means the last page, whose number is not known yet; 0 means no
        // jump is waiting.
        const int want = pendingPage_ < 0 ? 0 : pendingPage_;
        // A jump is settled once its page exists or no more pages will come. Waiting for page 40
        // of a report that ends at 25 shows 25; waiting for the last page also shows 25.
        if (source_->complete() || source_->failed() || (want > 0 && source_->pageCountSoFar() >= want)) {
            const int n = pendingPage_ < 0 || want > source_->pageCountSoFar() ? source_->pageCountSoFar() : want;
            const bool fromTop = pendingTop_;
            // Cleared before showPage(), whose signal updates the status line; otherwise that line
            // would still announce the jump.
            pendingPage_ = 0;
            pendingTop_ = false;
            ppViewer1->showPage(n);
            if (fromTop)
                ppViewer1->scrollToTop();
            // showPage() sends no signal if this page was already on view, so the number box and
            // status are refreshed directly.
            if (n == ppViewer1->currentPage())
                pageShown(n);
        }
    }
    // Adds a single page per slice. When generation is over and no jump is waiting, the timer
    // stops; find() and showOrWait() start it again when there is work.
    if (!source_->complete() && !source_->failed())
        source_->generateMore(1);
    else if (pendingPage_ == 0)
        idle_.stop();
}

// Drives the idle work in the foreground for up to the given time, handling events in between.
// Returns true if the work ran out, false if time did.
bool TF_Preview::runIdle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (idle_.isActive() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Checked again because the events just handled may have closed the window or stopped the
        // work.
        if (idle_.isActive())
            ui::guard(this, [&] { idle(); });
    }
    return !idle_.isActive();
}

void TF_Preview::updateStatus()
{
    if (!source_ || !Executed) {
        L_Status->setText(tr("..."));
        return;
    }
    const int n = ppViewer1->currentPage();
    const int so = source_->pageCountSoFar();
    QString s;
    // An ended generation shows the source's text without the trailing dots that mark work in
    // progress.
    if (source_->failed() || generationStopped_)
        s = tr("Página %1 de %2 — %3").arg(n).arg(so).arg(source_->statusText());
    else if (source_->complete())
        s = tr("Página %1 de %2").arg(n).arg(so);
    else
        s = tr("Página %1 de %2 — %3 ...").arg(n).arg(so).arg(source_->statusText());
    if (pendingPage_ > 0)
        s += tr(" — indo para a página %1").arg(pendingPage_);
    else if (pendingPage_ < 0)
        s += tr(" — indo para a última página");
    L_Status->setText(s);
}

// ---- navigation ----

void TF_Preview::pageShown(int n)
{
    // When the box has the focus and already holds this number, its content is left alone.
    // Otherwise it follows the page shown.
    if (!NumEdit1->hasFocus() || NumEdit1->Value() != n)
        NumEdit1->setValue(n);
    // Selected so that the next digits typed replace the number instead of extending it.
    if (NumEdit1->hasFocus())
        NumEdit1->selectAll();
    updateStatus();
    emit progressed();
}

// The common end of the navigation commands: shows a page that exists, settles for the last one if
// no more will come, or else parks the number for idleSlice(). The page view therefore may not
// have moved yet when this returns.
void TF_Preview::showOrWait(int n)
{
    if (!source_ || !Executed)
        return;
    // A new command replaces an earlier jump that is still waiting.
    pendingPage_ = 0;
    pendingTop_ = false;
    if (n <= source_->pageCountSoFar() || source_->failed()) {
        ppViewer1->showPage(std::min(n, source_->pageCountSoFar()));
        // Called even if the page did not change, so a typed number that is too high is corrected:
        // 50 in a complete report of 12 pages becomes 12.
        pageShown(ppViewer1->currentPage());
        return;
    }
    if (source_->complete()) {
        ppViewer1->showPage(source_->pageCountSoFar());
        pageShown(ppViewer1->currentPage());
        return;
    }
    // Not generated yet: shown when generation gets there; the window stays usable meanwhile.
    pendingPage_ = n;
    // The timer may be at rest, for example after an error, and a waiting jump is completed only
    // by its slices.
    idle_.start();
    updateStatus();
}

void TF_Preview::gotoPage(int n)
{
    // Zero and negative numbers go to page 1.
    showOrWait(std::max(1, n));
}

void TF_Preview::gotoTyped()
{
    const double v = NumEdit1->Value();
    // Converting a double beyond the range of int is undefined in C++, so large entries are capped
    // first. The capped value then ends up at the last page.
    gotoPage(v >= 2147483647.0 ? 2147483647 : static_cast<int>(v));
}

void TF_Preview::firstPage()
{
    showOrWait(1);
    ppViewer1->scrollToTop();
}

void TF_Preview::priorPage()
{
    showOrWait(std::max(1, ppViewer1->currentPage() - 1));
}

void TF_Preview::nextPage()
{
    if (!source_ || !Executed)
        return;
    const int n = ppViewer1->currentPage() + 1;
    // The next page is produced on the spot when it does not exist yet (one page is quick).
    if (n > source_->pageCountSoFar() && !source_->complete() && !source_->failed())
        source_->page(n);
    // If the page now exists it is shown; if the report turned out to end before it, the last page
    // stays; otherwise the jump waits.
    showOrWait(n);
}

void TF_Preview::lastPage()
{
    if (!source_ || !Executed)
        return;
    // The last page is shown from its top, also when it is reached later.
    if (source_->complete() || source_->failed()) {
        // The count is final here, so the page can be shown and scrolled immediately.
        showOrWait(source_->pageCountSoFar());
        ppViewer1->scrollToTop();
        return;
    }
    // The last page's number is unknown until generation ends, so -1 stands for it, and the scroll
    // to the top is remembered for that moment.
    pendingPage_ = -1;
    pendingTop_ = true;
    idle_.start();
    updateStatus();
}

// Handles the navigation keys while the number box has the focus, and returns true for each key it
// uses. The page view itself takes no focus, so scrolling by keyboard depends on this method.
bool TF_Preview::pageKey(QKeyEvent *e)
{
    // The keypad flag is dropped so that Ctrl+Home and Ctrl+End also match from the numeric
    // keypad.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        gotoTyped();
        NumEdit1->selectAll();
        return true;
    case Qt::Key_PageDown:
        // Scrolls within the page first, by 10 increments of 16 pixels, and turns the page only
        // from its lower end.
        if (!ppViewer1->atBottom()) {
            ppViewer1->scrollLines(0, 10);
        } else if (source_ && ppViewer1->currentPage() > 0) {
            const int before = ppViewer1->currentPage();
            nextPage();
            // On the last page nothing changes and the view stays at the bottom. Scrolling to the
            // top there would make the key jump back over text already read.
            if (ppViewer1->currentPage() != before)
                ppViewer1->scrollToTop();
        }
        return true;
    case Qt::Key_PageUp:
        if (!ppViewer1->atTop()) {
            ppViewer1->scrollLines(0, -10);
        } else if (ppViewer1->currentPage() > 1) {
            priorPage();
            // The previous page is entered at its bottom, so reading upwards continues without a
            // gap.
            ppViewer1->scrollToBottom();
        }
        return true;
    case Qt::Key_Home:
        if (mods == Qt::ControlModifier)
            firstPage();
        else
            ppViewer1->scrollToTop();
        return true;
    case Qt::Key_End:
        if (mods == Qt::ControlModifier)
            lastPage();
        else
            ppViewer1->scrollToBottom();
        return true;
    case Qt::Key_Up:
        ppViewer1->scrollLines(0, -1);
        return true;
    case Qt::Key_Down:
        ppViewer1->scrollLines(0, 1);
        return true;
    case Qt::Key_Left:
        ppViewer1->scrollLines(-1, 0);
        return true;
    case Qt::Key_Right:
        ppViewer1->scrollLines(1, 0);
        return true;
    default:
        return false;
    }
}

void TF_Preview::chooseZoom(int index)
{
    applyZoom(index);
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

// Applies a list entry to the viewer. An index outside the list leaves the zoom as it is.
void TF_Preview::applyZoom(int index)
{
    switch (index) {
    case 0: ppViewer1->setZoom(ZoomSetting::PageWidth); break;
    case 1: ppViewer1->setZoom(ZoomSetting::WholePage); break;
    case 2: ppViewer1->setZoom(ZoomSetting::Percentage, 100); break;
    default:
        // The percent sign is cut off and the rest read as a number, so "75%" gives 75.
        if (index >= 3 && index < zoomEntries().size())
            ppViewer1->setZoom(ZoomSetting::Percentage, zoomEntries().at(index).chopped(1).toInt());
        break;
    }
    // Brings the list in line when the zoom was set from code; the blocker keeps this from being
    // signalled as a change.
    if (AdrockComboBox1->currentIndex() != index) {
        const QSignalBlocker block(AdrockComboBox1);
        AdrockComboBox1->setCurrentIndex(index);
    }
}

void TF_Preview::B_SairClick(QObject *)
{
    close();
}

void TF_Preview::setExportFunction(ExportFn fn)
{
    // An empty function withdraws the export again: the button and the menu entry follow whether
    // one is set.
    export_ = std::move(fn);
    B_Exportar->setVisible(bool(export_));
    exportAction_->setVisible(bool(export_));
    exportAction_->setEnabled(bool(export_));
}

// Runs a print or export while the screen's generation is paused. The output may handle events,
// for instance in a dialog, and a slice running then would use the report's pipelines at the same
// time.
void TF_Preview::runOutput(const std::function<void()> &output)
{
    const bool wasIdle = idle_.isActive();
    idle_.stop();
    try {
        // After success and failure alike, the source is told that its pipelines were moved before
        // the timer resumes; a slice run earlier would continue from the wrong position.
        output();
    } catch (...) {
        if (source_)
            source_->pipelinesMoved();
        if (wasIdle)
            idle_.start();
        throw;
    }
    // The output read the same pipelines: the screen's generator goes on from a checkpoint.
    if (source_)
        source_->pipelinesMoved();
    // Restarted only if it was running before, so finished or stopped work is not set going by an
    // output.
    if (wasIdle)
        idle_.start();
}

void TF_Preview::B_ImprimeClick(QObject *)
{
    if (!report_ || !print_)
        return;
    runOutput([&] { print_(*report_); });
}

void TF_Preview::B_ExportarClick(QObject *)
{
    if (!report_ || !export_)
        return;
    // The report stays the screen's: what the export sets on it for a PDF is put back.
    report::Report &r = *report_;
    const report::DeviceType device = r.deviceType;
    const QString file = r.outputFileName;
    const bool dialog = r.showPrintDialog;
    // A destructor does the restoring so that it also happens when the export throws. The values
    // were copied beforehand, since the export may change the report's own fields.
    struct Restore {
        report::Report &r;
        report::DeviceType device;
        QString file;
        bool dialog;
        ~Restore()
        {
            r.deviceType = device;
            r.outputFileName = file;
            r.showPrintDialog = dialog;
        }
    } restore{r, device, file, dialog};
    runOutput([&] { export_(r); });
}

// ---- find ----

void TF_Preview::openFind()
{
    // Shown first so that the field can take the focus. Selecting the old text lets a new one
    // replace it while Enter repeats it.
    FindBar->show();
    E_Localizar->setFocus(Qt::ShortcutFocusReason);
    E_Localizar->selectAll();
}

bool TF_Preview::findRunning() const
{
    // Also false when nothing is attached, so callers need no check of their own before using
    // search_.
    return search_ && search_->state() == PageSearch::State::Running;
}

void TF_Preview::find(bool forward)
{
    if (!search_ || !Executed)
        return;
    // Without a visible bar or a text, the command opens the bar instead of searching, so F3 also
    // works as a way in.
    if (!FindBar->isVisible() || E_Localizar->text().isEmpty()) {
        openFind();
        return;
    }
    // The search decides which page comes next, so a waiting jump is given up; otherwise it could
    // move the view away from the hit.
    pendingPage_ = 0;
    // Starting from the page shown makes a repeated search continue behind its last hit, unless
    // the user has moved to another page meanwhile. The lower limit covers the time before the
    // first page is on view.
    search_->start(E_Localizar->text(), forward ? PageSearch::Direction::Forward : PageSearch::Direction::Backward,
                   std::max(1, ppViewer1->currentPage()));
    B_LocalizarParar->setEnabled(true);
    L_Localizar->setText(tr("Procurando ..."));
    // Only the timer advances the search, and it may have stopped once the report was complete.
    idle_.start();
}

void TF_Preview::findNext()
{
    find(true);
}

void TF_Preview::findPrevious()
{
    find(false);
}

void TF_Preview::stopFind()
{
    // A search that has already ended keeps its message and its highlight.
    if (!findRunning())
        return;
    search_->stop();
    findProgress();
}

// Carries the state of the search over to the window: the stop button, the message, and for a hit
// the page and its highlight. It is called during a search and once when it ends.
void TF_Preview::findProgress()
{
    if (!search_)
        return;
    B_LocalizarParar->setEnabled(findRunning());
    switch (search_->state()) {
    case PageSearch::State::Found:
        // The page comes first because setHighlights() scrolls to the box only on the page being
        // shown.
        ppViewer1->showPage(search_->hitPage());
        ppViewer1->setHighlights(search_->hitPage(), {search_->hitBox()});
        // The hit may lie on the current page, where the viewer sends no signal, so the number box
        // and status are updated directly.
        pageShown(search_->hitPage());
        L_Localizar->setText(tr("Encontrado na página %1").arg(search_->hitPage()));
        break;
    case PageSearch::State::NotFound:
        // Removes the mark of an earlier hit, which would otherwise seem to belong to the text
        // that was not found.
        ppViewer1->clearHighlights();
        L_Localizar->setText(QStringLiteral("\"%1\" não foi encontrado").arg(search_->text()));
        break;
    case PageSearch::State::Stopped:
        L_Localizar->setText(tr("Busca interrompida na página %1").arg(search_->currentPage()));
        break;
    case PageSearch::State::Running:
        L_Localizar->setText(tr("Procurando na página %1 ...").arg(search_->currentPage()));
        break;
    case PageSearch::State::Idle:
        break;
    }
    emit progressed();
}

} // namespace output
