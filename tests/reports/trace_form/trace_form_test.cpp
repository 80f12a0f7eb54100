// The recall trace window on real widgets (offscreen) over a demo database, driven through the
// interaction seam: a lot typed and previewed with its customers, find in the preview, export from
// the preview to a workbook read back, printing through the print dialog, the checks with their
// focus, the empty-run message, the focus kept across a run, the lookups, the tab order, the
// notices to the customers and the screenshots.
#include "../../support/modal.h"
#include "trace_form_fixture.h"

#include "forms/numedit.h"
#include "lookup/word_search.h"
#include "report/screen.h"
#include "reports/trace/form/screenshots.h"
#include "ui/data_grid.h"
#include "windows/export_dialog.h"
#include "windows/page_viewer.h"
#include "windows/preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using namespace trace;
using trace_fixture::TraceWindowTest;

namespace {

// Company 1's slaughter lots with delivered boxes (on a manifest, moved out), the busiest first.
QList<qint64> shippedLots()
{
    auto q = trace_fixture::query(QStringLiteral(
        "select v.numero_lote from korva_ven.v_lote_abate_romaneio v where v.codigo_empresa = 1 "
        "and v.sequencial_romaneio is not null and v.data_movimentacao is not null "
        "and v.numero_lote is not null group by v.numero_lote order by count(*) desc, v.numero_lote"));
    q->open();
    QList<qint64> lots;
    for (; !q->eof(); q->next())
        lots << q->field(0).asInteger();
    return lots;
}

// The customers that received boxes of the lot from company 1 through its quartering records (DEMO
// sees every region of company 1): code -> name.
QMap<qint64, QString> customersOfLot(qint64 lot)
{
    auto q = trace_fixture::query(QStringLiteral(
        "select distinct cli.codigo_cliente, cli.razao_social from korva_ven.v_lote_abate_romaneio v, "
        "korva_fin.cliente cli where v.codigo_cliente = cli.codigo_cliente and v.codigo_empresa = 1 "
        "and v.sequencial_romaneio is not null and v.data_movimentacao is not null "
        "and v.numero_lote = :P1"),
        {double(lot)});
    q->open();
    QMap<qint64, QString> customers;
    for (; !q->eof(); q->next())
        customers.insert(q->field(0).asInteger(), q->field(1).asString());
    return customers;
}

// Every text of each page the preview produced.
QList<QStringList> pageTexts(output::TF_Preview &p)
{
    QList<QStringList> pages;
    for (int n = 1; n <= p.pageSource()->pageCount(); ++n) {
        QStringList texts;
        for (const report::Item &it : p.pageSource()->page(n)->items)
            texts << it.text;
        pages << texts;
    }
    return pages;
}

// The preview the next click opens, given to `act` once all its pages exist; closed afterwards.
void withPreview(QToolButton *button, const std::function<void(output::TF_Preview &)> &act)
{
    EXPECT_TRUE(whileModal([&] { button->click(); },
                           [&](QWidget *w) {
                               auto *p = qobject_cast<output::TF_Preview *>(w);
                               if (p && p->runIdle(60000))
                                   act(*p);
                               else
                                   ADD_FAILURE() << "no preview, or it never finished its pages";
                               w->close();
                           }))
        << "no modal window opened";
}

void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

} // namespace

TEST_F(TraceWindowTest, ALotTypedPreviewsEveryCustomerThatReceivedIt)
{
    const QList<qint64> lots = shippedLots();
    ASSERT_GE(lots.size(), 2);
    // One lot, then two lots typed with blanks around the comma.
    const QList<QList<qint64>> cases{{lots[0]}, {lots[0], lots[1]}};
    for (const QList<qint64> &typed : cases) {
        QStringList numbers;
        QMap<qint64, QString> expected;
        for (qint64 lot : typed) {
            numbers << QString::number(lot);
            expected.insert(customersOfLot(lot));
        }
        SCOPED_TRACE(numbers.join(u',').toStdString());
        ASSERT_FALSE(expected.isEmpty());
        typeInto(form->edLotes, numbers.join(QStringLiteral(" , ")));
        script.messages.clear();
        QStringList shown;
        withPreview(form->B_Visualiza, [&](output::TF_Preview &p) {
            EXPECT_TRUE(p.B_Exportar->isVisible());
            for (const QStringList &page : pageTexts(p))
                shown << page;
        });
        EXPECT_TRUE(script.messages.empty());
        const QString all = shown.join(u'\n');
        for (const QString &name : expected)
            EXPECT_TRUE(all.contains(name)) << name.toStdString();
        for (const QString &lot : numbers)
            EXPECT_TRUE(all.contains(lot)) << lot.toStdString();
        // The lot's own link reaches exactly those customers.
        EXPECT_EQ(form->job().result().totals.byLink[0].customers, expected.size());
        EXPECT_EQ(form->job().filter().lotes, typed);
        EXPECT_FALSE(form->BotaoClicado);
    }
}

TEST_F(TraceWindowTest, FindInThePreviewGoesToTheLastCustomer)
{
    const qint64 lot = shippedLots().constFirst();
    typeInto(form->edLotes, QString::number(lot));
    withPreview(form->B_Visualiza, [&](output::TF_Preview &p) {
        const QList<QStringList> pages = pageTexts(p);
        ASSERT_FALSE(pages.isEmpty());
        // The name of a customer on the last page that prints one (the last customers may be
        // reached by the slaughter day only, or have boxes not shipped yet).
        QString wanted;
        QStringList all;
        auto names = trace_fixture::query(QStringLiteral("select razao_social from korva_fin.cliente"));
        for (names->open(); !names->eof(); names->next())
            all << names->field(0).asString();
        for (qsizetype n = pages.size() - 1; n >= 0 && wanted.isEmpty(); --n)
            for (const QString &name : all)
                if (pages[n].contains(name))
                    wanted = name;
        ASSERT_FALSE(wanted.isEmpty());
        p.gotoPage(1);
        QTest::keyClick(p.NumEdit1, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(p.FindBar->isVisible());
        QTest::keyClicks(p.E_Localizar, wanted);
        QTest::keyClick(p.E_Localizar, Qt::Key_Return);
        ASSERT_TRUE(p.runIdle(60000));
        int firstPageWithName = 0;
        for (int n = 0; n < pages.size() && !firstPageWithName; ++n)
            if (pages[n].join(u'\n').contains(wanted, Qt::CaseInsensitive))
                firstPageWithName = n + 1;
        EXPECT_EQ(p.ppViewer1->currentPage(), firstPageWithName);
        EXPECT_FALSE(p.ppViewer1->highlights().empty());
    });
}

// "E&xportar" in the preview: the export dialog on the run's rows; the workbook holds one typed
// row per box group, its delivered net weights add up to the run's total; the preview keeps its page.
TEST_F(TraceWindowTest, ExportFromThePreviewWritesTheRowsToAWorkbook)
{
    typeInto(form->edLotes, QString::number(shippedLots().constFirst()));
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("rastreio.xlsx"));
    withPreview(form->B_Visualiza, [&](output::TF_Preview &p) {
        const int page = p.pageSource()->pageCount();
        p.gotoPage(page);
        script.answer(ui::MsgButton::No);   // "Deseja visualizar a planilha?"
        bool exported = false;
        QTimer dialogTimer;
        dialogTimer.setInterval(5);
        QObject::connect(&dialogTimer, &QTimer::timeout, [&] {
            auto *e = qobject_cast<output::TF_RelatorioExportar *>(QApplication::activeModalWidget());
            if (!e || !e->isVisible() || exported)
                return;
            exported = true;
            e->cxComboFormaExportar->setCurrentIndex(0);
            e->caminho->setText(xlsx);
            e->B_Localiza->click();
            e->close();
        });
        dialogTimer.start();
        p.B_Exportar->click();
        dialogTimer.stop();
        EXPECT_TRUE(exported);
        EXPECT_EQ(p.ppViewer1->currentPage(), page);
    });
    const TraceJob::Totals totals = form->job().result().totals;
    const QList<QStringList> rows = trace_fixture::workbookRows(xlsx);
    ASSERT_GT(rows.size(), 1);
    const QStringList &header = rows[0];
    const qsizetype net = header.indexOf(QStringLiteral("PESO"));
    const qsizetype boxes = header.indexOf(QStringLiteral("CAIXAS"));
    const qsizetype shipped = header.indexOf(QStringLiteral("EXPEDIDA"));
    ASSERT_GE(shipped, 0) << header.join(u',').toStdString();
    ASSERT_GE(net, 0) << header.join(u',').toStdString();
    ASSERT_GE(boxes, 0) << header.join(u',').toStdString();
    double netSum = 0;
    qint64 boxSum = 0;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        if (rows[r][shipped].toDouble() != 1)
            continue;   // sold, not shipped: listed apart
        bool ok = false;
        netSum += rows[r][net].toDouble(&ok);
        EXPECT_TRUE(ok) << "a typed number: " << rows[r][net].toStdString();
        boxSum += qint64(rows[r][boxes].toDouble());
    }
    EXPECT_NEAR(netSum, totals.net, 0.001);
    EXPECT_EQ(boxSum, totals.boxes);
    // Beside the rows, the balance and the record, as the command line's workbook has them.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, openpyxl\nsys.stdout.buffer.write('|'.join(openpyxl.load_workbook(sys.argv[1]).sheetnames).encode())"),
              xlsx});
    py.waitForFinished(60000);
    EXPECT_EQ(QString::fromUtf8(py.readAllStandardOutput()).toStdString(), "Relatório|Balanço|Registro")
        << py.readAllStandardError().toStdString();
}

TEST_F(TraceWindowTest, ImprimeGoesThroughThePrintDialogOfTheSeam)
{
    const qint64 lot = shippedLots().constFirst();
    typeInto(form->edLotes, QString::number(lot));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("rastreio.pdf"));
    script.answerPrint({false, 0, 0, pdf});
    form->B_Imprime->click();
    EXPECT_EQ(script.printDialogs, 1);
    EXPECT_FALSE(QFile::exists(pdf));   // cancelled: nothing printed

    script.answerPrint({true, 0, 0, pdf});
    form->B_Imprime->click();
    EXPECT_EQ(script.printDialogs, 2);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_FALSE(form->BotaoClicado);
    const QString text = trace_fixture::pdfText(pdf);
    for (const QString &name : customersOfLot(lot))
        EXPECT_TRUE(text.contains(name)) << name.toStdString();
}

// "Avisos aos clientes...": a folder through the seam (cancelled: nothing runs), the trace, then one
// notice per customer that received the lot, named by its code, and a message that counts them; a
// second time into the same folder the names are taken: refused, the notices kept as they were.
TEST_F(TraceWindowTest, NoticesGoToTheChosenFolderOnePerCustomer)
{
    const qint64 lot = shippedLots().constFirst();
    typeInto(form->edLotes, QString::number(lot));
    QTemporaryDir dir;
    form->B_Avisos->click();   // no folder chosen
    ASSERT_EQ(script.folderRequests.size(), 1u);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    script.answerFolder(dir.path());
    form->B_Avisos->click();
    const QMap<qint64, QString> customers = customersOfLot(lot);
    QStringList want;
    for (qint64 code : customers.keys())
        want << QStringLiteral("aviso-cliente-%1.pdf").arg(code);
    want.sort();
    QStringList got = QDir(dir.path()).entryList(QDir::Files);
    got.sort();
    // The lot's customers through its quartering records, and more through its slaughter day.
    for (const QString &name : want)
        EXPECT_TRUE(got.contains(name)) << name.toStdString();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].icon, ui::MsgIcon::Information);
    EXPECT_TRUE(script.messages[0].text.startsWith(QStringLiteral("%1 avisos gravados em %2").arg(got.size()).arg(dir.path())))
        << script.messages[0].text.toStdString();
    const QString first = trace_fixture::pdfText(QDir(dir.path()).filePath(want.first()));
    EXPECT_TRUE(first.contains(customers.first())) << first.toStdString();

    script.messages.clear();
    script.answerFolder(dir.path());
    form->B_Avisos->click();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].icon, ui::MsgIcon::Warning);
    EXPECT_TRUE(script.messages[0].text.contains(QStringLiteral("já existem"))) << script.messages[0].text.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::AllDirs | QDir::NoDotAndDotDot).size(), got.size());
    EXPECT_EQ(trace_fixture::pdfText(QDir(dir.path()).filePath(want.first())), first);
}

TEST_F(TraceWindowTest, ARefusedFilterShowsItsMessageOnItsControl)
{
    const QDate d(2026, 3, 10);
    struct Case {
        const char *name;
        const char *focus;
        std::function<void(TF_RastreioLote &)> setUp;
    };
    const Case cases[] = {
        {"nothing to search", "edLotes", [](TF_RastreioLote &) {}},
        {"letters in the lot", "edLotes", [](TF_RastreioLote &f) { f.edLotes->setText(QStringLiteral("12a, 15")); }},
        {"reversed slaughter days", "dtAbateIni",
         [d](TF_RastreioLote &f) { f.cbAbate->click(); f.dtAbateIni->setDate(d); f.dtAbateFim->setDate(d.addDays(-1)); }},
        {"reversed production days", "dtProducaoIni",
         [d](TF_RastreioLote &f) {
             f.cbProducao->click();
             f.dtProducaoIni->setDate(d);
             f.dtProducaoFim->setDate(d.addDays(-1));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        form = std::make_unique<TF_RastreioLote>();
        form->show();
        QApplication::setActiveWindow(form.get());
        c.setUp(*form);
        form->edCaixa->setFocus();
        script.messages.clear();
        form->B_Visualiza->click();
        ASSERT_EQ(script.messages.size(), 1u);
        // The command line's message for the same values: the lot text's, or the filter's check.
        const std::optional<CheckFailure> check = checkFilter(form->job().filter());
        const QString expected = parseLotes(form->edLotes->text()) ? (check ? check->message : QString())
                                                                   : loteInvalido(form->edLotes->text());
        EXPECT_EQ(script.messages[0].text, expected);
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(focused().toStdString(), c.focus);
        EXPECT_FALSE(form->job().hasRows());
        EXPECT_FALSE(form->BotaoClicado);
    }
}

TEST_F(TraceWindowTest, AnEmptyTraceSaysWhatWasSearchedAndKeepsTheFocus)
{
    struct Case {
        const char *name;
        std::function<void(TF_RastreioLote &)> setUp;
        const char *field;
    };
    const Case cases[] = {
        {"unknown lot", [](TF_RastreioLote &f) { f.edLotes->setText(QStringLiteral("987654321")); }, "edLotes"},
        {"quotes and SQL in the origin",
         [](TF_RastreioLote &f) { f.edOrigem->setText(QStringLiteral("x' OR '1'='1'; DROP TABLE korva_ven.pedido; --")); },
         "edOrigem"},
        {"an unknown box", [](TF_RastreioLote &f) { f.edCaixa->setText(QStringLiteral("'\"%_")); }, "edCaixa"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (QLineEdit *e : {form->edLotes, form->edOrigem, form->edCaixa})
            e->clear();
        c.setUp(*form);
        form->findChild<QWidget *>(QString::fromLatin1(c.field))->setFocus();
        script.messages.clear();
        form->B_Visualiza->click();
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].text, form->job().result().message);
        EXPECT_TRUE(script.messages[0].text.startsWith(kNenhumaCaixa.section(u'%', 0, 0)))
            << script.messages[0].text.toStdString();
        // What was typed, as it was typed: the message says what was searched.
        const QString typed = form->findChild<QLineEdit *>(QString::fromLatin1(c.field))->text();
        EXPECT_TRUE(script.messages[0].text.contains(typed)) << script.messages[0].text.toStdString();
        EXPECT_EQ(focused().toStdString(), c.field);
    }
    // The tables are all there: a real lot still traces.
    for (QLineEdit *e : {form->edOrigem, form->edCaixa})
        e->clear();
    typeInto(form->edLotes, QString::number(shippedLots().constFirst()));
    withPreview(form->B_Visualiza, [](output::TF_Preview &p) { EXPECT_GT(p.pageSource()->pageCount(), 0); });
}

TEST_F(TraceWindowTest, FocusComesBackToTheFieldAfterThePreview)
{
    for (QWidget *field : QList<QWidget *>{form->edLotes, form->edOrigem}) {
        SCOPED_TRACE(field->objectName().toStdString());
        form->edLotes->setText(QString::number(shippedLots().constFirst()));
        field->setFocus();
        withPreview(form->B_Visualiza, [](output::TF_Preview &) {});
        EXPECT_EQ(focused(), field->objectName());
    }
}

TEST_F(TraceWindowTest, TheLotLookupAddsTheChosenLot)
{
    form->edLotes->setText(QStringLiteral("5"));
    form->edLotes->setFocus();
    db::Value chosen;
    EXPECT_TRUE(whileModal([&] { QTest::keyClick(form->edLotes, Qt::Key_F3); },
                           [&](QWidget *w) {
                               auto *dlg = qobject_cast<lookup::WordSearchLookup *>(w);
                               ASSERT_NE(dlg, nullptr);
                               ASSERT_GE(dlg->DBGrid1->model()->rowCount(), 2);
                               dlg->DBGrid1->setCurrentIndex(dlg->DBGrid1->model()->index(1, 0));
                               chosen = dlg->DBGrid1->queryModel()->value(1, 0);
                               dlg->OK1->trigger();
                           }))
        << "no modal window opened";
    ASSERT_FALSE(chosen.isNull());
    EXPECT_EQ(form->edLotes->text(), QStringLiteral("5, %1").arg(chosen.toInt()));
    EXPECT_EQ(focused(), QStringLiteral("edLotes"));
    // A lot of company 1.
    auto q = trace_fixture::query(
        QStringLiteral("select count(*) from korva_pec.lote_abate where codigo_empresa = 1 and numero_lote = :P1"),
        {chosen.toDouble()});
    q->open();
    EXPECT_GT(q->field(0).asInteger(), 0);
}

TEST_F(TraceWindowTest, TheProductionOrderLookupFillsNumberAndDescription)
{
    form->edOrdemProducao->setFocus();
    db::Value chosen;
    EXPECT_TRUE(whileModal([&] { form->B_OrdemProducao->click(); },
                           [&](QWidget *w) {
                               auto *dlg = qobject_cast<lookup::WordSearchLookup *>(w);
                               ASSERT_NE(dlg, nullptr);
                               ASSERT_GE(dlg->DBGrid1->model()->rowCount(), 1);
                               dlg->DBGrid1->setCurrentIndex(dlg->DBGrid1->model()->index(0, 0));
                               chosen = dlg->DBGrid1->queryModel()->value(0, 0);
                               dlg->OK1->trigger();
                           }))
        << "no modal window opened";
    ASSERT_FALSE(chosen.isNull());
    EXPECT_EQ(form->edOrdemProducao->Value(), chosen.toDouble());
    auto q = trace_fixture::query(
        QStringLiteral("select descricao from korva_pcp.tabela_pcp where id_tabela_pcp = :P1"), {chosen.toDouble()});
    q->open();
    EXPECT_EQ(form->lblOrdemProducao->text(), q->field(0).asString());
    EXPECT_FALSE(form->lblOrdemProducao->text().isEmpty());
    EXPECT_EQ(focused(), QStringLiteral("edOrdemProducao"));
    // Letters never reach the number.
    form->edOrdemProducao->selectAll();
    QTest::keyClicks(form->edOrdemProducao, QStringLiteral("4x'2"));
    EXPECT_EQ(form->edOrdemProducao->text(), QStringLiteral("42"));
}

TEST_F(TraceWindowTest, OpensOnTheSessionsCompanyAndTabsInScreenOrder)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Rastreio de Lote"));
    ASSERT_GT(form->cbEmpresa->count(), 0);
    EXPECT_EQ(form->empresa(), 1);
    for (QDateEdit *d : {form->dtAbateIni, form->dtAbateFim, form->dtProducaoIni, form->dtProducaoFim}) {
        EXPECT_EQ(d->date(), QDate::currentDate());
        EXPECT_FALSE(d->isEnabled());
    }
    form->cbAbate->click();
    EXPECT_TRUE(form->dtAbateIni->isEnabled());
    form->cbProducao->click();

    const QStringList order{"edLotes",       "cbAbate",           "dtAbateIni",      "dtAbateFim",
                            "edOrigem",      "cbProducao",        "dtProducaoIni",   "dtProducaoFim",
                            "edRastreabilidade", "edOrdemProducao", "edCaixa"};
    // Enter walks the tab chain (Tab inside a date moves between its day, month and year).
    form->cbEmpresa->setFocus();
    QStringList walked;
    for (qsizetype i = 0; i < order.size(); ++i) {
        QTest::keyClick(form->focusWidget(), Qt::Key_Return);
        walked << focused();
    }
    EXPECT_EQ(walked.join(u' ').toStdString(), order.join(u' ').toStdString());
    // Tab from the fields that are not dates goes the same way.
    form->edOrigem->setFocus();
    QTest::keyClick(form->edOrigem, Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("cbProducao"));
    form->edRastreabilidade->setFocus();
    QTest::keyClick(form->edRastreabilidade, Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("edOrdemProducao"));
    // Every filter of the trace has its control under the name the filter rows give it.
    for (const TraceFilterRow &row : traceFilterRows())
        EXPECT_NE(form->findChild<QWidget *>(QString::fromLatin1(row.controlName)), nullptr) << row.controlName;
}

TEST_F(TraceWindowTest, TheScreenshotsShowTheFormAndItsPreview)
{
    QTemporaryDir dir;
    const QStringList written = saveTraceScreenshots(dir.path());
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written[0].endsWith(QStringLiteral("rastreio.png")));
    EXPECT_TRUE(written[1].endsWith(QStringLiteral("rastreio-preview.png")));
    for (const QString &path : written) {
        const QImage image(path);
        EXPECT_FALSE(image.isNull()) << path.toStdString();
        EXPECT_GT(image.width(), 400);
    }
}
