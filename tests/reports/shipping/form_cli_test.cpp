// The form and expedicao-report run the same job: the same filters give the same PDF text, in both
// layouts and in region and team mode.
#include "form_fixture.h"

#include "forms/numedit.h"
#include "output/exporter.h"
#include "reports/shipping/form/tf_rexpedicao.h"

#include <QCheckBox>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

using namespace shipping;
using shipping_fixture::ShippingWindowTest;

namespace {

qint64 busiest(const QString &column, int company)
{
    db::Query q(QStringLiteral("Data_Base"));
    // Among the orders the user may see in either mode (a granted team or region).
    q.setSql({QStringLiteral("select %1 from korva_ven.pedido where codigo_empresa = %2 and sequencial_romaneio is not "
                             "null and (id_equipe_venda in (select id_equipe_venda from korva_ven.equipe_venda_usuario "
                             "where username = user) or %2 = 1) group by %1 order by count(*) desc, %1")
                  .arg(column)
                  .arg(company)});
    q.open();
    return q.eof() ? 0 : q.field(0).asInteger();
}

QString pdfText(const QString &path)
{
    QProcess t;
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    t.waitForFinished(60000);
    QString text = QString::fromUtf8(t.readAllStandardOutput());
    // The moment of printing in the page footer is the only thing allowed to differ.
    static const QRegularExpression printedAt(QStringLiteral("(QUORVELA Software.*)\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}"));
    text.replace(printedAt, QStringLiteral("\\1<printed>"));
    return text;
}

} // namespace

TEST_F(ShippingWindowTest, FormAndCommandLineGiveTheSamePdfText)
{
    struct Case {
        const char *name;
        int company;
        bool synthetic;
        bool byOrder;      // synthetic break by order
        bool orderRow;     // filter by the busiest order instead of the manifest
    };
    const Case cases[] = {
        {"analytic, region mode", 1, false, false, false},
        {"synthetic by order, region mode", 1, true, true, false},
        {"analytic, team mode", 2, false, false, false},
        {"synthetic for one order, team mode", 2, true, false, true},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setEmpresa(c.company);
        const qint64 manifest = busiest(QStringLiteral("sequencial_romaneio"), c.company);
        const qint64 order = busiest(QStringLiteral("sequencial_pedido"), c.company);
        ASSERT_GT(manifest, 0);

        // The form, driven as a person would: ticks, codes, layout, Visualiza; the preview closed.
        TF_RExpedicaoV2 form;
        form.show();
        if (c.orderRow) {
            form.cbRomaneio->click();
            form.cbPedido->click();
            form.nEdit2->setValue(double(order));
            form.nEdit2Exit(form.nEdit2);
        } else {
            form.nEdit1->setValue(double(manifest));
            form.nEdit1Exit(form.nEdit1);
        }
        if (c.synthetic) {
            form.rgTipoImpressaoNovo->item(1)->click();
            if (c.byOrder)
                form.rdgQuebra->item(1)->click();
        }
        QTimer::singleShot(0, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        form.B_Visualiza->click();
        ASSERT_TRUE(form.job().ready());
        const QString formPdf = dir.filePath(QStringLiteral("form.pdf"));
        output::ExportTarget target;
        target.path = formPdf;
        form.job().exportTo(output::ExportFormat::Pdf, target);

        // The command line with the same filters.
        QStringList args{QStringLiteral("--db"), shipping_fixture::demoDatabase(), QStringLiteral("--user"),
                         QStringLiteral("DEMO"), QStringLiteral("--empresa"), QString::number(c.company)};
        if (c.orderRow)
            args << QStringLiteral("--pedido") << QString::number(order);
        else
            args << QStringLiteral("--romaneio") << QString::number(manifest);
        if (c.synthetic)
            args << QStringLiteral("--sintetico") << QStringLiteral("--quebra")
                 << (c.byOrder ? QStringLiteral("pedido") : QStringLiteral("linha"));
        const QString cliPdf = dir.filePath(QStringLiteral("cli.pdf"));
        args << QStringLiteral("--pdf") << cliPdf;
        QProcess cli;
        cli.start(QStringLiteral(KORVA_BINARY_DIR "/bin/expedicao-report"), args);
        ASSERT_TRUE(cli.waitForFinished(120000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

        const QString formText = pdfText(formPdf);
        ASSERT_TRUE(formText.contains(c.synthetic ? kNomeSintetico : kNomeAnalitico));
        EXPECT_EQ(formText, pdfText(cliPdf));
    }
}
