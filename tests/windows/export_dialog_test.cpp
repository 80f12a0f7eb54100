// The export dialog on real widgets: the empty-path message, the save dialog's extension, the PDF
// and workbook paths, overwriting, and folders that cannot be written.
#include "output_test_app.h"

#include "db/database.h"
#include "db/query.h"
#include "windows/print_frame.h"
#include "windows/export_dialog.h"
#include "ui/interaction.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace output;
using namespace otest;

namespace {

class ExportDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        ASSERT_TRUE(dir.isValid());
        QFile empty(dir.filePath(QStringLiteral("t.db")));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        database.setDriverName(QStringLiteral("SQLITE"));
        database.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("t.db")),
                            QStringLiteral("USER NAME=TESTE")});
        query.setSql(QStringLiteral("CREATE TABLE t(caixa INTEGER, cliente VARCHAR2(40))"));
        query.execSql();
        query.setSql(QStringLiteral("INSERT INTO t VALUES (500001, 'Frigorífico Sul'), (500002, 'Açougue Norte')"));
        query.execSql();
        query.setSql(QStringLiteral("SELECT caixa, cliente FROM t ORDER BY caixa"));
        query.open();
        rep->setPipeline(&rows);
        d.Q_Registro = &query;
        d.ppRelatorio = rep.get();
        d.show();
        QApplication::setActiveWindow(&d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        out = dir.filePath(QStringLiteral("saida"));
        ASSERT_TRUE(QDir().mkpath(out));
    }
    void salvar() { d.B_Localiza->click(); }
    QStringList filesIn(const QString &folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The application comes before the dialog member is built.
    QApplication *application = testApp();
    QTemporaryDir dir;
    QString out;
    ui::ScriptedInteraction script;
    ui::InteractionScope scope{script};
    db::Database database{QStringLiteral("Exportar")};
    db::Query query{QStringLiteral("Exportar")};
    report::MemoryPipeline rows = boxes(120);
    std::unique_ptr<report::Report> rep = groupedReport();
    TF_RelatorioExportar d;
};

} // namespace

TEST_F(ExportDialogTest, LayoutAndEmptyPath)
{
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Exportar"));
    EXPECT_EQ(d.B_Localiza->text(), QStringLiteral("&Salvar"));
    EXPECT_EQ(d.B_Localiza->toolTip(), QStringLiteral("Salvar"));
    EXPECT_FALSE(d.b_detalhe->isVisible());
    EXPECT_FALSE(d.b_imprime->isVisible());
    EXPECT_TRUE(d.B_Sair->isVisible());
    ASSERT_EQ(d.cxComboFormaExportar->count(), 2);
    EXPECT_EQ(d.cxComboFormaExportar->itemText(0), QStringLiteral("Excel"));
    EXPECT_EQ(d.cxComboFormaExportar->itemText(1), QStringLiteral("PDF"));
    EXPECT_EQ(d.cxComboFormaExportar->currentIndex(), 0);
    ASSERT_TRUE(d.F_Print_Form5);

    d.cxComboFormaExportar->setFocus();
    salvar();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, kCaminhoVazio);
    EXPECT_EQ(script.messages[0].icon, ui::MsgIcon::Information);
    EXPECT_TRUE(d.caminho->hasFocus());
    EXPECT_EQ(filesIn(out), QStringList());
    // Esc closes the dialog.
    QTest::keyClick(d.caminho, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
}

// "&Salvar" and the inherited "&Sair" both show Alt+S: the key saves (Esc is the one that closes).
// Two buttons on one mnemonic would leave the key doing nothing.
TEST_F(ExportDialogTest, AltSSaves)
{
    // A mnemonic presses its button after the button's short press animation.
    const auto altS = [&](size_t messages) {
        QTest::keyClick(d.caminho, Qt::Key_S, Qt::AltModifier);
        return QTest::qWaitFor([&] { return script.messages.size() >= messages; }, 2000);
    };
    d.caminho->setFocus();
    ASSERT_TRUE(altS(1));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, kCaminhoVazio);
    EXPECT_TRUE(d.isVisible());

    d.caminho->setText(QDir(out).filePath(QStringLiteral("atalho.xlsx")));
    script.answer(ui::MsgButton::No);
    ASSERT_TRUE(altS(2));
    EXPECT_EQ(script.messages.back().text, forms::print_texts::kVisualizarPlanilha);
    EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("atalho.xlsx")});
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.B_Sair->text(), QStringLiteral("&Sair"));
}

TEST_F(ExportDialogTest, SaveDialogExtensionFollowsTheFormat)
{
    struct Case {
        int format;
        const char *suffix;
    };
    for (const Case c : {Case{1, "pdf"}, Case{0, "xlsx"}}) {
        d.cxComboFormaExportar->setCurrentIndex(c.format);
        script.answerSave(QDir(out).filePath(QStringLiteral("relatorio.") + QString::fromLatin1(c.suffix)));
        d.b_arquivo->click();
        ASSERT_FALSE(script.saveRequests.empty());
        EXPECT_EQ(script.saveRequests.back().defaultSuffix, QString::fromLatin1(c.suffix));
        EXPECT_EQ(QDir::fromNativeSeparators(d.caminho->text()),
                  QDir(out).filePath(QStringLiteral("relatorio.") + QString::fromLatin1(c.suffix)));
    }
    // Cancelled: the path stays.
    const QString before = d.caminho->text();
    d.b_arquivo->click();
    EXPECT_EQ(d.caminho->text(), before);
}

TEST_F(ExportDialogTest, PdfPathsGetOneExtension)
{
    d.cxComboFormaExportar->setCurrentIndex(1);
    struct Case {
        const char *typed;
        const char *written;
    };
    const Case cases[] = {{"relatorio", "relatorio.pdf"}, {"mensal.pdf", "mensal.pdf"}, {"GRANDE.PDF", "GRANDE.PDF"},
                          {"planilha.xlsx", "planilha.xlsx.pdf"}};
    for (const Case &c : cases) {
        d.caminho->setText(QDir(out).filePath(QString::fromLatin1(c.typed)));
        salvar();
        EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QString::fromLatin1(c.written)))) << c.typed;
        ASSERT_GE(script.messages.size(), 2u);
        EXPECT_EQ(script.messages[script.messages.size() - 2].text,
                  QStringLiteral("Relatório exportado com sucesso\n")
                      + QDir::toNativeSeparators(QDir(out).filePath(QString::fromLatin1(c.written))));
        EXPECT_EQ(script.messages.back().text, forms::print_texts::kAbrirArquivo);
    }
    EXPECT_EQ(filesIn(out).size(), std::size(cases));
    EXPECT_TRUE(pdfText(QDir(out).filePath(QStringLiteral("relatorio.pdf"))).contains(QStringLiteral("Total geral")));

    // Saving twice: the second asks before overwriting; No leaves the file.
    const size_t n = script.messages.size();
    d.caminho->setText(QDir(out).filePath(QStringLiteral("relatorio")));
    script.answer(ui::MsgButton::No);
    salvar();
    ASSERT_EQ(script.messages.size(), n + 1);
    EXPECT_EQ(script.messages.back().text, forms::print_texts::kSobrescrever);
    EXPECT_TRUE(d.isVisible());   // the dialog stays open after an export
}

TEST_F(ExportDialogTest, WorkbookAtThePathAsTyped)
{
    d.caminho->setText(QDir(out).filePath(QStringLiteral("dados.xlsx")));
    script.answer(ui::MsgButton::No);
    salvar();
    EXPECT_EQ(script.messages.back().text, forms::print_texts::kVisualizarPlanilha);
    EXPECT_EQ(filesIn(out), QStringList{QStringLiteral("dados.xlsx")});
    EXPECT_TRUE(script.opened.isEmpty());
}

TEST_F(ExportDialogTest, FoldersThatCannotBeWritten)
{
    QFile plain(dir.filePath(QStringLiteral("arquivo.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString locked = dir.filePath(QStringLiteral("trancada"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    struct Case {
        QString folder;
        const char *message;   // part of the PDF export's error
        bool rootWrites;
    };
    const Case cases[] = {
        {dir.filePath(QStringLiteral("nao/ha")), "não existe", false},
        {dir.filePath(QStringLiteral("arquivo.txt")), "não existe", false},
        {locked, "trancada", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        if (c.rootWrites && ::geteuid() == 0)
            continue;   // root writes into read-only folders
        // Workbook: its own message, nothing raised.
        d.cxComboFormaExportar->setCurrentIndex(0);
        d.caminho->setText(QDir(c.folder).filePath(QStringLiteral("dados.xlsx")));
        salvar();
        EXPECT_EQ(script.messages.back().text, forms::print_texts::kErroGerar);
        // PDF: a clear message through the error routing.
        d.cxComboFormaExportar->setCurrentIndex(1);
        d.caminho->setText(QDir(c.folder).filePath(QStringLiteral("rel")));
        salvar();
        EXPECT_TRUE(script.messages.back().text.contains(QString::fromUtf8(c.message)))
            << script.messages.back().text.toStdString();
        EXPECT_TRUE(d.isVisible());   // the dialog stays usable
    }
    // Nothing half-written anywhere.
    EXPECT_EQ(filesIn(locked), QStringList());
    EXPECT_EQ(filesIn(dir.path()), (QStringList{QStringLiteral("arquivo.txt"), QStringLiteral("t.db")}));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Bad paths over a file written before: a full disk, a file held open by a reader, a workbook path
// that names a PDF. Each gives the Part's message or one that names the file, and the previous file
// stays as it was (or, held open, is read whole by its reader).
TEST_F(ExportDialogTest, BadPathsLeaveThePreviousFileIntact)
{
    const QString oldPdf = QDir(out).filePath(QStringLiteral("rel.pdf"));
    const QString oldXlsx = QDir(out).filePath(QStringLiteral("dados.xlsx"));
    const QByteArray before("conteúdo anterior");
    for (const QString &f : {oldPdf, oldXlsx}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    const auto contents = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    // A workbook path ending in .pdf: refused, naming the file; the PDF stays.
    d.cxComboFormaExportar->setCurrentIndex(0);
    d.caminho->setText(oldPdf);
    salvar();
    EXPECT_EQ(script.messages.back().text, kCaminhoPdfParaPlanilha.arg(QDir::toNativeSeparators(oldPdf)));
    EXPECT_TRUE(d.caminho->hasFocus());
    EXPECT_EQ(contents(oldPdf), before);

    // A full disk (a file-size limit stands for it): the Part's message for the workbook, the
    // writer's message naming the file for the PDF; both previous files intact, nothing beside them.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    d.cxComboFormaExportar->setCurrentIndex(0);
    d.caminho->setText(oldXlsx);
    salvar();
    const QString workbookMessage = script.messages.back().text;
    d.cxComboFormaExportar->setCurrentIndex(1);
    d.caminho->setText(QDir(out).filePath(QStringLiteral("rel")));
    script.answer(ui::MsgButton::Yes);   // overwrite
    salvar();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(workbookMessage, forms::print_texts::kErroGerar);
    EXPECT_TRUE(script.messages.back().text.contains(QStringLiteral("rel.pdf"))) << script.messages.back().text.toStdString();
    EXPECT_EQ(contents(oldXlsx), before);
    EXPECT_EQ(contents(oldPdf), before);
    EXPECT_EQ(filesIn(out), (QStringList{QStringLiteral("dados.xlsx"), QStringLiteral("rel.pdf")}));

    // Over a file a reader holds open: written, and the reader still reads the whole previous file.
    QFile reader(oldPdf);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    script.answer(ui::MsgButton::Yes);   // overwrite
    salvar();
    EXPECT_EQ(reader.readAll(), before);
    EXPECT_TRUE(pdfText(oldPdf).contains(QStringLiteral("Total geral")));
    EXPECT_TRUE(d.isVisible());
}

// Switching the format swaps an extension the dialog knows and leaves any other path alone.
TEST_F(ExportDialogTest, SwitchingTheFormatSwapsAKnownExtension)
{
    struct Case {
        const char *typed;
        int to;
        const char *shown;
    };
    const Case cases[] = {
        {"manifesto1043.xlsx", 1, "manifesto1043.pdf"}, {"manifesto1043.pdf", 0, "manifesto1043.xlsx"},
        {"GRANDE.XLSX", 1, "GRANDE.pdf"},               {"mensal.PDF", 0, "mensal.xlsx"},
        {"manifesto1043", 1, "manifesto1043"},          {"dados.csv", 1, "dados.csv"},
        {"a.xlsx.bak", 1, "a.xlsx.bak"},                {"", 1, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        d.cxComboFormaExportar->setCurrentIndex(1 - c.to);
        const QString typed = QString::fromLatin1(c.typed);
        d.caminho->setText(typed.isEmpty() ? typed : QDir::toNativeSeparators(QDir(out).filePath(typed)));
        d.cxComboFormaExportar->setCurrentIndex(c.to);
        const QString shown = QString::fromLatin1(c.shown);
        EXPECT_EQ(d.caminho->text(), shown.isEmpty() ? shown : QDir::toNativeSeparators(QDir(out).filePath(shown)));
    }

    // The clerk's week: saved as a workbook, then the same name as a PDF.
    d.cxComboFormaExportar->setCurrentIndex(0);
    script.answerSave(QDir(out).filePath(QStringLiteral("manifesto1043.xlsx")));
    d.b_arquivo->click();
    script.answer(ui::MsgButton::No);   // not opened
    salvar();
    d.cxComboFormaExportar->setCurrentIndex(1);
    script.answer(ui::MsgButton::Ok);
    script.answer(ui::MsgButton::No);   // not opened
    salvar();
    EXPECT_EQ(filesIn(out), (QStringList{QStringLiteral("manifesto1043.pdf"), QStringLiteral("manifesto1043.xlsx")}));
    ASSERT_GE(script.messages.size(), 2u);
    EXPECT_EQ(script.messages[script.messages.size() - 2].text,
              QStringLiteral("Relatório exportado com sucesso\n")
                  + QDir::toNativeSeparators(QDir(out).filePath(QStringLiteral("manifesto1043.pdf"))));
}

// The window system's show when the minimised dialog is restored is no opening: the format and the
// path the user chose stay.
TEST_F(ExportDialogTest, RestoringTheMinimisedDialogKeepsTheChoices)
{
    d.cxComboFormaExportar->setCurrentIndex(1);
    d.caminho->setText(QStringLiteral("relatorio.pdf"));
    for (int cycle = 0; cycle < 2; ++cycle) {
        QHideEvent hide;
        QSpontaneKeyEvent::setSpontaneous(&hide);
        qApp->notify(&d, &hide);
        QShowEvent show;
        QSpontaneKeyEvent::setSpontaneous(&show);
        qApp->notify(&d, &show);
    }
    EXPECT_EQ(d.cxComboFormaExportar->currentText(), QStringLiteral("PDF"));
    EXPECT_EQ(d.caminho->text(), QStringLiteral("relatorio.pdf"));
    // Shown anew (a new opening): Excel again.
    d.hide();
    d.show();
    EXPECT_EQ(d.cxComboFormaExportar->currentText(), QStringLiteral("Excel"));
}

// The messages of an export come from the dialog's own print frame, a form never shown: each box
// stands centred on the export dialog, wide enough for its title.
TEST_F(ExportDialogTest, MessagesStandCentredOnTheDialog)
{
    ui::QtInteraction qt;
    ui::InteractionScope real{qt};
    d.move(40, 60);
    QTest::qWait(0);
    const QPoint centre = d.frameGeometry().center();
    struct Seen {
        QString title;
        QRect place;
        int titleWidth = 0;
    };
    std::vector<Seen> seen;
    const auto answerNext = [&](int count) {
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QFont bold = box->font();
            bold.setBold(true);
            seen.push_back({box->windowTitle(), box->frameGeometry(),
                            QFontMetrics(bold).horizontalAdvance(box->windowTitle())});
            box->done(box->button(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok);
            if (int(seen.size()) >= count)
                timer.stop();
        });
        timer.start();
        salvar();
        timer.stop();
    };
    d.cxComboFormaExportar->setCurrentIndex(0);
    d.caminho->setText(QDir(out).filePath(QStringLiteral("dados.xlsx")));
    answerNext(1);   // ".:: Processo Concluído ::.", No
    d.cxComboFormaExportar->setCurrentIndex(1);
    answerNext(3);   // "Relatório exportado com sucesso", then "Deseja abrir o arquivo?", No
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].title, forms::print_texts::kProcessoConcluido);
    for (const Seen &b : seen) {
        SCOPED_TRACE(b.title.toStdString());
        EXPECT_LE((b.place.center() - centre).manhattanLength(), 4)
            << b.place.center().x() << "," << b.place.center().y() << " / " << centre.x() << "," << centre.y();
        // The caption in bold with room for the title bar's icon and buttons.
        EXPECT_GE(b.place.width(), b.titleWidth + 100);
    }
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("dados.pdf"))));
}
