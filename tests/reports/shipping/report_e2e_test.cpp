// The shipping report end to end: a small demo host database, the real data layer and bridge,
// the report engine writing PDFs that are read back with pdftotext.
#include "db/database.h"
#include "db/format.h"
#include "db/query.h"
#include "hostdb/core/hostdb.h"
#include "reports/shipping/job.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <map>

using namespace shipping;

namespace {

// Each test fills a FilterState, hands it to a ShippingJob, runs it, exports the result to a file
// and compares what is read back with sums taken straight from the database. These two pointers
// hold what the tests share: a temporary folder with the demo database and the files written, and
// the open connection, which queries reach by the name "Data_Base". Since all tests use one
// database, a test that changes data has to put it back.
QTemporaryDir *gDir = nullptr;
db::Database *gDb = nullptr;

class ShippingReportE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QGuiApplication keeps references to argc and argv for its whole life, so they are static
        // and outlast this function.
        static int argc = 1;
        static char name[] = "shipping_report_test";
        static char *argv[] = {name, nullptr};
        // Qt allows one application object per process, so an existing one is reused.
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);   // fonts for the report engine
        gDir = new QTemporaryDir;
        hostdb::install();
        hostdb::DemoOptions o;
        // Expected values are computed from the database rather than written into the tests, so
        // these options may change as long as the data still has a manifest of company 1 with
        // several orders and several product lines, and rows for company 2.
        o.boxes = 3000;
        o.seed = 7;
        hostdb::createDatabase(gDir->filePath(QStringLiteral("demo.db")), o);
        gDb = new db::Database(QStringLiteral("Data_Base"));
        gDb->setDriverName(QStringLiteral("SQLITE"));
        gDb->setParams({QStringLiteral("SERVER NAME=") + gDir->filePath(QStringLiteral("demo.db")),
                        QStringLiteral("USER NAME=DEMO")});
        gDb->open();
    }
    // The connection goes first, so the database file is no longer in use when QTemporaryDir's
    // destructor removes the folder.
    static void TearDownTestSuite()
    {
        delete gDb;
        delete gDir;
    }

    // As a member it lasts for the whole of each test. footers() and the CSV sum parse weights
    // with a decimal point, so the reports must be written under this format.
    db::FormatSettings::Scope locale{db::FormatSettings::point()};

    // The state the form would hold for a company, with its mode, flag and descriptions.
    static FilterState stateFor(qint64 company)
    {
        ShippingJob job;
        EXPECT_TRUE(job.selectCompany(company));
        FilterState s = job.state();
        // Leaves the manifest filter off whatever selectCompany put there; a test that wants it
        // sets it again with its own number.
        s.romaneio.ticked = false;
        return s;
    }

    // Fills in the descriptions of the ticked filters without running a report: the state is
    // copied into a job of its own and copied back.
    static void describe(FilterState &s)
    {
        ShippingJob job;
        job.state() = s;
        job.describeTicked();
        s = job.state();
    }

    // The text stays empty unless the outcome is Ready, while the plan is filled in for every
    // outcome.
    struct Printed {
        ShippingJob::Outcome outcome = ShippingJob::Outcome::Refused;
        QString text;   // pdftotext -layout
        RunPlan plan;
    };

    // A run as the form's "Imprime" does it, to a PDF file; the job keeps its queries open after.
    static Printed print(FilterState &s, ShippingJob &job)
    {
        Printed p;
        job.state() = s;
        job.describeTicked();
        const ShippingJob::Result &r = job.execute();
        // The caller's state is updated too, so it carries the descriptions and a second print()
        // with it starts from there.
        s = job.state();
        p.outcome = r.outcome;
        p.plan = r.plan;
        if (r.outcome != ShippingJob::Outcome::Ready)
            return p;
        // Each call writes over the same file, which works because its text is read before the
        // function returns.
        const QString pdf = gDir->filePath(QStringLiteral("r.pdf"));
        output::ExportTarget target;
        target.path = pdf;
        job.exportTo(output::ExportFormat::Pdf, target);
        p.text = pdfText(pdf);
        return p;
    }

    static QString pdfText(const QString &pdf)
    {
        QProcess t;
        // With -layout the words of one printed line stay on one text line, which footers() needs
        // to pair a caption with its weight. The final "-" sends the text to standard output. If
        // the tool can't run, the text is empty and the captions looked for are missing.
        t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        t.waitForFinished(60000);
        return QString::fromUtf8(t.readAllStandardOutput());
    }

    // Writes the job's result through one exporter to a file of the fixture's folder.
    static QString exportTo(ShippingJob &job, output::ExportFormat format, const QString &name)
    {
        output::ExportTarget target;
        target.path = gDir->filePath(name);
        EXPECT_TRUE(job.exportTo(format, target).written);
        return target.path;
    }

    // Reads the first field of each row as a number; further selected fields are ignored.
    // Parameters are bound as floating point, which holds whole numbers exactly up to 2^53, so
    // callers can pass order and manifest numbers as double.
    static QVariantList column(const QString &sql, const std::map<QString, double> &params = {})
    {
        db::Query q(QStringLiteral("Data_Base"));
        q.setSql(sql);
        for (const auto &[n, v] : params)
            q.paramByName(n).setAsFloat(v);
        q.open();
        QVariantList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asFloat();
        return out;
    }

    // The weight printed after each caption, in the order the footers stand.
    static std::vector<double> footers(const QString &text, const QString &caption)
    {
        std::vector<double> out;
        // Wants exactly three decimals and allows thousands commas: "1,234.500" becomes 1234.5. A
        // date between caption and weight, such as 01/02/2024, is passed over because no point
        // with three digits follows it.
        static const QRegularExpression num(QStringLiteral("(-?[\\d,]+\\.\\d{3})"));
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            // The search is case-sensitive, so "TOTAL" doesn't pick up the lines with "Total da
            // Linha:" or "Total do Pedido:". Lines that have the caption but no weight after it
            // add nothing.
            const int at = line.indexOf(caption);
            if (at < 0)
                continue;
            const QRegularExpressionMatch m = num.match(line, at + caption.size());
            if (m.hasMatch())
                out.push_back(m.captured(1).remove(QLatin1Char(',')).toDouble());
        }
        return out;
    }

    // A manifest of company 1 with several orders.
    static qint64 busyManifest()
    {
        // Equal counts are settled by the lower manifest number, so each test gets the same
        // manifest. Without a row the result is 0.
        const QVariantList l = column(QStringLiteral(
            "select sequencial_romaneio from korva_ven.pedido where codigo_empresa = 1 and sequencial_romaneio is not null "
            "group by sequencial_romaneio order by count(*) desc, sequencial_romaneio"));
        return l.isEmpty() ? 0 : qint64(l.first().toDouble());
    }
};

// Sums of PESO over consecutive rows with equal keys, in row order.
std::vector<double> runs(db::Query &q, const QStringList &keys)
{
    // Breaks where a key changes, as a report's group footers do, and not like "group by": rows
    // with keys A, A, B, A and weights 1, 2, 3, 4 give 3, 3, 4. The result therefore depends on
    // the query's own row order.
    std::vector<double> out;
    QStringList last;
    double sum = 0;
    bool any = false;
    // The export has already read this query, so it is closed and opened again to start at the
    // first row. It is left at its end.
    for (q.close(), q.open(); !q.eof(); q.next()) {
        QStringList k;
        for (const QString &f : keys)
            k << q.fieldByName(f).asString();
        // Without the flag the first row would differ from the empty key list and add a total of 0
        // in front.
        if (any && k != last) {
            out.push_back(sum);
            sum = 0;
        }
        sum += q.fieldByName(QStringLiteral("PESO")).asFloat();
        last = k;
        any = true;
    }
    // The last group has no following row to close it, so it is added here; a query without rows
    // gives an empty list.
    if (any)
        out.push_back(sum);
    return out;
}

// The slaughter-lot summary ends with the smallest and largest expiry date: the window values of
// the summary query, as its last row holds them.
void expectExpiryRange(const QString &text, db::Query &q)
{
    QString lowest, highest;
    for (q.close(), q.open(); !q.eof(); q.next()) {
        lowest = q.fieldByName(QStringLiteral("menor_data_validade")).asString();
        highest = q.fieldByName(QStringLiteral("maior_data_validade")).asString();
    }
    ASSERT_FALSE(lowest.isEmpty()) << "the fixture's lots should have expiry dates";
    ASSERT_FALSE(highest.isEmpty());
    // Compared as dates because the day comes first in the text: "02/01/2025" sorts before
    // "31/12/2024" as a string although it is the later day.
    EXPECT_LE(db::Value::text(lowest).toDateTime(), db::Value::text(highest).toDateTime());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Fecha vencimiento desde:\\.\\s+%1\\s+hasta:\\s+%2")
                                                     .arg(QRegularExpression::escape(lowest), QRegularExpression::escape(highest)))))
        << lowest.toStdString() << " - " << highest.toStdString() << "\n" << text.right(400).toStdString();
}

// The records of a CSV text: ';' between fields, '"' around those that need it (doubled inside).
std::vector<QStringList> csvRecords(const QString &text)
{
    // Reads one character at a time, with the quoted flag deciding whether ';' and line ends
    // separate or belong to the field. The line a;"b;""c" gives two fields, a and b;"c.
    std::vector<QStringList> out;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The extra ++i steps over the second quote of a pair; otherwise it would be taken for
            // the closing one.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u';') {
            record << field;
            field.clear();
        } else if (c == u'\n') {
            // A line may end with CR LF or LF alone; the CR has already been added to the field
            // and is taken off here.
            if (field.endsWith(u'\r'))
                field.chop(1);
            record << field;
            field.clear();
            out.push_back(record);
            record.clear();
        } else {
            field += c;
        }
    }
    // Keeps a last record that has no line end. After a closing line end both are empty, so no
    // blank record is added.
    if (!field.isEmpty() || !record.isEmpty()) {
        record << field;
        out.push_back(record);
    }
    return out;
}

// Compares by position, so order matters as well as values. The size check returns from this
// helper before the loop could index past the shorter list; the calling test goes on. Weights are
// printed with three decimals, so rounding alone can put them 0.0005 off, which the tolerance of
// 0.0015 covers.
void expectSums(const std::vector<double> &printed, const std::vector<double> &expected, const char *what)
{
    ASSERT_EQ(printed.size(), expected.size()) << what;
    for (size_t i = 0; i < printed.size(); ++i)
        EXPECT_NEAR(printed[i], expected[i], 0.0015) << what << " #" << i;
}

} // namespace

// Checks order totals and the grand total against the base tables, which don't depend on the
// report's SQL, and the finer line and label-date totals against the rows of the job's own query.
// A second run then switches on traceability and notes.
TEST_F(ShippingReportE2E, AnalyticManifestTotalsMatchIndependentSums)
{
    const qint64 manifest = busyManifest();
    ASSERT_GT(manifest, 0);
    FilterState s = stateFor(1);
    s.romaneio = {true, manifest, {}};
    ShippingJob job;
    const Printed p = print(s, job);
    ASSERT_EQ(p.outcome, ShippingJob::Outcome::Ready);

    // Order totals and the grand total against the base tables.
    const QVariantList perOrder = column(QStringLiteral(
        "select sum(ipl.peso) from korva_ven.pedido ped, korva_ven.item_pedido itp, korva_ven.item_pedido_lote ipl, "
        "korva_pcp.lote_entrada le where ped.sequencial_pedido = itp.sequencial_pedido "
        "and itp.sequencial_item_pedido = ipl.sequencial_item_pedido and ipl.id_item_pedido_lote = le.id_item_pedido_lote "
        "and ped.sequencial_romaneio = :r and ped.codigo_empresa = 1 "
        "group by ped.sequencial_pedido order by ped.sequencial_pedido"), {{QStringLiteral("r"), double(manifest)}});
    ASSERT_GE(perOrder.size(), 2) << "the fixture's manifest should hold several orders";
    std::vector<double> expectedOrders;
    double grand = 0;
    for (const QVariant &v : perOrder) {
        expectedOrders.push_back(v.toDouble());
        grand += v.toDouble();
    }
    expectSums(footers(p.text, QStringLiteral("Total do Pedido:")), expectedOrders, "orders");
    // The one-element list also demands that exactly one "TOTAL" line carries a weight.
    expectSums(footers(p.text, QStringLiteral("TOTAL")), {grand}, "grand total");

    // Line and label-date footers against the query's own rows, summed here.
    expectSums(footers(p.text, QStringLiteral("Total da Linha:")),
               runs(job.mainQuery(), {"NUMERO_PEDIDO", "DESCRICAO_LINHA"}), "lines");
    // The product is among the keys, so the same label date under another product, line or order
    // starts a new total.
    expectSums(footers(p.text, QStringLiteral("Total da Data Produção")),
               runs(job.mainQuery(), {"NUMERO_PEDIDO", "DESCRICAO_LINHA", "COD_PRODUTO", "PRODUCAO"}), "label dates");

    // Header echo and the third column's heading.
    EXPECT_TRUE(p.text.contains(QStringLiteral("Conferência de Expedição - Analítico")));
    // The dash after the number introduces the description, so this also shows that the text from
    // describeTicked() reached the header.
    EXPECT_TRUE(p.text.contains(QStringLiteral("Romaneio: %1 - ").arg(manifest)));
    EXPECT_TRUE(p.text.contains(QRegularExpression(QStringLiteral("Cliente: <Todas>"))));
    EXPECT_TRUE(p.text.contains(QRegularExpression(QStringLiteral("Unid\\. Fabril: <Todas>"))));
    EXPECT_TRUE(p.text.contains(QStringLiteral("Validade")));
    EXPECT_FALSE(p.text.contains(QStringLiteral("Rastreabilidade - Abate")));
    EXPECT_TRUE(p.text.contains(QStringLiteral("Usuário: DEMO")));
    EXPECT_TRUE(p.text.contains(QStringLiteral("VEN087")));
    // The slaughter-lot summary ends with the smallest and largest expiry date.
    EXPECT_TRUE(p.text.contains(QRegularExpression(
        QStringLiteral("Fecha vencimiento desde:\\.\\s+\\d\\d/\\d\\d/\\d{4}\\s+hasta:\\s+\\d\\d/\\d\\d/\\d{4}"))))
        << p.text.right(400).toStdString();
    expectExpiryRange(p.text, job.summaryQuery());

    EXPECT_FALSE(p.text.contains(QStringLiteral("Observação:")));

    // The same job runs the same manifest again. The two flags change a column heading and add the
    // notes but must leave the weights alone, hence the same grand total below.
    s.codRastreabilidade = true;
    s.imprimirObservacao = true;
    const Printed rast = print(s, job);
    EXPECT_TRUE(rast.text.contains(QStringLiteral("Rastreabilidade - Abate")));
    // Order notes in the order headers: one caption per order that has notes.
    const QVariantList withNotes = column(QStringLiteral(
        "select sequencial_pedido from korva_ven.pedido where sequencial_romaneio = :r and codigo_empresa = 1 "
        "and observacao is not null"), {{QStringLiteral("r"), double(manifest)}});
    EXPECT_EQ(rast.text.count(QStringLiteral("Observação:")), withNotes.size());
    expectSums(footers(rast.text, QStringLiteral("TOTAL")), {grand}, "grand total with traceability");
}

TEST_F(ShippingReportE2E, SyntheticBreakByOrderDetailRegionAndNotes)
{
    const qint64 manifest = busyManifest();
    FilterState s = stateFor(1);
    s.layout = Layout::Sintetico;
    layoutChanged(s);
    // Set after layoutChanged(), so the break chosen here stands whatever that call does to the
    // state.
    s.quebra = Quebra::Pedido;
    s.romaneio = {true, manifest, {}};
    s.imprimirObservacao = true;
    ShippingJob job;
    const Printed p = print(s, job);
    ASSERT_EQ(p.outcome, ShippingJob::Outcome::Ready);
    EXPECT_TRUE(p.text.contains(QStringLiteral("Conferência de Expedição - Sintético")));
    EXPECT_TRUE(p.text.contains(QStringLiteral("Pedido:")));
    EXPECT_TRUE(p.text.contains(QStringLiteral("Nota Fiscal:")));
    EXPECT_TRUE(p.text.contains(QStringLiteral("Total da Linha:")));
    // One break per order: as many break totals as orders of the manifest.
    const QVariantList orders = column(QStringLiteral(
        "select distinct ped.sequencial_pedido from korva_ven.pedido ped, korva_ven.item_pedido itp, "
        "korva_ven.item_pedido_lote ipl, korva_pcp.lote_entrada le where ped.sequencial_pedido = itp.sequencial_pedido "
        "and itp.sequencial_item_pedido = ipl.sequencial_item_pedido and ipl.id_item_pedido_lote = le.id_item_pedido_lote "
        "and ped.sequencial_romaneio = :r and ped.codigo_empresa = 1"), {{QStringLiteral("r"), double(manifest)}});
    // In this layout the break total carries the caption "Total da Linha:" even when the break is
    // by order.
    const std::vector<double> breaks = footers(p.text, QStringLiteral("Total da Linha:"));
    EXPECT_EQ(breaks.size(), size_t(orders.size()));
    expectSums(breaks, runs(job.mainQuery(), {"QUEBRA_REL"}), "breaks");
    // Adds up the printed break totals, so "TOTAL" has to agree with the page itself. The run by
    // product line further down is held to the same sum.
    double sum = 0;
    for (double b : breaks)
        sum += b;
    expectSums(footers(p.text, QStringLiteral("TOTAL")), {sum}, "synthetic total");
    expectExpiryRange(p.text, job.summaryQuery());
    // No order row: no order-detail region; the manifest's notes in the summary.
    EXPECT_FALSE(p.text.contains(QStringLiteral("Motorista:")));
    const QString notes = observacoesRomaneio(manifest);
    QStringList noteLines = notes.split(QStringLiteral("\r\n"));
    ASSERT_EQ(noteLines.takeLast(), QString());   // every line ends with CR LF
    // This count has no condition on observacao: an order without notes still gets its line.
    ASSERT_EQ(noteLines.size(), column(QStringLiteral("select sequencial_pedido from korva_ven.pedido where sequencial_romaneio = :r"),
                                       {{QStringLiteral("r"), double(manifest)}}).size());
    // Starts at 0 and must grow strictly, so a repeated order number fails as well as a wrong
    // sequence.
    qint64 previous = 0;
    static const QRegularExpression noteLine(QStringLiteral("^\\(Pedido: (\\d+)\\) "));
    for (const QString &l : noteLines) {
        const QRegularExpressionMatch m = noteLine.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        EXPECT_GT(m.captured(1).toLongLong(), previous);   // by order number
        previous = m.captured(1).toLongLong();
    }
    EXPECT_EQ(observacoesRomaneio(999999), QString());
    EXPECT_TRUE(p.text.contains(QStringLiteral("Observação:")));
    // Looks only for the first 20 characters, since a longer note may be wrapped over several
    // printed lines.
    EXPECT_TRUE(p.text.contains(notes.section(QStringLiteral("\r\n"), 0, 0).left(20)));

    // One order: the region with customer, agent, driver, plate and container.
    FilterState o = stateFor(1);
    o.layout = Layout::Sintetico;
    // Only the order is ticked here; stateFor() has left the manifest filter off.
    o.pedido = {true, qint64(orders.first().toDouble()), {}};
    // Reuses the job, so from here mainQuery() belongs to the new run; the sums for the manifest
    // had to be taken before this.
    const Printed po = print(o, job);
    ASSERT_EQ(po.outcome, ShippingJob::Outcome::Ready);
    EXPECT_TRUE(po.plan.orderDetail);
    for (const char *caption : {"Cliente:", "Agente:", "Motorista:", "Placa:", "Container:"})
        EXPECT_TRUE(po.text.contains(QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(po.text.contains(QStringLiteral("Linha:")));

    // The same manifest broken by product line: one break total per line run, the grand total unchanged.
    FilterState l = stateFor(1);
    l.layout = Layout::Sintetico;
    l.quebra = Quebra::Linha;
    l.romaneio = {true, manifest, {}};
    const Printed pl = print(l, job);
    ASSERT_EQ(pl.outcome, ShippingJob::Outcome::Ready);
    // The invoice caption belongs to the break by order and must be gone when the break is by
    // product line.
    EXPECT_FALSE(pl.text.contains(QStringLiteral("Nota Fiscal:")));
    const std::vector<double> lineBreaks = footers(pl.text, QStringLiteral("Total da Linha:"));
    expectSums(lineBreaks, runs(job.mainQuery(), {"QUEBRA_REL"}), "line breaks");
    EXPECT_GE(lineBreaks.size(), 2u) << "the fixture's manifest should hold several product lines";
    expectSums(footers(pl.text, QStringLiteral("TOTAL")), {sum}, "synthetic total by line");
}

TEST_F(ShippingReportE2E, TeamModeCompanyAndNoRows)
{
    FilterState s = stateFor(2);
    EXPECT_FALSE(s.regionMode());
    // The range, given as day numbers, covers January 1990, where the demo data has nothing
    // billed. The run must end as Empty and not as Refused, with the summary query left closed.
    s.faturamento = {true, db::toDays(QDate(1990, 1, 1)), db::toDays(QDate(1990, 1, 31))};
    ShippingJob job;
    const Printed none = print(s, job);
    EXPECT_EQ(none.outcome, ShippingJob::Outcome::Empty);
    EXPECT_FALSE(job.summaryQuery().active());

    // Every order of the company in team mode: rows, and "Equipe:" in the echo.
    FilterState all = stateFor(2);
    // The uneven blank after the first comma is there for the echo check below: the header has to
    // repeat the list exactly as typed.
    all.linhas = {true, QStringLiteral("1, 2,3,4,5,6,7,8,9,10")};
    const Printed p = print(all, job);
    ASSERT_EQ(p.outcome, ShippingJob::Outcome::Ready);
    EXPECT_EQ(p.plan.base, BaseText::AnaliticoEquipe);
    EXPECT_TRUE(p.text.contains(QStringLiteral("Equipe:")));
    EXPECT_TRUE(p.text.contains(QStringLiteral("Linha: 1, 2,3,4,5,6,7,8,9,10")));
}

TEST_F(ShippingReportE2E, DescriptionsAndLookupsRunOnTheDatabase)
{
    const qint64 manifest = busyManifest();
    FilterState s = stateFor(1);
    s.romaneio = {true, manifest, {}};
    // Ticked with code 0, which must be described as "<Todas>" and not looked up as a region.
    s.regiao = {true, 0, {}};
    describe(s);
    EXPECT_EQ(s.regiao.description, QStringLiteral("<Todas>"));
    EXPECT_TRUE(s.romaneio.description.contains(QStringLiteral(" - "))) << s.romaneio.description.toStdString();
    FilterState team = stateFor(2);
    ASSERT_FALSE(team.regionMode());
    // The lookup SQL is built from the state, so each field is tried with both companies; the
    // second one is in team mode.
    for (FilterState *st : {&s, &team}) {
        for (CodeField f : {CodeField::Romaneio, CodeField::Pedido, CodeField::Produto, CodeField::Cliente,
                            CodeField::Agente, CodeField::Regiao, CodeField::Op}) {
            db::Query q(QStringLiteral("Data_Base"));
            q.setSql(lookupRequest(*st, f).sql);
            EXPECT_NO_THROW(q.open()) << fieldName(f).toStdString() << " " << st->filtroDigitacaoPedido.toStdString();
            // EXPECT_NO_THROW lets the test go on after a failed open, so eof() is asked only of
            // an active query. Three of the fields must also return rows; for the others it is
            // enough that the SQL runs.
            if (q.active() && (f == CodeField::Romaneio || f == CodeField::Pedido || f == CodeField::Regiao)) {
                EXPECT_FALSE(q.eof()) << fieldName(f).toStdString() << " " << st->filtroDigitacaoPedido.toStdString();
            }
        }
    }
}

TEST_F(ShippingReportE2E, EveryOutputReadsTheRunFromItsFirstRow)
{
    // Spreadsheets before and after the report, the report again after a spreadsheet: whatever read
    // the main query last, each output gets every row of the run.
    FilterState s = stateFor(1);
    s.romaneio = {true, busyManifest(), {}};
    ShippingJob job;
    job.state() = s;
    ASSERT_EQ(job.execute().outcome, ShippingJob::Outcome::Ready);

    // A file that can't be opened reads as empty; for the first CSV the record count below would
    // show it.
    auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The sequence is the test: CSV, PDF, CSV, PDF from one executed job, each starting where the
    // one before left the main query. CSVs are compared byte for byte, PDFs by their extracted
    // text.
    const QByteArray csvFirst = read(exportTo(job, output::ExportFormat::Csv, QStringLiteral("first.csv")));
    const QString pdfFirst = pdfText(exportTo(job, output::ExportFormat::Pdf, QStringLiteral("first.pdf")));
    const QByteArray csvAfterPdf = read(exportTo(job, output::ExportFormat::Csv, QStringLiteral("after.csv")));
    const QString pdfAfterCsv = pdfText(exportTo(job, output::ExportFormat::Pdf, QStringLiteral("again.pdf")));
    EXPECT_EQ(csvFirst, csvAfterPdf);
    EXPECT_EQ(pdfFirst, pdfAfterCsv);

    // The CSV's weights add up to the report's grand total.
    const std::vector<QStringList> records = csvRecords(QString::fromUtf8(csvFirst));
    ASSERT_GT(records.size(), 1u);
    // The column is found by its heading, so its position may change. Record 0 is that heading
    // row, hence the sum starts at 1.
    const qsizetype peso = records.front().indexOf(QStringLiteral("PESO"));
    ASSERT_GE(peso, 0);
    double sum = 0;
    for (size_t i = 1; i < records.size(); ++i)
        sum += records[i].value(peso).toDouble();
    expectSums(footers(pdfFirst, QStringLiteral("TOTAL")), {sum}, "grand total against the CSV");

    // The spreadsheet under the text rules is written from the first row as well.
    const QString xlsx = exportTo(job, output::ExportFormat::XlsxFromText, QStringLiteral("texto.xlsx"));
    EXPECT_GT(QFileInfo(xlsx).size(), 0);
    // One more CSV after the spreadsheet shows that this export, too, leaves the next one its full
    // set of rows.
    EXPECT_EQ(read(exportTo(job, output::ExportFormat::Csv, QStringLiteral("last.csv"))), csvFirst);
}

TEST_F(ShippingReportE2E, ManifestNotesLongerThanAPagePrintWholeAboveTheFooter)
{
    const qint64 manifest = busyManifest();
    // The manifest's first order gets 35,000 characters of notes (put back afterwards).
    db::Query find(QStringLiteral("Data_Base"));
    find.setSql(QStringLiteral("select sequencial_pedido, observacao from korva_ven.pedido where sequencial_romaneio = :r "
                               "order by sequencial_pedido"));
    find.paramByName(QStringLiteral("r")).setAsFloat(double(manifest));
    find.open();
    ASSERT_FALSE(find.eof());
    const double order = find.field(0).asFloat();
    // Kept as a db::Value and not as text, so that it can be written back just as it was read.
    const db::Value oldNotes = find.field(1).value();
    find.close();
    QStringList words;
    QString notes;
    // Numbered words make a lost, repeated or swapped one visible. Nine words with their
    // separators take 104 characters, so 336 rounds give 34,944 and six more words pass 35,000:
    // 3,030 words, from nota00000 to nota03029.
    for (int i = 0; notes.size() < 35000; ++i) {
        words << QStringLiteral("nota%1").arg(i, 5, 10, QLatin1Char('0'));
        notes += words.last() + (i % 9 == 8 ? QStringLiteral(", câmara fria. ") : QStringLiteral(" "));
    }
    auto setNotes = [order](const db::Value &v) {
        db::Query u(QStringLiteral("Data_Base"));
        u.setSql(QStringLiteral("update korva_ven.pedido set observacao = :o where sequencial_pedido = :p"));
        // The notes column can be null, so the parameter's type is stated here and not left to the
        // value.
        u.paramByName(QStringLiteral("o")).setDataType(db::FieldType::String);
        u.paramByName(QStringLiteral("o")).setValue(v);
        u.paramByName(QStringLiteral("p")).setAsFloat(order);
        u.execSql();
    };
    setNotes(db::Value::text(notes));
    // The destructor restores the notes even when an ASSERT leaves the test early, as later tests
    // read the same database. It is declared after setNotes and oldNotes, which its function
    // refers to, and before the job, so it runs while the first two still exist and after the job
    // is gone.
    struct PutBack {
        std::function<void()> f;
        ~PutBack() { f(); }
    } putBack{[&] { setNotes(oldNotes); }};

    FilterState s = stateFor(1);
    s.layout = Layout::Sintetico;
    layoutChanged(s);
    s.romaneio = {true, manifest, {}};
    s.imprimirObservacao = true;
    // This name is looked for at the end as the title in the PDF's properties.
    s.nomeRelatorio = QStringLiteral("Expedição do romaneio %1").arg(manifest);
    ShippingJob job;
    job.state() = s;
    job.describeTicked();
    ASSERT_EQ(job.execute().outcome, ShippingJob::Outcome::Ready);
    const QString pdf = exportTo(job, output::ExportFormat::Pdf, QStringLiteral("notas.pdf"));

    // Every word of the notes, in order, once.
    static const QRegularExpression nota(QStringLiteral("\\bnota\\d{5}\\b"));
    // Run without -layout this time: the words are wanted in reading order, not placed in columns.
    QProcess raw;
    raw.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    raw.waitForFinished(60000);
    const QString text = QString::fromUtf8(raw.readAllStandardOutput());
    QStringList read;
    for (auto it = nota.globalMatch(text); it.hasNext();)
        read << it.next().captured();
    // Counts how many words agree from the start, so a failure can name the first wrong one;
    // value() gives an empty string if the text simply ended there. The size check after it rules
    // out extra words at the end.
    qsizetype same = 0;
    while (same < read.size() && same < words.size() && read[same] == words[same])
        ++same;
    EXPECT_EQ(same, words.size()) << "read " << read.size() << " words; the first wrong: "
                                  << read.value(same).toStdString();
    EXPECT_EQ(read.size(), words.size());
    // pdftotext ends each page with a form feed, so their count is the number of pages. The
    // footer's text must then occur exactly once per page.
    const int pages = int(text.count(QLatin1Char('\f')));
    EXPECT_GE(pages, 4);
    EXPECT_EQ(text.count(QStringLiteral("QUORVELA Software")), pages);

    // Nothing of them below the top of a page footer (its line stands 3.2 mm into the 9.5 mm band).
    QProcess bbox;
    // With -bbox each word comes with its box in points, measured from the top of the page, so a
    // larger yMax is further down.
    bbox.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    bbox.waitForFinished(60000);
    // 297 - 6.35 - 9.5 leaves 281.15 mm, which at 72 points to 25.4 mm is about 796.96 pt. With
    // the half point of tolerance, a word fails from about 797.5 pt down.
    const double footerTop = (297 - 6.35 - 9.5) * 72 / 25.4;
    // The pattern stops after the five digits, because every ninth word has a comma attached:
    // "nota00008,".
    static const QRegularExpression word(QStringLiteral("<word xMin=\"[^\"]+\" yMin=\"([^\"]+)\" xMax=\"[^\"]+\" yMax=\"([^\"]+)\">(nota\\d{5})"));
    int checked = 0, below = 0;
    for (auto it = word.globalMatch(QString::fromUtf8(bbox.readAllStandardOutput())); it.hasNext();) {
        const auto m = it.next();
        ++checked;
        // Only the first word that reaches too far is reported by name; the others are just
        // counted, which avoids thousands of messages.
        if (m.captured(2).toDouble() > footerTop + 0.5 && below++ == 0)
            ADD_FAILURE() << m.captured(3).toStdString() << " reaches " << m.captured(2).toStdString() << " pt";
    }
    // Makes sure the boxes of all words were really examined; a pattern that matched nothing would
    // leave "below" at 0.
    EXPECT_EQ(checked, words.size());
    EXPECT_EQ(below, 0);

    // The document's title is the report's name, its author the database user.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(60000);
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    // The line end in the pattern makes the title match to its last character. The author comes
    // from the USER NAME=DEMO given when the connection was opened.
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Title:\\s+Expedição do romaneio %1\\n").arg(manifest))))
        << meta.toStdString();
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Author:\\s+DEMO\\n")))) << meta.toStdString();
}
