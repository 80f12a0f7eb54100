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
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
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
        EXPECT_EQ(script.messages.back().text, forms::print_texts::kExportado);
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
