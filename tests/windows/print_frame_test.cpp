// The print frame on real widgets (offscreen): tool bar and translations, the guard of the report
// buttons, the Enter rule, the exports (PDF, both spreadsheet rules) and the windows it opens.
#include "../support/test_app.h"

#include "db/database.h"
#include "db/format.h"
#include "db/query.h"
#include "forms/numedit.h"
#include "windows/print_frame.h"
#include "i18n/form_translator.h"
#include "i18n/standard_texts.h"
#include "windows/export_dialog.h"
#include "windows/preview.h"
#include "report/layout.h"
#include "report/pipeline.h"
#include "ui/interaction.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

using forms::TF_Print_Form5;

namespace {

// A report form as a descendant builds one: a code field, and its own handlers counting calls.
class ReportForm : public TF_Print_Form5 {
public:
    // The clientArea() children are created in the order code, other, memo, and Qt's default tab
    // order follows creation order. The Enter test relies on other having a control to move on to.
    ReportForm()
    {
        code = new forms::TNumEdit(clientArea());
        code->setObjectName(QStringLiteral("nEdit1"));
        code->setDecimals(0);
        code->setGeometry(10, 10, 80, 21);
        other = new QLineEdit(clientArea());
        other->setObjectName(QStringLiteral("other"));
        other->setGeometry(10, 40, 80, 21);
        memo = new QPlainTextEdit(clientArea());
        memo->setGeometry(10, 70, 200, 60);
    }
    // Runs the inherited handler first, then logs which button sent the click. Both buttons can
    // share this one handler, so the sender is the only thing that tells them apart.
    void B_ImprimeClick(QObject *sender) override
    {
        TF_Print_Form5::B_ImprimeClick(sender);
        log << (sender == B_Imprime ? QStringLiteral("imprime") : QStringLiteral("visualiza"));
        // Sampled while the click is still being handled, so a test can tell afterwards that the
        // flag was up during the handler and not only that it is down again.
        busyInside = BotaoClicado;
        // Comes last, after the log entry, so a click whose onClick throws still counts in log. An
        // empty std::function tests false, so assigning nullptr switches the hook off.
        if (onClick)
            onClick();
    }
    forms::TNumEdit *code;
    QLineEdit *other;
    QPlainTextEdit *memo;
    QStringList log;
    bool busyInside = false;
    std::function<void()> onClick;
};

// gtest builds a new fixture for each test, so scripted answers, recorded messages and the
// temporary folder never carry over from one test to the next.
class PrintFrameTest : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }
    // Qt reports hasFocus() only for a widget in the active window, so the focus tests need this
    // wait. The function returns void because ASSERT_TRUE does a plain return; a failure there
    // leaves this helper but not the calling test.
    void show(QWidget &w)
    {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Must stay declared before scope, which is built from it. Members are destroyed in reverse
    // order, so the scope ends while the script still exists.
    ui::ScriptedInteraction script;
    ui::InteractionScope scope{script};
    QTemporaryDir dir;
};

// Returns one member of a zip archive, which is what an .xlsx file is. The external unzip program
// must be on the PATH; -p writes the member's bytes to standard output. If the program cannot
// start, the result is empty.
QByteArray unzip(const QString &file, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// Cell reference -> its type attribute ("" for numbers, "inlineStr"/"s" for texts).
std::map<QString, QString> cellTypes(const QByteArray &sheetXml)
{
    std::map<QString, QString> out;
    QXmlStreamReader x(sheetXml);
    while (!x.atEnd()) {
        x.readNext();
        // For example, <c r="B2" t="inlineStr"> gives out["B2"] = "inlineStr", and <c r="A2">
        // without a type gives out["A2"] = "". Malformed XML ends the loop too, since atEnd() is
        // also true after an error.
        if (x.isStartElement() && x.name() == QLatin1String("c"))
            out[x.attributes().value(QLatin1String("r")).toString()] = x.attributes().value(QLatin1String("t")).toString();
    }
    return out;
}

// One detail band showing CAIXA and a summary band with a fixed caption that the PDF test searches
// for. The report comes without rows: the caller sets a pipeline before using it.
std::unique_ptr<report::Report> smallReport()
{
    return report::loadLayoutData(QByteArray(R"({
      "name": "rep", "pipeline": "main",
      "detail": { "name": "det", "height": 5, "elements": [
        { "type": "field", "name": "cx", "field": "CAIXA", "left": 0, "top": 0, "width": 30 } ] },
      "summary": { "name": "sum", "height": 6, "elements": [
        { "type": "label", "name": "fim", "caption": "Fim da expedição", "left": 0, "top": 0, "width": 50 } ] }
    })"), QStringLiteral("test"));
}

} // namespace

TEST_F(PrintFrameTest, ToolBarAndTranslations)
{
    TF_Print_Form5 f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Relatorio"));
    for (const char *name : {"Panel_ToolBar", "Bevel_Panel", "Panel_TopToolBar", "ToolBar1", "B_Visualiza", "B_Imprime",
                             "B_Exportar", "B_Envia", "B_Sair", "ToolButton1", "siLang_F_Print_Form5"})
        EXPECT_TRUE(f.findChild<QObject *>(QString::fromLatin1(name))) << name;
    // isVisible() is false for children of a window that is not shown, so the visibility checks
    // below mean something only after this call.
    show(f);
    EXPECT_TRUE(f.B_Visualiza->isVisible());
    EXPECT_FALSE(f.B_Exportar->isVisible());
    EXPECT_FALSE(f.B_Envia->isVisible());
    EXPECT_EQ(f.B_Visualiza->toolTip(), QStringLiteral("Exibir o relatório em vídeo"));

    struct Lang {
        int n;
        const char *title, *visualiza, *imprime, *sair, *sairHint, *warning, *yes;
    };
    // Language 1 comes last on purpose: its row expects the title seen at the start, so the loop
    // also proves that switching back restores the texts after two other languages have replaced
    // them.
    const Lang langs[] = {
        {2, "Reporte", "&Ver", "&Imprime", "&Salir", "Cierre la ventana", "Advertencia", "&Sí"},
        {3, "Report", "&View", "&Print", "E&xit", "Close the window", "Warning", "&Yes"},
        {1, "Relatorio", "&Visualiza", "&Imprime", "&Sair", "Fechar a janela", "Warning", "&Yes"},
    };
    for (const Lang &l : langs) {
        f.siLang_F_Print_Form5->setLanguage(l.n);
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(l.title));
        EXPECT_EQ(f.B_Visualiza->text(), QString::fromUtf8(l.visualiza));
        EXPECT_EQ(f.B_Imprime->text(), QString::fromUtf8(l.imprime));
        EXPECT_EQ(f.B_Sair->text(), QString::fromUtf8(l.sair));
        EXPECT_EQ(f.B_Sair->toolTip(), QString::fromUtf8(l.sairHint));
        EXPECT_EQ(f.texto(i18n::ids::TitleWarning), QString::fromUtf8(l.warning));
        EXPECT_EQ(f.texto(i18n::ids::Yes), QString::fromUtf8(l.yes));
    }
    EXPECT_EQ(f.B_Exportar->text(), QStringLiteral("E&xportar"));   // no translation
    f.B_Sair->click();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(PrintFrameTest, GuardDropsClicksWhileAHandlerRuns)
{
    ReportForm f;
    // The sender is passed on, so B_ImprimeClick can log "visualiza" for this button and "imprime"
    // for the other.
    f.bindClick(f.B_Visualiza, [&f](QObject *s) { f.B_ImprimeClick(s); });   // both buttons, one handler
    show(f);
    // A second click on either button from a message loop inside the handler is dropped.
    f.onClick = [&f] {
        // Tries three ways in: each button, then Alt+V, the shortcut from the caption
        // "&Visualiza". A click that got through would add a log entry and run this same hook
        // again.
        f.B_Imprime->click();
        f.B_Visualiza->click();
        QTest::keyClick(&f, Qt::Key_V, Qt::AltModifier);
    };
    f.B_Visualiza->click();
    EXPECT_EQ(f.log, QStringList{QStringLiteral("visualiza")});
    EXPECT_TRUE(f.busyInside);
    EXPECT_FALSE(f.BotaoClicado);
    EXPECT_TRUE(script.messages.empty());   // dropped silently

    // A failing handler clears the flag; its error goes on to the error dialog.
    f.onClick = [] { throw std::runtime_error("ORA-00942: table or view does not exist"); };
    f.B_Imprime->click();
    EXPECT_FALSE(f.BotaoClicado);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_TRUE(script.messages[0].text.contains(QStringLiteral("ORA-00942")));
    f.onClick = nullptr;
    f.B_Imprime->click();
    // Three entries: the first click on B_Visualiza, the B_Imprime click that threw after it was
    // logged, and this last one. The dropped clicks left none.
    EXPECT_EQ(f.log.size(), 3);
    EXPECT_EQ(f.log.back(), QStringLiteral("imprime"));
}

TEST_F(PrintFrameTest, ConfiguraShowsThePrintDialogOfTheSeamOverPrintDialog1sPrinter)
{
    ReportForm f;
    show(f);
    // Queues one accepted answer with pages 2 to 5. The first B_ConfiguraClick uses it up, so the
    // second call finds none and counts as cancelled.
    script.answerPrint({true, 2, 5, {}});
    f.B_ConfiguraClick(&f);
    EXPECT_EQ(script.printDialogs, 1);
    // The chosen range is read back from the dialog's own printer, which shows that the scripted
    // answer was stored there.
    QPrinter *printer = f.PrintDialog1()->printer();
    EXPECT_EQ(printer->printRange(), QPrinter::PageRange);
    EXPECT_EQ(printer->fromPage(), 2);
    EXPECT_EQ(printer->toPage(), 5);
    f.B_ConfiguraClick(&f);   // cancelled: the result is ignored, nothing is shown
    EXPECT_EQ(script.printDialogs, 2);
    EXPECT_TRUE(script.messages.empty());
}

TEST_F(PrintFrameTest, PendingEditFinishesFirstAndItsFailureStopsTheClick)
{
    ReportForm f;
    QStringList order;
    f.code->OnExit = [&](forms::TNumEdit *) { order << QStringLiteral("exit"); };
    f.onClick = [&] { order << QStringLiteral("handler"); };
    show(f);
    f.code->setFocus();
    QTest::keyClicks(f.code, QStringLiteral("42"));
    // QAbstractButton::click() does not move the focus by itself, so "exit" before "handler" shows
    // that the click handling finishes the edit in code before it calls the handler.
    f.B_Imprime->click();
    EXPECT_EQ(order, (QStringList{QStringLiteral("exit"), QStringLiteral("handler")}));

    // An exit handler that fails: the click stops there, before the flag is touched.
    order.clear();
    // onClick is still set and would append "handler", so an empty order afterwards proves that
    // the handler was not reached.
    f.code->OnExit = [](forms::TNumEdit *) { throw std::runtime_error("Código inexistente"); };
    f.code->setFocus();
    f.B_Imprime->click();
    EXPECT_TRUE(order.isEmpty());
    EXPECT_FALSE(f.BotaoClicado);
    ASSERT_FALSE(script.messages.empty());
    EXPECT_TRUE(script.messages.back().text.contains(QStringLiteral("Código inexistente")));

    // A range check that refuses to let the focus go stops it too.
    order.clear();
    f.code->OnExit = nullptr;
    f.code->setMinValue(1);
    f.code->setMaxValue(10);
    // 20 lies outside 1 to 10. Setting it from code is accepted; the range matters only when the
    // focus is about to leave, and there it holds the field and stops the click. With 5 the same
    // click goes through.
    f.code->setValue(20);
    f.code->setFocus();
    f.B_Imprime->click();
    EXPECT_TRUE(order.isEmpty());
    EXPECT_TRUE(f.code->hasFocus());
    f.code->setValue(5);
    f.B_Imprime->click();
    EXPECT_EQ(order, QStringList{QStringLiteral("handler")});
}

TEST_F(PrintFrameTest, EnterMovesToTheNextControlExceptInAMemo)
{
    ReportForm f;
    show(f);
    f.other->setFocus();
    QTest::keyClick(f.other, Qt::Key_Return);
    EXPECT_FALSE(f.other->hasFocus());
    // The key is used up by the move and leaves no character behind; in the memo below the same
    // key inserts a line break and the focus stays.
    EXPECT_TRUE(f.other->text().isEmpty());
    f.memo->setFocus();
    QTest::keyClicks(f.memo, QStringLiteral("a"));
    QTest::keyClick(f.memo, Qt::Key_Return);
    EXPECT_TRUE(f.memo->hasFocus());
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("a\n"));
}

TEST_F(PrintFrameTest, PdfExportAsksBeforeOverwriting)
{
    TF_Print_Form5 f;
    // The report is given only the address of rows, so rows is declared before rep and outlives
    // it: locals are destroyed in reverse order.
    report::MemoryPipeline rows({QStringLiteral("CAIXA")}, {{db::Value::integer(500123)}});
    auto rep = smallReport();
    rep->setPipeline(&rows);
    const QString path = dir.filePath(QStringLiteral("exp.pdf"));
    {
        // The block closes the file before the export runs, so "old" is on disk and can be
        // compared afterwards.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    script.answer(ui::MsgButton::No);
    f.exportar_pdf(*rep, path);
    ASSERT_EQ(script.messages.size(), 1u);   // the question, then nothing
    EXPECT_EQ(script.messages[0].text, forms::print_texts::kSobrescrever);
    EXPECT_EQ(script.messages[0].icon, ui::MsgIcon::Warning);
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("old"));
    check.close();

    // Answers are used in the order the dialogs appear: overwrite, success notice, open the file.
    // With the earlier refusal at index 0, the messages of this run are 1, 2 and 3, four in all.
    script.answer(ui::MsgButton::Yes);
    script.answer(ui::MsgButton::Ok);
    script.answer(ui::MsgButton::Yes);   // "Deseja abrir o arquivo?"
    f.exportar_pdf(*rep, path);
    ASSERT_EQ(script.messages.size(), 4u);
    EXPECT_EQ(script.messages[2].text, QStringLiteral("Relatório exportado com sucesso\n") + QDir::toNativeSeparators(path));
    EXPECT_EQ(script.messages[2].icon, ui::MsgIcon::Information);
    // The written file is offered to the desktop's application for it.
    EXPECT_EQ(script.messages[3].text, forms::print_texts::kAbrirArquivo);
    EXPECT_EQ(script.messages[3].icon, ui::MsgIcon::Question);
    EXPECT_EQ(script.opened, QStringList{path});
    // Needs the external pdftotext program; "-" sends the text to standard output. The caption
    // searched for sits in the summary band, so finding it shows that the report was printed to
    // its end, accented letters included.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("Fim da expedição")));
    EXPECT_EQ(rep->deviceType, report::DeviceType::PdfFile);
    // A folder that does not exist: the error goes on, and nothing is left behind.
    EXPECT_ANY_THROW(f.exportar_pdf(*rep, dir.filePath(QStringLiteral("nao/existe.pdf"))));
    // QDir::Hidden makes the listing include dot files, so a leftover temporary file with such a
    // name would be noticed too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("exp.pdf")});
}

TEST_F(PrintFrameTest, SpreadsheetsTypedFromTheFieldOrFromTheText)
{
    // SQLite accepts a zero-length file as an empty database, so the table can be created in it.
    QFile empty(dir.filePath(QStringLiteral("t.db")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    db::Database database(QStringLiteral("Planilha"));
    database.setDriverName(QStringLiteral("SQLITE"));
    database.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("t.db")),
                        QStringLiteral("USER NAME=TESTE")});
    db::Query q(QStringLiteral("Planilha"));
    // SQLite gives a declared type containing "CHAR" text affinity, so '0042' keeps its leading
    // zeros. The value looks like a number but is text, which is the case where the two export
    // rules differ.
    q.setSql(QStringLiteral("CREATE TABLE t(codigo INTEGER, digitos VARCHAR2(10))"));
    q.execSql();
    q.setSql(QStringLiteral("INSERT INTO t VALUES (1, '0042')"));
    q.execSql();
    q.setSql(QStringLiteral("SELECT codigo, digitos FROM t"));
    q.open();
    db::FormatSettings::Scope locale(db::FormatSettings::comma());

    TF_Print_Form5 f;
    const QString typed = dir.filePath(QStringLiteral("campo.xlsx"));
    script.answer(ui::MsgButton::Yes);   // "visualizar a planilha?"
    f.exportar_excel2(q, typed);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, forms::print_texts::kVisualizarPlanilha);
    EXPECT_EQ(script.messages[0].title, forms::print_texts::kProcessoConcluido);
    EXPECT_EQ(script.opened, QStringList{typed});
    // B2 is the second column, digitos, of the only record. This export follows the field's type,
    // so the cell is marked as text.
    EXPECT_EQ(cellTypes(unzip(typed, QStringLiteral("xl/worksheets/sheet1.xml")))[QStringLiteral("B2")],
              QStringLiteral("inlineStr"));   // digits in a text field stay text

    const QString fromText = dir.filePath(QStringLiteral("texto.xlsx"));
    f.exportar_excel(q, fromText, 0);
    EXPECT_EQ(script.messages.back().text,
              QStringLiteral("Relatório exportado com sucesso\n") + QDir::toNativeSeparators(fromText));
    // An empty type attribute means a number cell: this export goes by what the text looks like,
    // so the same '0042' is written as a number.
    EXPECT_EQ(cellTypes(unzip(fromText, QStringLiteral("xl/worksheets/sheet1.xml")))[QStringLiteral("B2")], QString());

    // Nothing can open the workbook: the warning.
    script.openResult = false;
    script.answer(ui::MsgButton::Yes);
    f.exportar_excel2(q, typed);
    EXPECT_EQ(script.messages.back().text, forms::print_texts::kSemPlanilha);
    EXPECT_EQ(script.messages.back().title, forms::print_texts::kAdvertencia);
    EXPECT_EQ(script.messages.back().icon, ui::MsgIcon::Warning);

    // A failure is reported with its message and never raised; no half-written file stays.
    const size_t before = script.messages.size();
    EXPECT_NO_THROW(f.exportar_excel2(q, dir.filePath(QStringLiteral("nao/existe.xlsx"))));
    ASSERT_EQ(script.messages.size(), before + 1);
    EXPECT_EQ(script.messages.back().text, forms::print_texts::kErroGerar);
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("nao"))).exists());

    // exportar_excel on an existing file answered No: untouched.
    const QDateTime stamp = QFileInfo(fromText).lastModified();
    script.answer(ui::MsgButton::No);
    f.exportar_excel(q, fromText, 0);
    EXPECT_EQ(script.messages.back().text, forms::print_texts::kSobrescrever);
    EXPECT_EQ(QFileInfo(fromText).lastModified(), stamp);
}

TEST_F(PrintFrameTest, PreviewAndExportDialogLiveForOneUse)
{
    TF_Print_Form5 f;
    report::MemoryPipeline rows({QStringLiteral("CAIXA")}, {{db::Value::integer(500123)}});
    auto rep = smallReport();
    rep->setPipeline(&rows);
    QPointer<output::TF_Preview> seen;
    // Preview() does not return until its window is closed, so this callback is queued beforehand
    // and runs in the event loop inside that call. It must close the window, or the test would
    // hang.
    QTimer::singleShot(0, [&] {
        seen = f.F_Preview;
        ASSERT_TRUE(seen);
        seen->runIdle(5000);
        EXPECT_TRUE(seen->Executed);
        seen->close();
    });
    f.Preview(&f, *rep);
    EXPECT_TRUE(seen);   // released: destroyed once the current event is done
    // The test body never returns to an event loop, so the pending deletion is delivered by hand.
    // The QPointer turns null once the object is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(seen);
    EXPECT_EQ(rep->pipeline(), &rows);

    // Never opened here: only its address is compared, to show that the dialog was handed this
    // very query.
    db::Query q(QStringLiteral("Data_Base"));
    QPointer<output::TF_RelatorioExportar> dialog;
    // The dialog's creation lets pending events run (FormCreate): act once its modal loop runs.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        dialog = f.F_RelatorioExportar;
        // Until the dialog exists and is the active modal widget, the tick does nothing and the
        // next one, 5 ms later, tries again. Closing it earlier would act before its modal loop
        // has started.
        if (!dialog || QApplication::activeModalWidget() != dialog)
            return;
        poll.stop();
        EXPECT_EQ(dialog->Q_Registro, &q);
        EXPECT_EQ(dialog->ppRelatorio, rep.get());
        EXPECT_EQ(dialog->NumeroTotalColunas, 7);
        dialog->close();
    });
    poll.start();
    // Blocks until the timer callback closes the dialog. The 7 is the column count that the
    // callback finds in NumeroTotalColunas.
    f.exportar_relatorio(q, *rep, 7);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
}
