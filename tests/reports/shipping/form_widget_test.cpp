// The shipping report form on real widgets (offscreen) over a demo database: opening in region and
// team mode, the enabling rule, the checks with their messages and focus, descriptions, lookups,
// the guard during a preview, the layout lock and a full run to a PDF.
#include "../../support/modal.h"
#include "form_fixture.h"

#include "forms/numedit.h"
#include "windows/print_frame.h"
#include "windows/export_dialog.h"
#include "windows/page_viewer.h"
#include "report/screen.h"
#include "lookup/word_search.h"
#include "output/exporter.h"
#include "windows/preview.h"
#include "reports/shipping/form/linhas_dialog.h"
#include "reports/shipping/form/tf_rexpedicao.h"
#include "ui/data_grid.h"

#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace shipping;
using shipping_fixture::ShippingWindowTest;

namespace {

// Like a plain single-value query, but with one optional number. It returns a null value when
// there is no row.
db::Value first(const QString &sql, double param = 0)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql({sql});
    // The parameter is set only when the text holds :P, so the same helper also serves SQL without
    // a placeholder.
    if (sql.contains(QStringLiteral(":P")))
        q.paramByName(QStringLiteral("P")).setAsFloat(param);
    q.open();
    return q.eof() ? db::Value() : q.field(0).value();
}

// A manifest of the company with several orders and boxes.
qint64 busyManifest(int company)
{
    // Only the first row is used, so the ordering makes the choice: the manifest with the most
    // orders, and on a tie the lowest number. If 7 and 9 both have three orders, the result is 7
    // on every run.
    return first(QStringLiteral("select sequencial_romaneio from korva_ven.pedido where codigo_empresa = :P and "
                                "sequencial_romaneio is not null group by sequencial_romaneio "
                                "order by count(*) desc, sequencial_romaneio"),
                 company)
        .toInt();
}

QString pdfText(const QString &path)
{
    QProcess t;
    // The -layout option keeps the columns of a line side by side, which the search for the TOTAL
    // line needs, and "-" sends the text to standard output. If the tool cannot start, the text is
    // empty and the callers' checks fail.
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    t.waitForFinished(60000);
    return QString::fromUtf8(t.readAllStandardOutput());
}

class ShippingFormTest : public ShippingWindowTest {
protected:
    // May be called several times in one test: each call replaces the previous form, so pointers
    // to its widgets must not be kept across calls.
    void open(int company)
    {
        // The session company comes first because the form takes its company and its region or
        // team mode from it while opening.
        setEmpresa(company);
        form = std::make_unique<TF_RExpedicaoV2>();
        form->show();
        // Keyboard focus goes to widgets of the active window, and the exit handlers and focus
        // checks depend on it.
        QApplication::setActiveWindow(form.get());
    }
    void TearDown() override
    {
        // The form goes first, so that it does not outlive what the base class takes down.
        form.reset();
        ShippingWindowTest::TearDown();
    }
    // Types a code into a code edit and leaves it (its exit handler runs).
    void typeCode(forms::TNumEdit *edit, qint64 code)
    {
        // Real focus and key presses, not setValue, so that the edit's key filter and exit
        // handling take part. Selecting everything first makes the typed digits replace the old
        // value. The row must be ticked, as a disabled edit takes no keys.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::number(code));
        form->EdtNomeRelatorio->setFocus();
    }
    // Asks the form for its own focus widget, which is still known when another window is active.
    // The result is empty when nothing has had the focus.
    QString focused() const { return form->focusWidget() ? form->focusWidget()->objectName() : QString(); }
    QDate today() const { return QDate::currentDate(); }

    std::unique_ptr<TF_RExpedicaoV2> form;
};

} // namespace

TEST_F(ShippingFormTest, OpensWithTheDefaultsInRegionAndTeamMode)
{
    struct Case { int company; const char *caption; };
    for (const Case &c : {Case{1, "Região"}, Case{2, "Equipe"}}) {
        SCOPED_TRACE(c.company);
        open(c.company);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Relatório de Expedição"));
        EXPECT_EQ(form->size(), QSize(502, 620));
        // The pattern pads with a fixed zero, so company 1 gives "( 01) ". It fits codes of one
        // digit only.
        EXPECT_TRUE(form->DBLookupComboBox1->currentText().startsWith(QStringLiteral("( 0%1) ").arg(c.company)));
        EXPECT_EQ(form->cbRegiao->text(), QString::fromUtf8(c.caption));
        for (const FilterRowControls &r : filterRows()) {
            // The manifest row is the only one that opens ticked, so one flag gives the expected
            // state of both the check box and the input of each row.
            const bool manifest = r.row == FilterRow::Romaneio;
            EXPECT_EQ(form->findChild<QCheckBox *>(r.check)->isChecked(), manifest) << r.check.toStdString();
            EXPECT_EQ(form->findChild<QWidget *>(r.input)->isEnabled(), manifest) << r.input.toStdString();
        }
        for (QDateEdit *d : {form->AdrockDateTimeEdit1, form->AdrockDateTimeEdit2, form->cxDateEtiquetaInicial,
                             form->cxDateEtiquetaFinal, form->AdrockDateTimeEdit5, form->AdrockDateTimeEdit6})
            EXPECT_EQ(d->date(), today()) << d->objectName().toStdString();
        // The movement row also holds a time, and both of its ends open at midnight.
        for (QDateTimeEdit *d : {form->AdrockDateTimeEdit3, form->AdrockDateTimeEdit4})
            EXPECT_EQ(d->dateTime(), QDateTime(today(), QTime(0, 0)));
        EXPECT_EQ(form->rgTipoImpressaoNovo->ItemIndex(), 0);
        EXPECT_FALSE(form->rdgQuebra->isVisible());
        // While the break group is hidden, its height is added to the fixed 50 of the bottom
        // panel.
        EXPECT_EQ(form->pnlBottom->height(), form->rdgQuebra->height() + 50);
        EXPECT_EQ(form->EdtNomeRelatorio->text(), kNomeAnalitico);
        EXPECT_EQ(form->nEdit1->Value(), 0);
    }
}

TEST_F(ShippingFormTest, EnablingRuleTickedRowsEditUntickedRowsLoseTheirValue)
{
    open(1);
    for (const FilterRowControls &r : filterRows()) {
        SCOPED_TRACE(r.check.toStdString());
        auto *cb = form->findChild<QCheckBox *>(r.check);
        QWidget *input = form->findChild<QWidget *>(r.input);
        // The manifest row is already ticked on opening, and a click would untick it.
        if (!cb->isChecked())
            cb->click();
        EXPECT_TRUE(input->isEnabled());
        if (!r.button.isEmpty()) {
            EXPECT_TRUE(form->findChild<QWidget *>(r.button)->isEnabled());
        }
        // A value, then untick.
        QDate kept = today().addDays(-3);
        switch (r.kind) {
        case InputKind::Code:
            static_cast<forms::TNumEdit *>(input)->setValue(42);
            // The text is set by hand, with no lookup behind it, to show that the untick itself
            // clears the label.
            form->findChild<QLabel *>(r.label)->setText(QStringLiteral("desc"));
            break;
        case InputKind::Text:
            static_cast<QLineEdit *>(input)->setText(QStringLiteral("001"));
            break;
        case InputKind::Date:
        case InputKind::DateTime:
            // QDateEdit derives from QDateTimeEdit, so one cast serves both kinds of date row.
            static_cast<QDateTimeEdit *>(input)->setDate(kept);
            break;
        }
        // This click discards the value: a code goes from 42 to 0 and its label to an empty text,
        // a text goes from "001" to empty. Dates are the exception.
        cb->click();
        EXPECT_FALSE(input->isEnabled());
        if (!r.button.isEmpty()) {
            EXPECT_FALSE(form->findChild<QWidget *>(r.button)->isEnabled());
        }
        switch (r.kind) {
        case InputKind::Code:
            EXPECT_EQ(static_cast<forms::TNumEdit *>(input)->Value(), 0);
            EXPECT_EQ(form->findChild<QLabel *>(r.label)->text(), QString());
            break;
        case InputKind::Text:
            EXPECT_EQ(static_cast<QLineEdit *>(input)->text(), QString());
            break;
        case InputKind::Date:
        case InputKind::DateTime:
            EXPECT_EQ(static_cast<QDateTimeEdit *>(input)->date(), kept);   // dates stay
            break;
        }
        // Ticking again keeps the discarded value.
        cb->click();
        // The 42 must not come back with the tick: the edit still shows 0.
        if (r.kind == InputKind::Code) {
            EXPECT_EQ(static_cast<forms::TNumEdit *>(input)->Value(), 0);
        }
        // Leaves the row unticked, so that it has no effect on the rows that follow.
        cb->click();
    }
}

TEST_F(ShippingFormTest, EachFailedCheckShowsItsMessageAndMovesTheFocus)
{
    struct Case {
        const char *message;
        const char *focus;
        std::function<void(TF_RExpedicaoV2 &)> setup;
    };
    const QDate d = QDate(2026, 7, 10);
    // Each setup starts from a newly opened form with only the manifest row ticked, so a click on
    // cbRomaneio unticks it. The first case shows that the region alone is not enough to run. The
    // date cases end one day before they start, and the last one holds only a separator and
    // blanks, which count as no line.
    const Case cases[] = {
        {"É Necessário escolher uma das opções!!!", "cbRomaneio",
         [](TF_RExpedicaoV2 &f) { f.cbRomaneio->click(); f.cbRegiao->click(); }},
        {"Data de Produção Inválida!!!", "AdrockDateTimeEdit1",
         [d](TF_RExpedicaoV2 &f) { f.cbProducao->click(); f.AdrockDateTimeEdit1->setDate(d); f.AdrockDateTimeEdit2->setDate(d.addDays(-1)); }},
        {"Data de Produção Inválida!!!", "cxDateEtiquetaInicial",
         [d](TF_RExpedicaoV2 &f) { f.CbEtiqueta->click(); f.cxDateEtiquetaInicial->setDate(d); f.cxDateEtiquetaFinal->setDate(d.addDays(-1)); }},
        {"Data de Movimentação Inválida!!!", "AdrockDateTimeEdit3",
         [d](TF_RExpedicaoV2 &f) {
             f.cbMovimento->click();
             // Both ends fall on the same day and differ by one minute, 10:01 to 10:00. The case
             // fails only if the check compares the time as well as the date.
             f.AdrockDateTimeEdit3->setDateTime(QDateTime(d, QTime(10, 1)));
             f.AdrockDateTimeEdit4->setDateTime(QDateTime(d, QTime(10, 0)));
         }},
        {"Data de Faturamento Inválida!!!", "AdrockDateTimeEdit5",
         [d](TF_RExpedicaoV2 &f) { f.cbFaturamento->click(); f.AdrockDateTimeEdit5->setDate(d); f.AdrockDateTimeEdit6->setDate(d.addDays(-1)); }},
        {"É Necessário escolher mais uma das opções ou informar um número de Ordem de Produção!!!", "cbOp",
         [](TF_RExpedicaoV2 &f) { f.cbRomaneio->click(); f.cbOp->click(); }},
        {"É Necessário informar ao menos uma Linha!!!", "sEdit1",
         [](TF_RExpedicaoV2 &f) { f.cbLinhas->click(); f.sEdit1->setText(QStringLiteral(" , ")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        open(1);
        c.setup(*form);
        // Puts the focus on a neutral field, so that the focus found afterwards was moved there by
        // the failed check.
        form->EdtNomeRelatorio->setFocus();
        const QString before = form->AdrockDateTimeEdit1->text() + form->sEdit1->text();
        // Cleared just before the click, so the count below covers this click alone.
        script.messages.clear();
        form->B_Visualiza->click();
        // Stops here on any other count, because the next lines read the first message.
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(script.messages[0].icon, ui::MsgIcon::None);
        EXPECT_EQ(focused(), QString::fromLatin1(c.focus));
        EXPECT_EQ(form->AdrockDateTimeEdit1->text() + form->sEdit1->text(), before);   // filters kept
        // The guard must be released after a failed check, otherwise the next click on the form
        // would be dropped.
        EXPECT_FALSE(form->BotaoClicado);
    }
    // The production order alone with a number passes the checks and runs (a number no table has).
    open(1);
    // The same two clicks as in the cbOp case above, which was refused. The number is the only
    // difference.
    form->cbRomaneio->click();
    form->cbOp->click();
    form->nEdit7->setValue(987654);
    script.messages.clear();
    form->B_Imprime->click();
    ASSERT_EQ(script.messages.size(), 1u);
    // This text comes from a run without data, not from a check, so it shows that the checks let
    // the order through.
    EXPECT_EQ(script.messages[0].text, kNadaParaImprimir);
}

TEST_F(ShippingFormTest, LeavingACodeFieldShowsItsDescriptionF3OpensItsLookup)
{
    open(1);
    const qint64 manifest = busyManifest(1);
    // The expected plate is read directly from the table, so the label is not compared with the
    // form's own result.
    const QString plate = first(QStringLiteral("SELECT PLACA_VEICULO FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :P"),
                                double(manifest)).toText();
    typeCode(form->nEdit1, manifest);
    EXPECT_EQ(form->nEdit1->Value(), double(manifest));
    EXPECT_TRUE(form->Label1->text().startsWith(plate + QStringLiteral(" - "))) << form->Label1->text().toStdString();

    // The region row opens unticked and its edit disabled, so it has to be ticked before anything
    // can be typed.
    form->cbRegiao->click();
    typeCode(form->nEdit6, 0);
    EXPECT_EQ(form->Label10->text(), kTodas);

    // Letters never reach a code field.
    form->nEdit1->setFocus();
    form->nEdit1->selectAll();
    // The letters and the quote are dropped one by one while the digits stay, so "12ab'3" leaves
    // 123. The lookup below starts from this value.
    QTest::keyClicks(form->nEdit1, QStringLiteral("12ab'3"));
    EXPECT_EQ(form->nEdit1->text(), QStringLiteral("123"));

    // F3 presses the row's button: the manifest lookup opens.
    QString caption;
    // The key press does not return while the lookup is open, so the second function handles the
    // window from inside and has to close it.
    EXPECT_TRUE(whileModal([&] { QTest::keyClick(form->nEdit1, Qt::Key_F3); },
               [&](QWidget *w) {
                   caption = w->windowTitle();
                   // Rejecting is the cancel path: the 123 in the edit must survive it.
                   static_cast<QDialog *>(w)->reject();
               })) << "no modal window opened";
    // The trailing blank is part of the expected caption.
    EXPECT_EQ(caption, QStringLiteral("Pesquisa "));
    EXPECT_EQ(form->nEdit1->Value(), 123);   // cancelled: unchanged
}

TEST_F(ShippingFormTest, ALookupChosenFillsCodeAndDescription)
{
    struct Case { int company; CodeField field; };
    // Company 2 works in team mode, so its case covers the region field when it stands for a team.
    for (const Case &c : {Case{1, CodeField::Produto}, Case{2, CodeField::Regiao}, Case{1, CodeField::Romaneio}}) {
        SCOPED_TRACE(fieldName(c.field).toStdString());
        open(c.company);
        // Points into the table itself because the loop below takes its entries by reference, so
        // it stays valid after the loop.
        const FilterRowControls *row = nullptr;
        for (const FilterRowControls &r : filterRows())
            if (r.code == c.field)
                row = &r;
        auto *cb = form->findChild<QCheckBox *>(row->check);
        // Unticked rows have their button disabled, and a disabled button ignores the click that
        // opens the lookup.
        if (!cb->isChecked())
            cb->click();
        // Filled inside the window handler and compared after the lookup has closed.
        db::Value chosen;
        QString shown;
        EXPECT_TRUE(whileModal([&] { form->lookupButton(c.field)->click(); },
                   [&](QWidget *w) {
                       auto *dlg = qobject_cast<lookup::WordSearchLookup *>(w);
                       // A failed assertion in here leaves only this function, not the test. The
                       // check that a value was chosen stops the test itself afterwards.
                       ASSERT_NE(dlg, nullptr);
                       // The second row is picked, so at least two are needed. Taking row 1 also
                       // shows that the choice counts and not just the first row.
                       ASSERT_GE(dlg->DBGrid1->model()->rowCount(), 2);
                       dlg->DBGrid1->setCurrentIndex(dlg->DBGrid1->model()->index(1, 0));
                       // Column 0 of the lookup's data holds the code. It is read before the
                       // window closes.
                       chosen = dlg->DBGrid1->queryModel()->value(1, 0);
                       dlg->OK1->trigger();
                   })) << "no modal window opened";
        ASSERT_FALSE(chosen.isNull());
        EXPECT_EQ(form->codeEdit(c.field)->Value(), chosen.toDouble());
        EXPECT_FALSE(form->findChild<QLabel *>(row->label)->text().trimmed().isEmpty());
        // The label and the form's state must agree, since the state is where the model writes the
        // description.
        EXPECT_EQ(form->findChild<QLabel *>(row->label)->text(), codeRow(form->state(), c.field).description);
    }
}

TEST_F(ShippingFormTest, ProductLineDialogWritesTheLinesField)
{
    open(1);
    form->cbLinhas->click();
    // A starting value that would give only one entry when split at commas. If the dialog left the
    // field alone, the count of at least three below would fail.
    form->sEdit1->setText(QStringLiteral("99"));
    EXPECT_TRUE(whileModal([&] { QTest::keyClick(form->sEdit1, Qt::Key_F3); },
               [&](QWidget *w) {
                   auto *d = qobject_cast<TF_RExpedicaoLinhas *>(w);
                   ASSERT_NE(d, nullptr);
                   // The two clicks together have to choose lines and close the dialog. Their
                   // result is read from the field as codes separated by commas.
                   d->SpeedButton1->click();
                   d->SpeedButton2->click();
               })) << "no modal window opened";
    const QStringList codes = form->sEdit1->text().split(QLatin1Char(','));
    EXPECT_GE(codes.size(), 3);
    EXPECT_TRUE(form->findChildren<TF_RExpedicaoLinhas *>().isEmpty());   // released
}

TEST_F(ShippingFormTest, ProductionOrderLocksTheAnalyticLayoutAndTheNameFollows)
{
    open(1);
    // Item 1 is the synthetic layout. Choosing it changes the suggested report name and shows the
    // break group, and the panel shrinks to the fixed 50.
    form->rgTipoImpressaoNovo->item(1)->click();
    EXPECT_EQ(form->EdtNomeRelatorio->text(), kNomeSintetico);
    EXPECT_TRUE(form->rdgQuebra->isVisible());
    EXPECT_EQ(form->pnlBottom->height(), 50);
    // Ticking the production order puts the layout back to item 0 and locks the choice. The name,
    // the break group and the panel height have to follow, as if the user had picked the analytic
    // layout.
    form->cbOp->click();
    EXPECT_EQ(form->rgTipoImpressaoNovo->ItemIndex(), 0);
    EXPECT_FALSE(form->rgTipoImpressaoNovo->isEnabled());
    EXPECT_EQ(form->EdtNomeRelatorio->text(), kNomeAnalitico);
    EXPECT_FALSE(form->rdgQuebra->isVisible());
    EXPECT_EQ(form->pnlBottom->height(), form->rdgQuebra->height() + 50);
    form->cbOp->click();
    EXPECT_TRUE(form->rgTipoImpressaoNovo->isEnabled());
    // Unticking unlocks the choice but does not bring back the synthetic layout chosen before: the
    // index stays 0.
    EXPECT_EQ(form->rgTipoImpressaoNovo->ItemIndex(), 0);

    // The synthetic layout unticks the box-number row.
    form->cbCaixa->click();
    // Filled first, so that the check below proves the value is cleared too, as with any other
    // untick, and not only the tick removed.
    form->sEdit4->setText(QStringLiteral("123"));
    form->rgTipoImpressaoNovo->item(1)->click();
    EXPECT_FALSE(form->cbCaixa->isChecked());
    EXPECT_EQ(form->sEdit4->text(), QString());
}

TEST_F(ShippingFormTest, ASecondClickDuringThePreviewIsDroppedAndNoPreviewStaysBehind)
{
    open(1);
    // A manifest with orders is needed: without data the run would end in a message and no preview
    // would open.
    typeCode(form->nEdit1, busyManifest(1));
    int previews = 0;
    // The preview is modal, so the handler below runs while the first click is still being carried
    // out. That is the moment the guard has to cover.
    EXPECT_TRUE(whileModal([&] { form->B_Visualiza->click(); },
               [&](QWidget *w) {
                   auto *p = qobject_cast<output::TF_Preview *>(w);
                   ASSERT_NE(p, nullptr);
                   previews = int(form->findChildren<output::TF_Preview *>().size());
                   EXPECT_TRUE(form->BotaoClicado);
                   // A modal window blocks the user's mouse and keys but not a click made from
                   // code, so here only the BotaoClicado guard can stop the second run.
                   form->B_Imprime->click();     // dropped: no print dialog, no message
                   form->B_Visualiza->click();   // dropped: no second preview
                   EXPECT_EQ(form->findChildren<output::TF_Preview *>().size(), 1);
                   // Closing the preview lets the first click finish. Without it the test would
                   // wait for good.
                   p->close();
               })) << "no modal window opened";
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(script.messages.empty());
    // Released once the preview is closed, so that the next run can start.
    EXPECT_FALSE(form->BotaoClicado);
    // The preview is a child of the form and would pile up with each run if it were not deleted
    // after closing.
    EXPECT_TRUE(form->findChildren<output::TF_Preview *>().isEmpty());
}

TEST_F(ShippingFormTest, AFullRunFromTheFormPrintsTheGrandTotalOfTheBoxes)
{
    open(1);
    const qint64 manifest = busyManifest(1);
    typeCode(form->nEdit1, manifest);
    // The preview is closed at once. The finished job stays with the form, and the export below
    // works from it.
    EXPECT_TRUE(whileModal([&] { form->B_Visualiza->click(); }, [&](QWidget *w) { w->close(); })) << "no modal window opened";
    ASSERT_TRUE(form->job().ready());
    // The folder and the PDF in it are removed when the test ends.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("form.pdf"));
    output::ExportTarget target;
    target.path = pdf;
    form->job().exportTo(output::ExportFormat::Pdf, target);
    const QString text = pdfText(pdf);
    // The expected weight is added up in the database, apart from the report. The inner join means
    // that a box counts only if it has an entry in lote_entrada, and the company is fixed to the
    // one the form was opened with.
    const double expected = first(QStringLiteral(
        "select sum(ipl.peso) from korva_ven.pedido ped, korva_ven.item_pedido itp, korva_ven.item_pedido_lote ipl, "
        "korva_pcp.lote_entrada le where ped.sequencial_pedido = itp.sequencial_pedido "
        "and itp.sequencial_item_pedido = ipl.sequencial_item_pedido and ipl.id_item_pedido_lote = le.id_item_pedido_lote "
        "and ped.sequencial_romaneio = :P and ped.codigo_empresa = 1"), double(manifest)).toDouble();
    // TOTAL has to be the first word on its line, so lines with other text before it do not match.
    // The number may have commas between thousands and needs exactly three decimals, such as
    // 1,234.500.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\n\\s*TOTAL\\s+(-?[\\d,]+\\.\\d{3})")).match(text);
    ASSERT_TRUE(m.hasMatch()) << text.right(600).toStdString();
    // The commas are removed before converting, so 1,234.500 is read as 1234.5. The printed figure
    // is rounded to three decimals, and the tolerance leaves room for that.
    EXPECT_NEAR(m.captured(1).remove(QLatin1Char(',')).toDouble(), expected, 0.0015);
    // The label must not have changed since the run for this to hold, as the header is compared
    // with what the form shows now.
    EXPECT_TRUE(text.contains(form->Label1->text())) << "the manifest's description in the header";
}

TEST_F(ShippingFormTest, CodesOutsideTheirRangeNeverRun)
{
    // A negative code: the edit beeps and keeps the focus, so the button's action never starts.
    open(1);
    form->nEdit1->setFocus();
    form->nEdit1->selectAll();
    // The minus sign passes the key filter, so the value is refused only when the edit is left.
    QTest::keyClicks(form->nEdit1, QStringLiteral("-7"));
    script.messages.clear();
    // Beeps are counted by the script in place of sound. Starting from zero ties the count to this
    // click.
    script.beeps = 0;
    form->B_Visualiza->click();
    EXPECT_TRUE(script.messages.empty());
    EXPECT_GT(script.beeps, 0);
    EXPECT_EQ(focused(), QStringLiteral("nEdit1"));
    EXPECT_EQ(form->nEdit1->text(), QStringLiteral("-7"));
    // Shows that no report was built, which the missing message alone would not prove.
    EXPECT_FALSE(form->job().ready());

    // A number longer than a code: the edit stops taking digits; the run finds no such manifest.
    open(1);
    form->nEdit1->setFocus();
    form->nEdit1->selectAll();
    // Twenty nines are typed, while the edit may hold at most twelve digits.
    QTest::keyClicks(form->nEdit1, QStringLiteral("99999999999999999999"));
    EXPECT_LE(form->nEdit1->Value(), 999999999999.0);
    // Unlike the negative code, this one may be left: the focus moves on and the button's run
    // starts.
    form->EdtNomeRelatorio->setFocus();
    script.messages.clear();
    form->B_Visualiza->click();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, kNadaParaImprimir);
}

TEST_F(ShippingFormTest, QuotesAndSqlInTextFiltersAreSearchedForNotRun)
{
    // Each text reaches the query as a value: the run finds nothing and says so; no database error.
    struct Case { QCheckBox *TF_RExpedicaoV2::*check; QLineEdit *TF_RExpedicaoV2::*edit; const char *text; };
    // Pointers to members name the widgets without tying them to one form, since each case opens a
    // new one. The first text would close a quoted list if it were pasted into the SQL, and the
    // comma in the second falls where the lines field separates its codes.
    const Case cases[] = {
        {&TF_RExpedicaoV2::cbLinhas, &TF_RExpedicaoV2::sEdit1, "1', 'x') OR ('1'='1"},
        {&TF_RExpedicaoV2::cbLinhas, &TF_RExpedicaoV2::sEdit1, "abc,d\"e"},
        {&TF_RExpedicaoV2::cbCaixa, &TF_RExpedicaoV2::sEdit4, "1' OR '1'='1"},
        {&TF_RExpedicaoV2::cbUnidadeFabril, &TF_RExpedicaoV2::sEdit2, "';DROP TABLE x;--"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        open(1);
        (form.get()->*c.check)->click();
        (form.get()->*c.edit)->setText(QString::fromUtf8(c.text));
        script.messages.clear();
        form->B_Imprime->click();
        // Exactly one message, and it is the one for a run without data. A statement broken by a
        // quote would not end this way.
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].text, kNadaParaImprimir);
        // The text stays as typed: nothing is stripped or escaped in the field itself.
        EXPECT_EQ((form.get()->*c.edit)->text(), QString::fromUtf8(c.text));
    }
}

TEST_F(ShippingFormTest, ImprimeGoesThroughThePrintDialogOfTheSeam)
{
    // No real dialog: a cancelled print dialog prints nothing; accepted with "print to file" the
    // report comes out with the manifest's description in the header and the grand total.
    open(1);
    typeCode(form->nEdit1, busyManifest(1));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("impresso.pdf"));
    script.messages.clear();
    // The first value is the user's answer, here cancel. The path is given all the same, so the
    // missing file shows that the cancel was respected.
    script.answerPrint({false, 0, 0, pdf});
    form->B_Imprime->click();
    EXPECT_EQ(script.printDialogs, 1);
    EXPECT_FALSE(QFile::exists(pdf));
    // The guard must be released after a cancel too, or the second print below would be dropped.
    EXPECT_FALSE(form->BotaoClicado);

    script.answerPrint({true, 0, 0, pdf});
    form->B_Imprime->click();
    // The count runs on from the first dialog, so 2 means exactly one more.
    EXPECT_EQ(script.printDialogs, 2);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_FALSE(form->BotaoClicado);
    // Read only after the click has returned, when the report has been written to the file.
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(form->Label1->text())) << "the manifest's description in the header";
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n\\s*TOTAL\\s+-?[\\d,]+\\.\\d{3}")).match(text).hasMatch())
        << text.right(600).toStdString();
}

namespace {

// Every row of a workbook's first worksheet, each cell as text (numbers as Python prints them).
QList<QStringList> workbookRows(const QString &path)
{
    // Python prints the sheet as a JSON list of rows. Empty cells become empty texts rather than
    // being left out, so a cell keeps its column index, and a number such as 12.5 becomes the text
    // "12.5".
    QProcess py;
    // The system's python3, which has openpyxl (scripts/install-deps.sh installs python3-openpyxl).
    py.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import json, sys, openpyxl\n"
                             "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                             "print(json.dumps([['' if v is None else str(v) for v in r] for r in ws.iter_rows(values_only=True)]))\n"),
              path});
    py.waitForFinished(60000);
    const QByteArray err = py.readAllStandardError();
    // Any output on the error channel fails the test, including a missing module. It does not stop
    // here, because the function has to return a value. The callers then find no rows.
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    QList<QStringList> rows;
    // Output that is not valid JSON, or no output at all, gives an empty array and so an empty
    // result.
    const QJsonArray all = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    for (const QJsonValue &r : all) {
        QStringList cells;
        for (const QJsonValue &c : r.toArray())
            cells << c.toString();
        rows << cells;
    }
    return rows;
}

// Texts of one element on each page the preview produced.
QList<QStringList> previewTexts(output::TF_Preview &p, const QString &element)
{
    QList<QStringList> pages;
    // Pages count from 1 while the result counts from 0, so page 1 is found at index 0. A page
    // without the element still adds an empty list, which keeps the later pages at their index.
    for (int n = 1; n <= p.pageSource()->pageCount(); ++n) {
        QStringList texts;
        for (const report::Item &it : p.pageSource()->page(n)->items)
            if (it.element == element)
                texts << it.text;
        pages << texts;
    }
    return pages;
}

} // namespace

// "E&xportar" in the preview: the export dialog on the report shown; the workbook holds the rows the
// preview shows (read back by openpyxl), the PDF its pages (read back by pdftotext); both are
// offered to the desktop to open; the preview keeps its pages.
TEST_F(ShippingFormTest, ExportFromThePreviewSavesWhatItShows)
{
    open(1);
    typeCode(form->nEdit1, busyManifest(1));
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("romaneio.xlsx"));
    const QString pdf = dir.filePath(QStringLiteral("romaneio.pdf"));
    QList<QStringList> boxes, weights;
    int pages = 0;
    EXPECT_TRUE(whileModal([&] { form->B_Visualiza->click(); },
               [&](QWidget *w) {
                   auto *p = qobject_cast<output::TF_Preview *>(w);
                   ASSERT_NE(p, nullptr);
                   // This comes before the page count and the texts are read, because both are
                   // later compared with the complete exported files.
                   ASSERT_TRUE(p->runIdle(60000));
                   pages = p->pageSource()->pageCount();
                   // These texts are later matched with the workbook's CAIXA column, and together
                   // with the weights below they are looked up on the PDF's pages.
                   boxes = previewTexts(*p, QStringLiteral("ppDBText11"));
                   weights = previewTexts(*p, QStringLiteral("ppDBText39"));
                   ASSERT_TRUE(p->B_Exportar->isVisible());
                   EXPECT_EQ(p->B_Exportar->text(), QStringLiteral("E&xportar"));
                   // Leaves page 1 on purpose: a preview that jumped back to its start after the
                   // export would otherwise go unnoticed.
                   p->gotoPage(2);
                   script.answer(ui::MsgButton::Yes);   // "Deseja visualizar a planilha?"
                   // Ctrl+E opens the dialog as the button does.
                   bool exported = false;
                   // The export dialog is modal, so the key press below does not return until it
                   // closes. The timer keeps firing in the dialog's own event loop and operates it
                   // from there.
                   QTimer dialogTimer;
                   dialogTimer.setInterval(5);
                   QObject::connect(&dialogTimer, &QTimer::timeout, [&] {
                       auto *e = qobject_cast<output::TF_RelatorioExportar *>(QApplication::activeModalWidget());
                       // Ticks that come before the dialog is visible do nothing, and neither do
                       // those that come after it has been handled.
                       if (!e || !e->isVisible() || exported)
                           return;
                       // Set before the work starts, so that the dialog is handled once only.
                       exported = true;
                       // Entry 0 saves the workbook and entry 1 the PDF. Each time the format and
                       // the path are set first, and the click on B_Localiza then starts the
                       // export.
                       e->cxComboFormaExportar->setCurrentIndex(0);
                       e->caminho->setText(xlsx);
                       e->B_Localiza->click();
                       e->cxComboFormaExportar->setCurrentIndex(1);
                       // Given without an extension. The opened files checked below end in
                       // romaneio.pdf, so the export has to add it.
                       e->caminho->setText(dir.filePath(QStringLiteral("romaneio")));
                       e->B_Localiza->click();   // then "Deseja abrir o arquivo?": Yes
                       // Ends the dialog's event loop and lets the key press return.
                       e->close();
                   });
                   dialogTimer.start();
                   QTest::keyClick(p->NumEdit1, Qt::Key_E, Qt::ControlModifier);
                   dialogTimer.stop();
                   EXPECT_TRUE(exported);
                   // The preview goes on where it was.
                   EXPECT_EQ(p->ppViewer1->currentPage(), 2);
                   // The texts of all pages are read again, so an export that disturbed the pages
                   // being shown would be caught.
                   EXPECT_EQ(previewTexts(*p, QStringLiteral("ppDBText11")), boxes);
                   p->close();
               })) << "no modal window opened";
    // With a single page, the move to page 2 and the comparison page by page would show nothing.
    ASSERT_GT(pages, 1);
    // Compares the whole list: both files, in the order they were exported, and nothing else.
    EXPECT_EQ(script.opened, (QStringList{xlsx, pdf}));
    QStringList texts;
    for (const auto &m : script.messages)
        texts << m.text;
    // Searched for among all the messages, because the questions about opening the files are
    // recorded there as well.
    EXPECT_TRUE(texts.contains(QStringLiteral("Relatório exportado com sucesso\n") + QDir::toNativeSeparators(pdf)))
        << texts.join(u'|').toStdString();

    // The workbook: the query's columns, one row per box the preview shows, in its order.
    const QList<QStringList> rows = workbookRows(xlsx);
    ASSERT_GT(rows.size(), 1);
    // The column is found by its heading, so its position in the query may change. A missing
    // heading gives -1, and the next line stops the test before that is used as an index.
    const qsizetype caixa = rows[0].indexOf(QStringLiteral("CAIXA"));
    ASSERT_GE(caixa, 0) << rows[0].join(u',').toStdString();
    QStringList shownBoxes, savedBoxes;
    for (const QStringList &page : boxes)
        shownBoxes << page;
    // Row 0 holds the headings, so the boxes start at row 1.
    for (qsizetype r = 1; r < rows.size(); ++r)
        savedBoxes << rows[r][caixa];
    // Comparing the lists checks the number, the order and any repeated box, across all pages
    // joined together.
    EXPECT_EQ(savedBoxes, shownBoxes);

    // The PDF: the same pages with the same boxes and weights on each.
    const QStringList pdfPages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pdfPages.size(), pages);
    for (int n = 0; n < pages; ++n) {
        // Only the presence of each text on its page is checked, not its place. A box that moved
        // to another page in the PDF would be caught here.
        for (const QString &t : boxes[n] + weights[n])
            EXPECT_TRUE(pdfPages[n].contains(t)) << "page " << n + 1 << ": " << t.toStdString();
    }
}
