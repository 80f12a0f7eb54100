// The preview window on real widgets (offscreen): keys, zoom, generation, page numbers, find,
// errors while paging, printing, and the page drawn on screen against the same page in the PDF.
#include "output_test_app.h"

#include "forms/numedit.h"
#include "windows/page_search.h"
#include "windows/page_viewer.h"
#include "windows/preview.h"
#include "report/output.h"
#include "report/screen.h"
#include "ui/interaction.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace output;
using namespace otest;

namespace {

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }

    // Opens the window on `rep` and waits until it is active with page 1 shown.
    void open(report::Report &shown)
    {
        w = std::make_unique<TF_Preview>();
        w->open(shown);
        QApplication::setActiveWindow(w.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QCoreApplication::processEvents();
        ASSERT_TRUE(w->Executed);
        ASSERT_EQ(w->ppViewer1->currentPage(), 1);
    }
    void finish() { ASSERT_TRUE(w->runIdle(20000)); }
    int page() const { return w->ppViewer1->currentPage(); }
    QScrollBar *vbar() const { return w->ppViewer1->verticalScrollBar(); }
    QScrollBar *hbar() const { return w->ppViewer1->horizontalScrollBar(); }

    ui::ScriptedInteraction script;
    ui::InteractionScope scope{script};
    report::MemoryPipeline rows = boxes(2000);
    std::unique_ptr<report::Report> rep = groupedReport();
    std::unique_ptr<TF_Preview> w;
};

} // namespace

TEST_F(PreviewTest, KeysInThePageNumberBox)
{
    rep->setPipeline(&rows);
    open(*rep);
    finish();
    const int last = w->pageSource()->pageCount();
    ASSERT_GT(last, 20);
    w->chooseZoom(8);   // 150 %: the page scrolls both ways
    ASSERT_GT(vbar()->maximum(), 200);
    ASSERT_GT(hbar()->maximum(), 0);
    const int step = PageViewer::kScrollStep;

    enum Scroll { Top, Bottom, Middle };
    struct Case {
        const char *name;
        int page;
        Scroll at;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int wantPage;        // -1: the last page
        int wantV;           // -1: top, -2: bottom, else the change from the start
    };
    const int mid = 300;
    const Case cases[] = {
        {"PageDown scrolls ten increments", 2, Top, Qt::Key_PageDown, Qt::NoModifier, 2, 10 * step},
        {"PageDown at the bottom goes to the next top", 2, Bottom, Qt::Key_PageDown, Qt::NoModifier, 3, -1},
        {"PageUp scrolls ten increments up", 4, Middle, Qt::Key_PageUp, Qt::NoModifier, 4, -10 * step},
        {"PageUp at the top goes to the previous bottom", 4, Top, Qt::Key_PageUp, Qt::NoModifier, 3, -2},
        {"PageUp at the top of page 1 stays", 1, Top, Qt::Key_PageUp, Qt::NoModifier, 1, -1},
        {"PageDown at the bottom of the last page stays", -1, Bottom, Qt::Key_PageDown, Qt::NoModifier, -1, -2},
        {"Ctrl+Home first page from its top", 7, Middle, Qt::Key_Home, Qt::ControlModifier, 1, -1},
        {"Ctrl+End last page from its top", 7, Middle, Qt::Key_End, Qt::ControlModifier, -1, -1},
        {"Ctrl+End from the bottom of a page", 7, Bottom, Qt::Key_End, Qt::ControlModifier, -1, -1},
        {"Ctrl+Shift+Home scrolls to the top", 7, Middle, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, 7, -1},
        {"Ctrl+Alt+End scrolls to the bottom", 7, Middle, Qt::Key_End, Qt::ControlModifier | Qt::AltModifier, 7, -2},
        {"Home scrolls to the top", 5, Middle, Qt::Key_Home, Qt::NoModifier, 5, -1},
        {"End scrolls to the bottom", 5, Middle, Qt::Key_End, Qt::NoModifier, 5, -2},
        {"Down one increment", 5, Middle, Qt::Key_Down, Qt::NoModifier, 5, step},
        {"Up one increment", 5, Middle, Qt::Key_Up, Qt::NoModifier, 5, -step},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w->gotoPage(c.page < 0 ? last : c.page);
        ASSERT_EQ(page(), c.page < 0 ? last : c.page);
        vbar()->setValue(c.at == Top ? 0 : c.at == Bottom ? vbar()->maximum() : mid);
        const int before = vbar()->value();
        QTest::keyClick(w->NumEdit1, c.key, c.mods);
        w->runIdle(5000);
        EXPECT_EQ(page(), c.wantPage < 0 ? last : c.wantPage);
        if (c.wantV == -1) {
            EXPECT_EQ(vbar()->value(), 0);
        } else if (c.wantV == -2) {
            EXPECT_EQ(vbar()->value(), vbar()->maximum());
        } else {
            EXPECT_EQ(vbar()->value(), before + c.wantV);
        }
        EXPECT_EQ(int(w->NumEdit1->Value()), page());   // the box follows the viewer
    }
    hbar()->setValue(100);
    QTest::keyClick(w->NumEdit1, Qt::Key_Right);
    EXPECT_EQ(hbar()->value(), 100 + step);
    QTest::keyClick(w->NumEdit1, Qt::Key_Left);
    QTest::keyClick(w->NumEdit1, Qt::Key_Left);
    EXPECT_EQ(hbar()->value(), 100 - step);

    // A page typed and Enter; out of range numbers land on the first or the last page.
    for (auto [typed, want] : {std::pair{"12", 12}, {"0", 1}, {"99999", last}, {"3", 3}}) {
        w->NumEdit1->selectAll();
        QTest::keyClicks(w->NumEdit1, QString::fromLatin1(typed));
        QTest::keyClick(w->NumEdit1, Qt::Key_Return);
        w->runIdle(5000);
        EXPECT_EQ(page(), want) << typed;
        EXPECT_EQ(int(w->NumEdit1->Value()), want);
    }
    EXPECT_TRUE(w->isVisible());
}

TEST_F(PreviewTest, ZoomListSetsTheViewerAndKeepsTheFocus)
{
    rep->setPipeline(&rows);
    open(*rep);
    ASSERT_EQ(w->AdrockComboBox1->count(), 9);
    EXPECT_EQ(w->AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
    const QSize vp = w->ppViewer1->viewport()->size();
    const double pw = rep->page.width * report::kPtPerMm, ph = rep->page.height * report::kPtPerMm;
    const double dpi = w->ppViewer1->logicalDpiY() / 72.0;
    struct Case {
        int index;
        double scale;
    };
    const double fitW = (vp.width() - 60) / pw;
    const Case cases[] = {
        {1, std::min(fitW, (vp.height() - 60) / ph)}, {2, dpi}, {3, dpi * 0.10}, {4, dpi * 0.25},
        {5, dpi * 0.50}, {6, dpi * 0.75}, {7, dpi}, {8, dpi * 1.5}, {0, fitW},
    };
    for (const Case &c : cases) {
        w->AdrockComboBox1->setFocus();
        w->AdrockComboBox1->setCurrentIndex(c.index);
        emit w->AdrockComboBox1->activated(c.index);
        EXPECT_NEAR(w->ppViewer1->scale(), c.scale, 1e-9) << w->AdrockComboBox1->itemText(c.index).toStdString();
        EXPECT_TRUE(w->AdrockComboBox1->hasFocus());
    }
    // "Tamanho Normal" and "100%" draw the same picture.
    w->chooseZoom(2);
    const QImage normal = w->ppViewer1->grab().toImage();
    w->chooseZoom(7);
    EXPECT_EQ(w->ppViewer1->grab().toImage(), normal);
    EXPECT_EQ(w->generationCount(), 1);
}

// Steps with the arrow keys only show an entry: Enter applies it and the list keeps the focus;
// leaving the list applies what it shows; a choice from the open list applies at once.
TEST_F(PreviewTest, ZoomListAppliesOnEnterOrLeavingNotOnEachStep)
{
    rep->setPipeline(&rows);
    open(*rep);
    const double dpi = w->ppViewer1->logicalDpiY() / 72.0;
    const double pageWidth = w->ppViewer1->scale();
    QComboBox *zoom = w->AdrockComboBox1;
    QTest::keyClick(w->NumEdit1, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(zoom->hasFocus());

    struct Step {
        Qt::Key key;
        const char *shown;
        double scale;   // 0: the page width
        bool zoomFocused;
    };
    const Step steps[] = {
        {Qt::Key_Down, "Página Inteira", 0, true},
        {Qt::Key_Down, "Tamanho Normal", 0, true},
        {Qt::Key_Down, "10%", 0, true},
        {Qt::Key_Return, "10%", dpi * 0.10, true},
        {Qt::Key_Down, "25%", dpi * 0.10, true},
        {Qt::Key_Down, "50%", dpi * 0.10, true},
        {Qt::Key_Up, "25%", dpi * 0.10, true},
        {Qt::Key_Enter, "25%", dpi * 0.25, true},
        {Qt::Key_End, "150%", dpi * 0.25, true},
        {Qt::Key_Tab, "150%", dpi * 1.5, false},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.shown);
        QTest::keyClick(zoom, st.key);
        EXPECT_EQ(zoom->currentText(), QString::fromUtf8(st.shown));
        EXPECT_NEAR(w->ppViewer1->scale(), st.scale == 0 ? pageWidth : st.scale, 1e-9);
        EXPECT_EQ(zoom->hasFocus(), st.zoomFocused);
    }

    // From the open list: at once, the focus on the list.
    zoom->setFocus();
    zoom->showPopup();
    QAbstractItemView *list = zoom->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 2000));
    list->setCurrentIndex(zoom->model()->index(5, 0));
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(zoom->currentText(), QStringLiteral("50%"));
    EXPECT_NEAR(w->ppViewer1->scale(), dpi * 0.50, 1e-9);
    EXPECT_TRUE(zoom->hasFocus());
    EXPECT_EQ(w->generationCount(), 1);
}

// The find bar from the tool bar: a button beside Imprime (and Exportar) whose hint names the
// shortcut the window answers to.
TEST_F(PreviewTest, FindButtonInTheToolBar)
{
    rep->setPipeline(&rows);
    open(*rep);
    w->setExportFunction([](report::Report &) {});
    QToolButton *find = w->B_Localizar;
    ASSERT_TRUE(find);
    EXPECT_TRUE(find->isVisible());
    EXPECT_EQ(find->text(), QStringLiteral("&Localizar"));
    auto *shortcut = w->findChild<QAction *>(QStringLiteral("Localizar1"));
    ASSERT_TRUE(shortcut);
    EXPECT_TRUE(find->toolTip().contains(shortcut->shortcut().toString(QKeySequence::NativeText)))
        << find->toolTip().toStdString();
    // Left to right: Sair, Imprime, Exportar, Localizar, on one row.
    const QList<QToolButton *> row{w->B_Sair, w->B_Imprime, w->B_Exportar, find};
    for (qsizetype i = 1; i < row.size(); ++i) {
        EXPECT_LT(row[i - 1]->geometry().right(), row[i]->geometry().left()) << i;
        EXPECT_EQ(row[i - 1]->geometry().top(), row[i]->geometry().top()) << i;
    }
    EXPECT_FALSE(w->FindBar->isVisible());
    QTest::mouseClick(find, Qt::LeftButton);
    EXPECT_TRUE(w->FindBar->isVisible());
    EXPECT_TRUE(w->E_Localizar->hasFocus());
}

TEST_F(PreviewTest, GeneratesOncePerShowing)
{
    rep->setPipeline(&rows);
    open(*rep);
    EXPECT_EQ(w->generationCount(), 1);
    for (int i = 0; i < 3; ++i) {   // leaving and entering the box again
        w->AdrockComboBox1->setFocus();
        QCoreApplication::processEvents();
        w->NumEdit1->setFocus();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(w->generationCount(), 1);
    finish();
    EXPECT_EQ(w->generationCount(), 1);
    EXPECT_TRUE(w->L_Status->text().startsWith(QStringLiteral("Página 1 de ")));
    // Shown again: generated again, once.
    w->hide();
    QCoreApplication::processEvents();
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(w->generationCount(), 2);
}

TEST_F(PreviewTest, PagesNotGeneratedYetAreShownWhenTheyAre)
{
    report::MemoryPipeline many = boxes(200000);   // enough pages that opening never reaches the end
    rep->setPipeline(&many);
    open(*rep);
    // Right after opening only the first pages exist; the count grows on the idle timer.
    const int early = w->pageSource()->pageCountSoFar();
    EXPECT_FALSE(w->pageSource()->complete());
    EXPECT_TRUE(w->L_Status->text().contains(QStringLiteral("Gerando")));
    w->gotoPage(early + 30);
    EXPECT_EQ(page(), 1);   // the window did not wait
    EXPECT_EQ(w->pendingPage(), early + 30);
    // Generation goes on in idle time; the page is shown once it exists, long before the end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page() == early + 30; }, 60000));
    EXPECT_EQ(page(), early + 30);
    EXPECT_EQ(w->pendingPage(), 0);

    // Ctrl+End before the end is known: the last page once it is.
    TF_Preview other;
    report::MemoryPipeline more = boxes(40000);
    auto rep2 = groupedReport();
    rep2->setPipeline(&more);
    other.open(*rep2);
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QCoreApplication::processEvents();
    other.chooseZoom(8);   // 150 %: the page scrolls
    other.ppViewer1->scrollToBottom();
    ASSERT_GT(other.ppViewer1->verticalScrollBar()->value(), 0);
    const bool knownBefore = other.pageSource()->complete();   // a fast machine may be done already
    QTest::keyClick(other.NumEdit1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(other.pendingPage(), knownBefore ? 0 : -1);
    EXPECT_TRUE(other.runIdle(20000));
    EXPECT_EQ(other.ppViewer1->currentPage(), other.pageSource()->pageCount());
    EXPECT_EQ(other.ppViewer1->verticalScrollBar()->value(), 0);   // from its top
    EXPECT_TRUE(other.L_Status->text().contains(QStringLiteral("de %1").arg(other.pageSource()->pageCount())));
}

TEST_F(PreviewTest, FindMovesToEachHitAndCanBeStopped)
{
    rep->setPipeline(&rows);
    open(*rep);
    QTest::keyClick(w->NumEdit1, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(w->FindBar->isVisible());
    EXPECT_TRUE(w->E_Localizar->hasFocus());
    // The last box, on the last page, found from page 1 while pages are still being generated.
    QTest::keyClicks(w->E_Localizar, QStringLiteral("501999"));
    QTest::keyClick(w->E_Localizar, Qt::Key_Return);
    EXPECT_TRUE(w->findRunning());
    finish();
    const int last = w->pageSource()->pageCount();
    EXPECT_EQ(page(), last);
    EXPECT_EQ(w->ppViewer1->highlightPage(), last);
    ASSERT_EQ(w->ppViewer1->highlights().size(), 1u);
    EXPECT_TRUE(w->L_Localizar->text().contains(QString::number(last)));

    // Customer names, without regard to case: F3 goes forward, Shift+F3 back to the same hit.
    w->gotoPage(1);
    w->E_Localizar->setText(QStringLiteral("cliente ç3"));
    QTest::keyClick(w->E_Localizar, Qt::Key_F3);
    finish();
    const int firstPage = page();
    const QRectF firstBox = w->ppViewer1->highlights().front();
    QTest::keyClick(w->E_Localizar, Qt::Key_F3);
    finish();
    const QRectF secondBox = w->ppViewer1->highlights().front();
    EXPECT_TRUE(page() > firstPage || secondBox.top() > firstBox.top());
    QTest::keyClick(w->E_Localizar, Qt::Key_F3, Qt::ShiftModifier);
    finish();
    EXPECT_EQ(page(), firstPage);
    EXPECT_EQ(w->ppViewer1->highlights().front(), firstBox);

    // Not there: said so. A long search is stopped on request.
    w->E_Localizar->setText(QStringLiteral("Picanha"));
    w->findNext();
    finish();
    EXPECT_TRUE(w->L_Localizar->text().contains(QStringLiteral("não foi encontrado")));
    EXPECT_TRUE(w->ppViewer1->highlights().empty());
    w->E_Localizar->setText(QStringLiteral("Alcatra"));
    w->findNext();
    EXPECT_TRUE(w->B_LocalizarParar->isEnabled());
    w->B_LocalizarParar->click();
    EXPECT_FALSE(w->findRunning());
    EXPECT_TRUE(w->L_Localizar->text().contains(QStringLiteral("interrompida")));
    // Esc in the find bar closes the bar, not the window.
    w->E_Localizar->setFocus();
    QTest::keyClick(w->E_Localizar, Qt::Key_Escape);
    EXPECT_FALSE(w->FindBar->isVisible());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(PreviewTest, ErrorWhilePagingLeavesTheWindowUsable)
{
    ForwardOnly src(boxes(2000));
    src.failAt = 1300;
    rep->setPipeline(&src);
    open(*rep);
    finish();
    ASSERT_FALSE(script.messages.empty());
    EXPECT_TRUE(script.messages.back().text.contains(QStringLiteral("ORA-03113")));
    EXPECT_EQ(script.messages.size(), 1u);   // reported once, generation stopped
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->pageSource()->complete());
    EXPECT_TRUE(w->L_Status->text().contains(QStringLiteral("Erro")));
    const int produced = w->pageSource()->pageCountSoFar();
    w->gotoPage(2);
    EXPECT_EQ(page(), 2);
    QTest::keyClick(w->NumEdit1, Qt::Key_End, Qt::ControlModifier);
    w->runIdle(2000);
    EXPECT_EQ(page(), produced);
    EXPECT_EQ(src.starts, 1);
}

TEST_F(PreviewTest, PrintsThroughTheEnginePathAndPagesStayRight)
{
    QTemporaryDir dir;
    rep->setPipeline(&rows);
    report::MemoryPipeline rows2 = boxes(2000);
    auto straightRep = groupedReport();
    straightRep->setPipeline(&rows2);
    report::ScreenPageSource straight(*straightRep);
    straight.start();

    const QString out = dir.filePath(QStringLiteral("impresso.pdf"));
    int prints = 0;
    open(*rep);
    w->setPrintFunction([&](report::Report &r) {
        ++prints;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return report::printReport(r, false, &printer);
    });
    w->gotoPage(5);
    QTest::keyClick(w->NumEdit1, Qt::Key_P, Qt::ControlModifier);   // popup shortcut
    EXPECT_EQ(prints, 1);
    EXPECT_TRUE(pdfText(out).contains(QStringLiteral("Total geral")));
    // After the print read the same pipeline, the screen goes on with the right pages.
    finish();
    for (int n : {6, 2, 30}) {
        ASSERT_TRUE(w->pageSource()->page(n) && straight.page(n)) << n;
        EXPECT_EQ(w->pageSource()->page(n)->texts(), straight.page(n)->texts()) << n;
    }
    w->B_Imprime->click();
    EXPECT_EQ(prints, 2);
}

TEST_F(PreviewTest, ThePrintButtonAsksThroughThePrintDialogOfTheSeam)
{
    // The window's own print path: a cancelled dialog prints nothing; pages 2 to 3 printed to a
    // file give exactly those pages, and the screen goes on with the right pages afterwards.
    QTemporaryDir dir;
    rep->setPipeline(&rows);
    report::MemoryPipeline rows2 = boxes(2000);
    auto straightRep = groupedReport();
    straightRep->setPipeline(&rows2);
    report::ScreenPageSource straight(*straightRep);
    straight.start();
    open(*rep);
    const QString out = dir.filePath(QStringLiteral("impresso.pdf"));

    script.answerPrint({false, 0, 0, out});
    w->B_Imprime->click();
    EXPECT_EQ(script.printDialogs, 1);
    EXPECT_FALSE(QFile::exists(out));

    script.answerPrint({true, 2, 3, out});
    w->B_Imprime->click();
    EXPECT_EQ(script.printDialogs, 2);
    EXPECT_TRUE(script.messages.empty());
    const QString text = pdfText(out);
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Página 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página 3")));
    EXPECT_FALSE(text.contains(QStringLiteral("Página 1")));
    EXPECT_FALSE(text.contains(QStringLiteral("Página 4")));
    finish();
    for (int n : {1, 4, 30}) {
        ASSERT_TRUE(w->pageSource()->page(n) && straight.page(n)) << n;
        EXPECT_EQ(w->pageSource()->page(n)->texts(), straight.page(n)->texts()) << n;
    }
}

TEST_F(PreviewTest, PopupShortcutsAndStatus)
{
    rep->setPipeline(&rows);
    open(*rep);
    QTest::keyClick(w->NumEdit1, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(w->AdrockComboBox1->hasFocus());
    QTest::keyClick(w->AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(w->NumEdit1->hasFocus());
    QTest::keyClick(w->NumEdit1, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(PreviewTest, ScreenPageIsThePdfPage)
{
    rep->setPipeline(&rows);
    QTemporaryDir dir;
    report::MemoryPipeline rows2 = boxes(2000);
    auto pdfRep = groupedReport();
    pdfRep->setPipeline(&rows2);
    const QString path = dir.filePath(QStringLiteral("r.pdf"));
    report::writePdf(*pdfRep, path);
    open(*rep);
    for (int n : {1, 7}) {
        w->gotoPage(n);
        finish();
        const QStringList screen = w->pageSource()->page(n)->texts();
        const QString pdf = pdfText(path, n, n);
        QStringList pdfWords = pdf.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        QStringList screenWords = screen.join(QLatin1Char(' ')).split(QRegularExpression(QStringLiteral("\\s+")),
                                                                       Qt::SkipEmptyParts);
        pdfWords.sort();
        screenWords.sort();
        EXPECT_EQ(screenWords, pdfWords) << "page " << n;
    }
    // The viewer draws the display list as the painter of the other devices does.
    const QImage viaViewer = w->ppViewer1->renderPage(1, 1.0);
    QImage direct(viaViewer.size(), QImage::Format_ARGB32_Premultiplied);
    direct.fill(Qt::white);
    direct.setDotsPerMeterX(viaViewer.dotsPerMeterX());
    direct.setDotsPerMeterY(viaViewer.dotsPerMeterY());
    {
        QPainter p(&direct);
        const double k = 72.0 / direct.logicalDpiY();
        p.scale(k, k);
        report::paintPage(*w->pageSource()->page(1), p);
    }
    EXPECT_EQ(viaViewer, direct);
    w->ppViewer1->grab().save(dir.filePath(QStringLiteral("viewer.png")));
}

// "E&xportar": hidden without an export function (Ctrl+E does nothing); with one, the button and
// Ctrl+E hand it the report shown, whose device settings come back afterwards, and the preview
// goes on from where it was.
TEST_F(PreviewTest, ExportButtonAndShortcutHandTheReportShownToTheExport)
{
    rep->setPipeline(&rows);
    open(*rep);
    EXPECT_FALSE(w->B_Exportar->isVisible());
    QTest::keyClick(w->NumEdit1, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(w->isVisible());

    QTemporaryDir dir;
    int calls = 0;
    w->setExportFunction([&](report::Report &shown) {
        ++calls;
        EXPECT_EQ(&shown, rep.get());
        // As the print frame's PDF export does: another device for the length of the export.
        shown.deviceType = report::DeviceType::PdfFile;
        shown.outputFileName = dir.filePath(QStringLiteral("x%1.pdf").arg(calls));
        shown.showPrintDialog = false;
        report::writePdf(shown, shown.outputFileName);
    });
    EXPECT_TRUE(w->B_Exportar->isVisible());
    EXPECT_EQ(w->B_Exportar->text(), QStringLiteral("E&xportar"));
    w->gotoPage(3);
    w->B_Exportar->click();
    QTest::keyClick(w->NumEdit1, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(rep->deviceType, report::DeviceType::Screen);
    EXPECT_EQ(rep->outputFileName, QString());
    EXPECT_TRUE(rep->showPrintDialog);
    EXPECT_EQ(page(), 3);
    finish();
    const int last = w->pageSource()->pageCount();
    EXPECT_EQ(pdfText(dir.filePath(QStringLiteral("x1.pdf"))).count(QLatin1Char('\f')), last);
    w->gotoPage(last);
    EXPECT_EQ(page(), last);
}
