#pragma once
// TF_Preview: the on-screen preview of a banded report. A maximised window with a tool bar
// (close, print, page navigation with a page-number box, zoom list), the page viewer and a status
// line; Ctrl+F opens a find bar.
//
// The report is generated the first time the page-number box gets the focus after the window is
// shown: page 1 at once, the rest on an idle timer in short slices, so the window answers while
// the page count grows. A page asked for before it exists (typed, or the last page) is shown when
// generation reaches it. Searching runs on the same timer and can be stopped.

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QToolButton;

namespace forms { class TNumEdit; }
namespace report { class Report; class ScreenPageSource; }

namespace output {

class PageViewer;
class PageSearch;

class TF_Preview : public QDialog {
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    // Attaches the report (its device already set to the screen) and shows the window modally;
    // returns when the window closes. The report's pipelines are its own again on return.
    void Execute(report::Report &Report);
    // The same without the modal loop: attaches and shows (tests, screenshots); close() ends it.
    void open(report::Report &Report);
    using QDialog::open;

    // Whether the report has been generated since the window was last shown.
    bool Executed = false;

    // Controls (Qt object names as the design names them).
    QToolButton *B_Sair = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_Exportar = nullptr;   // shown when the opener can export (setExportFunction)
    QToolButton *B_Localizar = nullptr;  // opens the find bar (Ctrl+F)
    QToolButton *B_Primeira = nullptr;
    QToolButton *B_Anterior = nullptr;
    QToolButton *B_Proxima = nullptr;
    QToolButton *B_Ultima = nullptr;
    forms::TNumEdit *NumEdit1 = nullptr;
    QComboBox *AdrockComboBox1 = nullptr;
    PageViewer *ppViewer1 = nullptr;
    QLabel *L_Status = nullptr;
    QMenu *PopupMenu1 = nullptr;
    // Find bar.
    QWidget *FindBar = nullptr;
    QLineEdit *E_Localizar = nullptr;
    QToolButton *B_LocalizarProxima = nullptr;
    QToolButton *B_LocalizarAnterior = nullptr;
    QToolButton *B_LocalizarParar = nullptr;
    QLabel *L_Localizar = nullptr;

    // How "&Imprime" prints (default: the engine's print path with the system's print dialog).
    // Returns false when the user cancelled.
    using PrintFn = std::function<bool(report::Report &)>;
    void setPrintFunction(PrintFn fn) { print_ = std::move(fn); }
    // How "E&xportar" saves the report shown (the report form's export dialog on its query and
    // this report). Without one the button and its shortcut are hidden.
    using ExportFn = std::function<void(report::Report &)>;
    void setExportFunction(ExportFn fn);

    // Navigation (what the buttons and keys do).
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Goes to page n: clamped to the report's pages; a page not generated yet is shown when it is.
    void gotoPage(int n);
    // Zoom list entry (0..8) applied, then the focus to the page-number box (tests, callers).
    void chooseZoom(int index);
    void B_ImprimeClick(QObject *sender);
    void B_ExportarClick(QObject *sender);
    void B_SairClick(QObject *sender);

    // Find: opens the bar; searches forward or backward for the bar's text; stops a search.
    void openFind();
    void findNext();
    void findPrevious();
    void stopFind();
    bool findRunning() const;

    // Generation state (tests, benchmarks).
    report::ScreenPageSource *pageSource() const { return source_.get(); }
    int generationCount() const { return generations_; }
    // The page a navigation waits for (0: none; -1: the last page).
    int pendingPage() const { return pendingPage_; }
    // Runs the idle work (generation and search) until nothing is pending or `ms` pass; true
    // when idle (tests and benchmarks drive the window without sleeping).
    bool runIdle(int ms);

    // Zoom list texts, in order.
    static const QStringList &zoomEntries();

signals:
    // After each idle slice and each page change (tests, benchmarks).
    void progressed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolBar(QWidget *bar);
    void buildFindBar();
    void attach(report::Report &report);
    void detach();
    void generate();
    void idle();
    void idleSlice();
    void showOrWait(int n);
    void pageShown(int n);
    void updateStatus();
    void gotoTyped();
    // Sets the viewer to a zoom list entry; the focus stays where it is.
    void applyZoom(int index);
    // The zoom list's keys, wheel and leaving; true consumes the event.
    bool zoomListEvent(QEvent *event);
    bool pageKey(QKeyEvent *e);
    void find(bool forward);
    void findProgress();
    // Runs an output of the report shown (print, export) while the screen keeps its pages.
    void runOutput(const std::function<void()> &output);

    report::Report *report_ = nullptr;
    std::unique_ptr<report::ScreenPageSource> source_;
    std::unique_ptr<PageSearch> search_;
    QTimer idle_;
    PrintFn print_;
    ExportFn export_;
    QAction *exportAction_ = nullptr;
    int generations_ = 0;
    int pendingPage_ = 0;
    bool pendingTop_ = false;   // the page waited for is shown from its top
    bool generationStopped_ = false;
    bool zoomStepping_ = false;   // a key or wheel step on the closed zoom list is being delivered
    bool zoomPending_ = false;    // the zoom list shows an entry not applied yet
    bool zoomFiltering_ = false;  // the zoom list's own delivery of a filtered event
};

} // namespace output
