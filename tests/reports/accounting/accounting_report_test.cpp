// The accounting inconsistency report on a host database: creation texts, the grid, the printed
// list (read back from PDF, through the PDF writer and through the printer path).

#include "reports/accounting/accounting_form.h"
#include "reports/accounting/inconsistency_report.h"

#include "data/data_module.h"
#include "data/helpers.h"
#include "db/format.h"
#include "ui/data_grid.h"
#include "../../data/host_fixture.h"
#include "../../support/test_app.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace {

// The extra options go before the path, and the final "-" sends the text to standard output
// instead of a file.
QString pdfText(const QString &path, const QStringList &extra = {})
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), extra + QStringList{path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// x of the first word of a line starting with `word`, in mm from the page's left edge.
double wordLeftMm(const QString &bbox, const QString &word)
{
    // In the -bbox output each word is an element with its corners in points. The match needs a
    // word equal to `word`, wherever it stands in its line, and takes the first in the output.
    // Escaping keeps the dot of "Pag.:" literal.
    const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>%1</word>").arg(QRegularExpression::escape(word)));
    const auto m = re.match(bbox);
    // Points become mm at 72 to the inch, so 36 is 12.7 mm. A word that is not found gives -1,
    // which is outside the tolerance of the positions expected below.
    return m.hasMatch() ? m.captured(1).toDouble() * 25.4 / 72.0 : -1;
}
// The right edge is what stays put for right-aligned text, whose left edge moves with its width.
// The pattern relies on the attributes coming in the order xMin, yMin, xMax.
double wordRightMm(const QString &bbox, const QString &word)
{
    const QRegularExpression re(
        QStringLiteral("<word xMin=\"[0-9.]+\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>%1</word>").arg(QRegularExpression::escape(word)));
    const auto m = re.match(bbox);
    return m.hasMatch() ? m.captured(1).toDouble() * 25.4 / 72.0 : -1;
}

// The order of the members matters: the host is built on the database and the data module is
// attached to the host's handle, so destruction in reverse order drops the data module first.
struct AccountingFixture : ::testing::Test {
    fixture::HostDatabase hdb;
    fixture::Host host{hdb};
    std::unique_ptr<data::TDataModule_Library> dm;
    QString longText;

    void SetUp() override
    {
        testApp();
        data::DataModuleOptions o;
        o.executableDir = hdb.dir.path();
        o.ownLoginPath = hdb.dir.filePath("none.conf");
        dm = std::make_unique<data::TDataModule_Library>(o);
        dm->Database1.setParams({});
        dm->Database1.attach(host.handle());
        // 29 characters, 13 blocks of 20 letters with a space after each, and a 12-character end
        // mark: 314 in total. The mark starts at 302, past the grid's cut at 250, so finding it in
        // print proves the text came whole. The spaces give the memo places to wrap.
        longText = QStringLiteral("Lançamento sem contrapartida ") + QString(260, QLatin1Char('y')).replace(
                       QRegularExpression(QStringLiteral("(y{20})")), QStringLiteral("\\1 ")) + QStringLiteral("FINALDOTEXTO");
        // The later date is inserted before the earlier one, so the grid shows them by date only
        // if the query sorts. In the SQLite file the schema is part of the table name; through
        // db::Query it is written with a dot.
        fixture::sqlite(hdb.path,
                        "INSERT INTO korva_fis__inconsistencia_contabilizacao VALUES"
                        " (3, 46000, 1001, 'Nota Fiscal de Saída', 'NF 100231/1', 'Conta contábil não parametrizada.'),"
                        " (3, 45999, 12345, 'Romaneio', 'ROM 1012', 'Período fechado.');");
        db::Query q(host.database.alias(), &host.database.session());
        // Day 46001 is the latest of the three, which makes the long description the last row.
        q.setSql(QStringLiteral("insert into korva_fis.inconsistencia_contabilizacao values (3, 46001, 7, 'Nota', 'NF 9', :d)"));
        q.paramByName(QStringLiteral("d")).setAsString(longText);
        q.execSql();
    }
};

} // namespace

TEST_F(AccountingFixture, CreationReadsCompanyPeriodAndRows)
{
    auto form = forms::makeForm<accounting::TF_ProcessarContabilizacaoInconsistencia>();
    EXPECT_EQ(form->sEmpresaContabil, "ZETA");   // HOST's current company is 3
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(form->sPeriodoContabil, today + " a " + today);
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Inconsistências Contábeis"));
    ASSERT_TRUE(form->hasRows());

    ui::DataGrid *grid = form->cxGrid1;
    ui::QueryModel *m = grid->queryModel();
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_EQ(form->cxGrid1Total->text(), "Total:3");
    EXPECT_EQ(grid->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
    QStringList titles, fields;
    QList<int> widths;
    for (int i = 0; i < m->columnCount(); ++i) {
        // Hidden columns still count in the model's indexes. One of them comes before DESCRICAO,
        // which is the sixth visible column but has index 6, not 5.
        if (grid->isColumnHidden(i))
            continue;
        fields << m->fieldName(i);
        titles << m->headerData(i, Qt::Horizontal).toString();
        widths << grid->columnWidth(i);
    }
    EXPECT_EQ(fields, QStringList({"CODIGO_EMPRESA", "DATA", "CHAVE", "ESPECIE", "DOCUMENTO", "DESCRICAO"}));
    EXPECT_EQ(titles, QStringList({"Empresa", "Data", "Chave", QString::fromUtf8("Espécie"), "Documento",
                                   QString::fromUtf8("Descrição")}));
    // The width of the last column, the description, is left out of the comparison.
    EXPECT_EQ(widths.mid(0, 5), QList<int>({76, 74, 69, 126, 146}));
    // Ordered by date: the long description is the last row, cut at 250 characters in the grid.
    const int descricao = 6;
    EXPECT_EQ(m->fieldName(descricao), "DESCRICAO");
    EXPECT_EQ(m->value(2, descricao).toText(), longText.left(250));
    EXPECT_EQ(m->value(0, 0).toText(), "3");
}

TEST_F(AccountingFixture, EmptyTableHasNoRows)
{
    // The rows that SetUp() inserted are deleted before the form is made, so its first opening
    // already finds nothing.
    fixture::sqlite(hdb.path, "DELETE FROM korva_fis__inconsistencia_contabilizacao");
    auto form = forms::makeForm<accounting::TF_ProcessarContabilizacaoInconsistencia>();
    EXPECT_FALSE(form->reopen());
    EXPECT_EQ(form->cxGrid1Total->text(), "Total:0");
}

TEST_F(AccountingFixture, PrintedListHasTheLayoutsPositionsAndTheWholeDescription)
{
    auto form = forms::makeForm<accounting::TF_ProcessarContabilizacaoInconsistencia>();
    const QString pdf = hdb.dir.filePath("inconsistencias.pdf");
    form->exportPdf(pdf);
    const QString text = pdfText(pdf, {QStringLiteral("-layout")});
    EXPECT_TRUE(text.contains(QString::fromUtf8("Relação Inconsistências Contabilização"))) << text.toStdString();
    EXPECT_TRUE(text.contains("ZETA"));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(text.contains(today + " a " + today));
    EXPECT_TRUE(text.contains("Korva - Sistemas Corporativos - RB"));
    EXPECT_TRUE(text.contains("FINALDOTEXTO"));   // the memo prints the whole description
    // The key is accepted with or without a thousands separator.
    EXPECT_TRUE(text.contains("12.345") || text.contains("12345"));

    const QString bbox = pdfText(pdf, {QStringLiteral("-bbox")});
    const double margin = 6.35;
    struct Case {
        const char *word;
        double leftMm;
    } cases[] = {
        {"Data", 13.2}, {"Chave", 40.2}, {"Documento", 86.5}, {"NF", 86.5},
        {"Romaneio", 49.2}, {"Emissão:", 138.4}, {"Pag.:", 178.9}, {"ZETA", 15.6},
    };
    // Positions are relative to the printable area, so the margin is added: "Data" is expected at
    // 6.35 + 13.2 = 19.55 mm. "NF" shares its position with "Documento" because the values start
    // under their column title. The 0.8 mm leave room for the blank edge of a glyph.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_NEAR(wordLeftMm(bbox, QString::fromUtf8(c.word)), margin + c.leftMm, 0.8);
    }
    EXPECT_NEAR(wordRightMm(bbox, QString::fromUtf8("Contabilização")), margin + 196.9, 0.8);
    // The key may be printed in either form; when the plain one is not found, its -1 makes the
    // dotted one be measured.
    EXPECT_NEAR(wordRightMm(bbox, QStringLiteral("12345")) > 0 ? wordRightMm(bbox, QStringLiteral("12345"))
                                                               : wordRightMm(bbox, QStringLiteral("12.345")),
                margin + 48.4, 0.8);
}

TEST_F(AccountingFixture, PrinterPathPrintsTheSameList)
{
    auto form = forms::makeForm<accounting::TF_ProcessarContabilizacaoInconsistencia>();
    // Built directly on the form's query, with the header texts passed by hand. The form is
    // declared first and so outlives the report that uses its query.
    accounting::InconsistencyReport printed(form->Q_Inconsistencia);
    printed.setHeader(form->sEmpresaContabil, form->sPeriodoContabil);
    QPrinter printer(QPrinter::HighResolution);
    // In PDF format the printer writes to a file, so the printing path runs without a real device
    // and its result can be read back.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = hdb.dir.filePath("printer.pdf");
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(printed.print(false, &printer));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("ZETA"));
    EXPECT_TRUE(text.contains("FINALDOTEXTO"));
    EXPECT_TRUE(text.contains("ROM 1012"));
}

TEST(AccountingTexts, PeriodAndTotal)
{
    const double d = db::toDays(QDate(2026, 3, 9));
    // The fractions are times of the same day, 18:00 and about 9 seconds later, and must not show
    // in the text.
    EXPECT_EQ(accounting::periodText(d + 0.75, d + 0.7501), "09/03/2026 a 09/03/2026");
    // With a decimal comma the thousands separator is a dot, which the second total below depends
    // on.
    db::FormatSettings::Scope comma(db::FormatSettings::comma());
    EXPECT_EQ(accounting::totalText(0), "Total:0");
    EXPECT_EQ(accounting::totalText(1234567), "Total:1.234.567");
    // Pins the number of SQL lines and the blank last one, not the wording of the query.
    EXPECT_EQ(accounting::inconsistencySql().size(), 6);
    EXPECT_EQ(accounting::inconsistencySql().last(), " ");
}
