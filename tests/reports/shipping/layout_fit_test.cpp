// Every text of both shipping layouts prints whole and apart from its neighbours on the demo data:
// the pages the engine lays out say where each element's text stands; the PDF written from the
// same run, read back with pdftotext -bbox, must hold each of its words on its own, inside that
// place. A text cut at its box, or run into the next one ("Data Faturamento:24/11/2026"), fails.
#include "db/database.h"
#include "db/format.h"
#include "db/query.h"
#include "hostdb/core/hostdb.h"
#include "report/engine.h"
#include "reports/shipping/job.h"

#include <QDate>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <cmath>

using namespace shipping;

namespace {

struct Word {
    double xMin, yMin, xMax, yMax;
    QString text;
};
using PdfPage = std::vector<Word>;

// The words of each page of a PDF, in points from the page's top-left corner.
std::vector<PdfPage> pdfWords(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    p.waitForFinished(120000);
    QXmlStreamReader xml(p.readAllStandardOutput());
    std::vector<PdfPage> pages;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("page")) {
            pages.emplace_back();
        } else if (xml.name() == QLatin1String("word") && !pages.empty()) {
            const QXmlStreamAttributes a = xml.attributes();
            Word w{a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble(),
                   a.value(QLatin1String("xMax")).toDouble(), a.value(QLatin1String("yMax")).toDouble(), {}};
            w.text = xml.readElementText();
            pages.back().push_back(w);
        }
    }
    return pages;
}

// What is wrong with one printed text: empty when it stands whole and apart.
QString fault(const report::Item &it, const PdfPage &words)
{
    constexpr double kEps = 0.05;
    const double right = it.x + it.w;
    if (it.clipped && (it.x < it.clipX - kEps || right > it.clipX + it.clipW + kEps))
        return QStringLiteral("cut at its box (%1 pt of %2)").arg(it.clipW, 0, 'f', 1).arg(it.w, 0, 'f', 1);
    // Each word of the text must be a word of the PDF on that line, inside the text's extent.
    const double top = it.y - it.h, bottom = it.y + it.h * 0.3;
    for (const QString &expected : it.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool found = false;
        QString there;
        for (const Word &w : words) {
            const double mid = (w.yMin + w.yMax) / 2;
            if (mid < top || mid > bottom || w.xMax < it.x - 1 || w.xMin > right + 1)
                continue;
            if (w.text == expected && w.xMin >= it.x - 1 && w.xMax <= right + 1) {
                found = true;
                break;
            }
            if (w.text.contains(expected))
                there = w.text;
        }
        if (!found)
            return there.isEmpty() ? QStringLiteral("\"%1\" not found").arg(expected)
                                   : QStringLiteral("\"%1\" runs into its neighbour: \"%2\"").arg(expected, there);
    }
    return {};
}

class ShippingLayoutFit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "shipping_layout_fit_test";
        static char *argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
        gDir = new QTemporaryDir;
        hostdb::install();
        hostdb::DemoOptions o;
        o.boxes = 1500;
        o.seed = 11;
        hostdb::createDatabase(gDir->filePath(QStringLiteral("demo.db")), o);
        gDb = new db::Database(QStringLiteral("Data_Base"));
        gDb->setDriverName(QStringLiteral("SQLITE"));
        gDb->setParams({QStringLiteral("SERVER NAME=") + gDir->filePath(QStringLiteral("demo.db")),
                        QStringLiteral("USER NAME=DEMO")});
        gDb->open();
    }
    static void TearDownTestSuite()
    {
        delete gDb;
        delete gDir;
    }

    static qint64 first(const QString &sql)
    {
        db::Query q(QStringLiteral("Data_Base"));
        q.setSql(sql);
        q.open();
        return q.eof() ? 0 : qint64(q.field(0).asFloat());
    }

    static FilterState stateFor(qint64 company)
    {
        ShippingJob job;
        EXPECT_TRUE(job.selectCompany(company));
        FilterState s = job.state();
        s.romaneio.ticked = false;
        return s;
    }

    // Runs the state, writes its PDF and checks every text of every page; the element names
    // that printed are added to `printed`.
    static void check(const char *what, FilterState s, QSet<QString> &printed)
    {
        SCOPED_TRACE(what);
        ShippingJob job;
        job.state() = s;
        job.describeTicked();
        ASSERT_EQ(job.execute().outcome, ShippingJob::Outcome::Ready);
        const QString pdf = gDir->filePath(QStringLiteral("fit.pdf"));
        output::ExportTarget target;
        target.path = pdf;
        ASSERT_TRUE(job.exportTo(output::ExportFormat::Pdf, target).written);
        const std::vector<PdfPage> words = pdfWords(pdf);

        report::Generator g(job.report());
        g.begin();
        size_t n = 0;
        QStringList faults;
        for (; !g.done(); ++n) {
            const report::Page page = g.nextPage();
            ASSERT_LT(n, words.size());
            std::vector<const report::Item *> texts;
            for (const report::Item &it : page.items) {
                if (it.kind != report::Item::Kind::Text || it.text.trimmed().isEmpty())
                    continue;
                printed.insert(it.element);
                texts.push_back(&it);
                if (it.element.startsWith(QLatin1String("ppSystemVariable")))
                    continue;   // the print time: the PDF was written at another minute
                // The product column is as wide as the layout draws it: a description longer than
                // it is cut there, whatever the face.
                if (it.element == QLatin1String("ppdbtDescricao"))
                    continue;
                const QString f = fault(it, words[n]);
                if (!f.isEmpty())
                    faults << QStringLiteral("page %1 %2 \"%3\": %4").arg(n + 1).arg(it.element, it.text, f);
            }
            // Texts on one line stand apart by about half a millimetre at least.
            constexpr double kGap = 0.45 * report::kPtPerMm;
            for (const report::Item *a : texts)
                for (const report::Item *b : texts) {
                    if (a == b || a->element == b->element || std::abs(a->y - b->y) > 1 || a->x > b->x)
                        continue;
                    const double gap = b->x - (a->x + a->w);
                    if (gap > -a->w && gap < kGap)
                        faults << QStringLiteral("page %1 %2 \"%3\" touches %4 \"%5\" (%6 mm apart)")
                                      .arg(n + 1)
                                      .arg(a->element, a->text, b->element, b->text)
                                      .arg(gap / report::kPtPerMm, 0, 'f', 2);
                }
        }
        EXPECT_EQ(n, words.size());
        faults.removeDuplicates();
        EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 40).join(QLatin1Char('\n')).toStdString();
    }

    db::FormatSettings::Scope locale{db::FormatSettings::comma()};
    static inline QTemporaryDir *gDir = nullptr;
    static inline db::Database *gDb = nullptr;
};

} // namespace

TEST_F(ShippingLayoutFit, EveryTextOfBothLayoutsPrintsWholeAndApart)
{
    const qint64 manifest = first(QStringLiteral(
        "select sequencial_romaneio from korva_ven.pedido where codigo_empresa = 1 and sequencial_romaneio is not null "
        "group by sequencial_romaneio order by count(*) desc, sequencial_romaneio"));
    const qint64 order = first(QStringLiteral(
        "select ped.sequencial_pedido from korva_ven.pedido ped, korva_ven.item_pedido itp, korva_ven.item_pedido_lote ipl, "
        "korva_pcp.lote_entrada le where ped.sequencial_pedido = itp.sequencial_pedido "
        "and itp.sequencial_item_pedido = ipl.sequencial_item_pedido and ipl.id_item_pedido_lote = le.id_item_pedido_lote "
        "and ped.codigo_empresa = 1 and ped.observacao is not null and ped.data_faturamento is not null "
        "order by ped.sequencial_pedido"));
    ASSERT_GT(manifest, 0);
    ASSERT_GT(order, 0);
    const double from = db::toDays(QDate(2000, 1, 1)), to = db::toDays(QDate(2099, 12, 31));
    // Every date row ticked over the whole demo: the echo prints each range.
    const auto allDates = [&](FilterState &s) {
        for (DateRow *r : {&s.producao, &s.etiqueta, &s.movimento, &s.faturamento})
            *r = {true, from, to};
    };
    QSet<QString> printed;

    FilterState a = stateFor(1);
    a.romaneio = {true, manifest, {}};
    a.imprimirObservacao = true;
    a.codRastreabilidade = true;
    allDates(a);
    check("analytic, one manifest, traceability, notes, every date", a, printed);

    FilterState v = stateFor(1);
    v.pedido = {true, order, {}};
    v.imprimirObservacao = true;
    check("analytic, one order, expiry column", v, printed);

    FilterState t = stateFor(2);
    t.linhas = {true, QStringLiteral("1,2,3")};
    check("analytic, team mode, product lines", t, printed);

    for (const Quebra q : {Quebra::Linha, Quebra::Pedido}) {
        FilterState s = stateFor(1);
        s.layout = Layout::Sintetico;
        layoutChanged(s);
        s.quebra = q;
        s.romaneio = {true, manifest, {}};
        s.imprimirObservacao = true;
        s.codRastreabilidade = q == Quebra::Linha;
        allDates(s);
        check(q == Quebra::Linha ? "synthetic by line, one manifest, notes" : "synthetic by order, one manifest",
              s, printed);
    }

    FilterState o = stateFor(1);
    o.layout = Layout::Sintetico;
    layoutChanged(o);
    o.pedido = {true, order, {}};
    o.imprimirObservacao = true;
    check("synthetic, one order: the order detail", o, printed);

    // The runs printed the texts of every part of both layouts.
    for (const char *name : {"ppDBText3", "ppDBText7", "ppLabel11", "ppLabel105", "ppLabel16", "ppDBText19",
                             "ppDBMemo1", "ppLabel116", "ppLabel143", "txtPedidoQuebra", "ppDbNotaFiscal",
                             "ppDBText32", "ppDBText38", "ppMemoObservacaoResumo", "ppDBText47", "ppDBText49",
                             "ppLabel60", "ppLabel48", "ppLabel124", "ppDBCalc17", "ppDBCalc20", "ppNomeUsuario1"})
        EXPECT_TRUE(printed.contains(QString::fromLatin1(name))) << name;
}
