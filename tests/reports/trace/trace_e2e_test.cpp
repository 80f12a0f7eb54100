// The recall trace on a small demo database: per-customer totals against an independent query over
// the boxes and against the shipping report's rows for the same boxes, for several lots and days;
// the outputs (PDF, CSV, XLSX) read back; bad input on the database.
#include "trace_fixture.h"

#include "../../support/raw_sql.h"
#include "db/calendar.h"
#include "report/model.h"
#include "reports/shipping/job.h"

#include <QFile>
#include <QRegularExpression>

using namespace tracetest;
using trace::TraceJob;

namespace {

QTemporaryDir *gDir = nullptr;
HostDb *gDb = nullptr;

QString demoPath() { return gDir->filePath(QStringLiteral("demo.db")); }

QStringList raw(const QString &sql)
{
    hostdb::test::RawDb db(demoPath());
    return db.rows(sql);
}

// The boxes of a company's orders as the user DEMO sees them, by plain joins on the SQLite tables:
// every shipped box with its entry lot and, where it has one, its slaughter lot. Weights as the
// shipping report counts them in the company's mode (team mode: a box from stock weighs its entry
// lot's weight).
QString boxesSql(qint64 company, const QString &condition, const QString &columns)
{
    const bool team = company == 2;
    const QString net = team ? QStringLiteral("CASE WHEN le.origem = 'E' THEN le.peso ELSE ipl.peso END")
                             : QStringLiteral("ipl.peso");
    QString cols = columns;
    cols.replace(QStringLiteral("{net}"), net);
    cols.replace(QStringLiteral("{gross}"), QStringLiteral("IFNULL(le.tara_total, 0) + IFNULL(le.peso_padrao_real, %1)").arg(net));
    return QStringLiteral(
               "SELECT %1\n"
               "  FROM korva_ven__item_pedido_lote ipl\n"
               "  JOIN korva_pcp__lote_entrada le ON le.id_item_pedido_lote = ipl.id_item_pedido_lote\n"
               "  JOIN korva_ven__item_pedido itp ON itp.sequencial_item_pedido = ipl.sequencial_item_pedido\n"
               "  JOIN korva_ven__pedido p ON p.sequencial_pedido = itp.sequencial_pedido\n"
               "  JOIN korva_ven__parametros prm ON prm.codigo_empresa = p.codigo_empresa\n"
               "  LEFT JOIN korva_pcp__quarteio q ON q.id_lote_entrada = le.id_lote_entrada\n"
               "  LEFT JOIN korva_pec__registro_abate r ON r.id_registro_abate = q.id_registro_abate\n"
               "  LEFT JOIN korva_pec__lote_abate la ON la.id_lote_abate = r.id_lote_abate\n"
               "  LEFT JOIN korva_pcp__item_tabela_pcp it ON it.id_item_tabela_pcp = le.id_item_tabela_pcp\n"
               " WHERE p.codigo_empresa = %2 AND (%3)%4")
        .arg(cols)
        .arg(company)
        .arg(condition,
             team ? QStringLiteral(" AND p.id_equipe_venda IN (SELECT id_equipe_venda FROM "
                                   "korva_ven__equipe_venda_usuario WHERE username = 'DEMO')")
                  : QString());
}

std::map<qint64, Sums> independent(qint64 company, const QString &condition)
{
    std::map<qint64, Sums> out;
    const QString sql = boxesSql(company, condition,
                                 QStringLiteral("p.codigo_cliente, COUNT(*), SUM(IFNULL(le.quantidade, 0)), "
                                                "SUM({net}), SUM({gross})"))
        + QStringLiteral(" GROUP BY p.codigo_cliente");
    for (const QString &row : raw(sql)) {
        const QStringList c = row.split(QLatin1Char('|'));
        out[c[0].toLongLong()] = {c[1].toLongLong(), c[2].toDouble(), c[3].toDouble(), c[4].toDouble()};
    }
    return out;
}

// (order, first 15 characters of the box number): the shipping report's row of a box (its region
// texts rewrite the last characters of some box numbers).
using BoxKey = std::pair<qint64, QString>;

std::set<BoxKey> independentBoxes(qint64 company, const QString &condition)
{
    std::set<BoxKey> out;
    for (const QString &row : raw(boxesSql(company, condition, QStringLiteral("p.sequencial_pedido, ipl.numero_caixa")))) {
        const QStringList c = row.split(QLatin1Char('|'));
        out.insert({c[0].toLongLong(), c[1].left(15)});
    }
    return out;
}

// The shipping report's rows of a company (every movement date), summed per customer over the
// boxes given; `op` > 0: the report's production-order filter instead, every row summed.
std::map<qint64, Sums> shippingTotals(qint64 company, const std::set<BoxKey> *boxes, qint64 op = 0)
{
    shipping::ShippingJob job;
    EXPECT_TRUE(job.selectCompany(company));
    shipping::FilterState &s = job.state();
    s.romaneio.ticked = false;
    if (op > 0)
        s.op = {true, op, {}};
    else
        s.movimento = {true, db::daysFromCivil(QDate(2000, 1, 1)), db::daysFromCivil(QDate(2100, 1, 1))};
    const auto &r = job.execute();
    EXPECT_EQ(r.outcome, shipping::ShippingJob::Outcome::Ready);
    std::map<qint64, Sums> out;
    if (r.outcome != shipping::ShippingJob::Outcome::Ready)
        return out;
    size_t matched = 0;
    for (db::Query &q = job.rows(); !q.eof(); q.next()) {
        if (boxes) {
            const BoxKey k{q.fieldByName(QStringLiteral("NUMERO_PEDIDO")).asInteger(),
                           q.fieldByName(QStringLiteral("CAIXA")).asString().left(15)};
            if (!boxes->count(k))
                continue;
            ++matched;
        }
        Sums &t = out[q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asInteger()];
        t.boxes += 1;
        t.pieces += q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
        t.net += q.fieldByName(QStringLiteral("PESO")).asFloat();
        t.gross += q.fieldByName(QStringLiteral("PESO_BRUTO")).asFloat();
    }
    if (boxes) {
        EXPECT_EQ(matched, boxes->size()) << "every box of the selection is a row of the shipping report";
    }
    return out;
}

double day(const QString &daysText) { return std::floor(daysText.toDouble()); }

class TraceE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureApp();
        gDir = new QTemporaryDir;
        hostdb::DemoOptions o;
        o.boxes = 3000;
        o.seed = 7;
        hostdb::createDatabase(demoPath(), o);
        gDb = new HostDb(demoPath(), QStringLiteral("DEMO"));
    }
    static void TearDownTestSuite()
    {
        delete gDb;
        delete gDir;
    }

    db::FormatSettings::Scope locale{db::FormatSettings::point()};

    // The company's values of a column over its shipped boxes, most boxes first.
    static QStringList busiest(qint64 company, const QString &column, int n)
    {
        QStringList out;
        const QString sql = boxesSql(company, QStringLiteral("%1 IS NOT NULL").arg(column),
                                     QStringLiteral("%1, COUNT(*) n").arg(column))
            + QStringLiteral(" GROUP BY %1 ORDER BY n DESC, %1 LIMIT %2").arg(column).arg(n);
        for (const QString &row : raw(sql))
            out << row.section(QLatin1Char('|'), 0, 0);
        return out;
    }

    static std::map<qint64, Sums> traced(TraceJob &job, const std::string &what)
    {
        const TraceJob::Result &r = job.execute();
        EXPECT_EQ(r.outcome, TraceJob::Outcome::Ready) << what << ": " << r.message.toStdString();
        if (r.outcome != TraceJob::Outcome::Ready)
            return {};
        std::map<qint64, Sums> rows = perCustomer(job);
        // The first page's counts are the rows'.
        Sums all;
        for (const auto &[c, s] : rows) {
            all.boxes += s.boxes;
            all.pieces += s.pieces;
            all.net += s.net;
            all.gross += s.gross;
        }
        EXPECT_EQ(r.totals.customers, qint64(rows.size())) << what;
        EXPECT_EQ(r.totals.boxes, all.boxes) << what;
        EXPECT_NEAR(r.totals.pieces, all.pieces, 1e-6) << what;
        EXPECT_NEAR(r.totals.net, all.net, 1e-6) << what;
        EXPECT_NEAR(r.totals.gross, all.gross, 1e-6) << what;
        return rows;
    }
};

// Lots, slaughter days, production days and production orders of a region-mode and a team-mode
// company: the trace's customers and weights are those of the boxes, counted independently.
TEST_F(TraceE2E, CustomerTotalsMatchAnIndependentQuery)
{
    for (qint64 company : {1, 2}) {
        SCOPED_TRACE(company);
        const QStringList lots = busiest(company, QStringLiteral("la.numero_lote"), 3);
        ASSERT_EQ(lots.size(), 3);
        for (const QString &lot : lots) {
            TraceJob job;
            job.filter().empresa = company;
            job.filter().lotes = {lot.toLongLong()};
            expectSame(traced(job, "lot " + lot.toStdString()),
                       independent(company, QStringLiteral("la.numero_lote = %1").arg(lot)), "lot " + lot.toStdString());
        }
        // Two lots at once.
        TraceJob both;
        both.filter().empresa = company;
        both.filter().lotes = {lots[0].toLongLong(), lots[1].toLongLong()};
        expectSame(traced(both, "two lots"),
                   independent(company, QStringLiteral("la.numero_lote IN (%1, %2)").arg(lots[0], lots[1])), "two lots");

        for (const QString &d : busiest(company, QStringLiteral("CAST(le.data_producao AS INTEGER)"), 2)) {
            TraceJob job;
            job.filter().empresa = company;
            job.filter().producao = {true, day(d), day(d)};
            expectSame(traced(job, "production day " + d.toStdString()),
                       independent(company, QStringLiteral("le.data_producao >= %1 AND le.data_producao < %1 + 1").arg(d)),
                       "production day " + d.toStdString());
        }
        const QString slaughter = busiest(company, QStringLiteral("CAST(la.data_abate AS INTEGER)"), 1).value(0);
        ASSERT_FALSE(slaughter.isEmpty());
        TraceJob week;
        week.filter().empresa = company;
        week.filter().abate = {true, day(slaughter) - 3, day(slaughter) + 3};
        expectSame(traced(week, "slaughter week"),
                   independent(company, QStringLiteral("la.data_abate >= %1 - 3 AND la.data_abate < %1 + 4").arg(slaughter)),
                   "slaughter week");

        const QString op = busiest(company, QStringLiteral("it.id_tabela_pcp"), 1).value(0);
        ASSERT_FALSE(op.isEmpty());
        TraceJob byOp;
        byOp.filter().empresa = company;
        byOp.filter().ordemProducao = op.toLongLong();
        expectSame(traced(byOp, "production order"), independent(company, QStringLiteral("it.id_tabela_pcp = %1").arg(op)),
                   "production order");
    }
}

// The same boxes in the shipping report: its rows of the lot's boxes, and its production-order
// filter, give each customer the trace's boxes, pieces and weights.
TEST_F(TraceE2E, CustomerTotalsMatchTheShippingReport)
{
    for (qint64 company : {1, 2}) {
        SCOPED_TRACE(company);
        for (const QString &lot : busiest(company, QStringLiteral("la.numero_lote"), 2)) {
            TraceJob job;
            job.filter().empresa = company;
            job.filter().lotes = {lot.toLongLong()};
            const QString cond = QStringLiteral("la.numero_lote = %1").arg(lot);
            const std::set<BoxKey> boxes = independentBoxes(company, cond);
            expectSame(traced(job, "lot"), shippingTotals(company, &boxes), "lot " + lot.toStdString());
        }
        const QString d = busiest(company, QStringLiteral("CAST(le.data_producao AS INTEGER)"), 1).value(0);
        TraceJob day1;
        day1.filter().empresa = company;
        day1.filter().producao = {true, day(d), day(d)};
        const std::set<BoxKey> boxes =
            independentBoxes(company, QStringLiteral("le.data_producao >= %1 AND le.data_producao < %1 + 1").arg(d));
        expectSame(traced(day1, "production day"), shippingTotals(company, &boxes), "production day");

        const QString op = busiest(company, QStringLiteral("it.id_tabela_pcp"), 1).value(0);
        TraceJob byOp;
        byOp.filter().empresa = company;
        byOp.filter().ordemProducao = op.toLongLong();
        expectSame(traced(byOp, "production order"), shippingTotals(company, nullptr, op.toLongLong()),
                   "production order");
    }
}

// The printed code and the slaughter lot of each row are those of its boxes; a code as printed
// finds its boxes again.
TEST_F(TraceE2E, RowsCarryTheCodeAndLotOfTheirBoxes)
{
    const QString lot = busiest(1, QStringLiteral("la.numero_lote"), 1).value(0);
    TraceJob job;
    job.filter().empresa = 1;
    job.filter().lotes = {lot.toLongLong()};
    ASSERT_EQ(job.execute().outcome, TraceJob::Outcome::Ready);
    QString code;
    for (db::Query &q = job.rows(); !q.eof(); q.next()) {
        EXPECT_EQ(q.fieldByName(QStringLiteral("NUMERO_LOTE")).asString(), lot);
        EXPECT_FALSE(q.fieldByName(QStringLiteral("RASTREABILIDADE")).asString().isEmpty());
        EXPECT_FALSE(q.fieldByName(QStringLiteral("RAZAO_CLIENTE")).asString().isEmpty());
        if (code.isEmpty())
            code = q.fieldByName(QStringLiteral("RASTREABILIDADE")).asString();
    }
    TraceJob byCode;
    byCode.filter().empresa = 1;
    byCode.filter().rastreabilidade = code;
    ASSERT_EQ(byCode.execute().outcome, TraceJob::Outcome::Ready);
    for (db::Query &q = byCode.rows(); !q.eof(); q.next())
        EXPECT_EQ(q.fieldByName(QStringLiteral("RASTREABILIDADE")).asString(), code);
}

// The PDF: the first page says what was searched and what was found, as the rows add up; each
// customer's footer and the overall total carry the rows' weights.
TEST_F(TraceE2E, PdfFirstPageAndCustomerTotals)
{
    const QStringList lots = busiest(1, QStringLiteral("la.numero_lote"), 2);
    TraceJob job;
    job.filter().empresa = 1;
    job.filter().lotes = {lots[0].toLongLong(), lots[1].toLongLong()};
    ASSERT_EQ(job.execute().outcome, TraceJob::Outcome::Ready);
    const std::map<qint64, Sums> rows = perCustomer(job);
    const TraceJob::Totals t = job.result().totals;
    output::ExportTarget target;
    target.path = gDir->filePath(QStringLiteral("rastreio.pdf"));
    const output::ExportResult w = job.exportTo(output::ExportFormat::Pdf, target);
    ASSERT_TRUE(w.written);
    const QString text = pdfText(target.path);
    const QString first = text.section(QLatin1Char('\f'), 0, 0);
    EXPECT_TRUE(first.contains(QStringLiteral("Rastreio de Lote")));
    EXPECT_TRUE(first.contains(QStringLiteral("Lotes de abate: %1, %2").arg(lots[0], lots[1]))) << first.toStdString();
    const QString found = QStringLiteral("Encontrado: %1 clientes, %2 caixas, %3 kg líquidos (%4 kg brutos)")
                              .arg(rows.size())
                              .arg(db::formatFloat(QStringLiteral("#,0"), double(t.boxes)),
                                   db::formatFloat(QStringLiteral("#,0.000"), t.net),
                                   db::formatFloat(QStringLiteral("#,0.000"), t.gross));
    EXPECT_TRUE(first.contains(found)) << found.toStdString() << "\n" << first.toStdString();

    // Customer footers in the order the customers print; the sums of their rows.
    static const QRegularExpression footer(
        QStringLiteral("Total do cliente\\s+([\\d,]+)\\s+([\\d,]+)\\s+([\\d,]+\\.\\d{3})\\s+([\\d,]+\\.\\d{3})"));
    double netOfFooters = 0;
    int footers = 0;
    for (auto it = footer.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        netOfFooters += m.captured(3).remove(QLatin1Char(',')).toDouble();
        ++footers;
    }
    EXPECT_EQ(footers, int(rows.size()));
    EXPECT_NEAR(netOfFooters, t.net, 0.001 * footers + 1e-6);
    // One customer's own footer: its code's group, the net weight of its rows.
    const auto &[customer, sums] = *rows.begin();
    const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("Cliente:\\s+%1\\b").arg(customer)));
    ASSERT_GE(at, 0) << customer;
    const QRegularExpressionMatch own = footer.match(text, at);
    ASSERT_TRUE(own.hasMatch());
    EXPECT_EQ(own.captured(1).remove(QLatin1Char(',')).toLongLong(), sums.boxes);
    EXPECT_EQ(own.captured(3), db::formatFloat(QStringLiteral("#,0.000"), sums.net));
    EXPECT_EQ(own.captured(4), db::formatFloat(QStringLiteral("#,0.000"), sums.gross));
    const QRegularExpressionMatch all = QRegularExpression(QStringLiteral(
        "Total geral\\s+([\\d,]+)\\s+([\\d,]+)\\s+([\\d,]+\\.\\d{3})\\s+([\\d,]+\\.\\d{3})")).match(text);
    ASSERT_TRUE(all.hasMatch());
    EXPECT_EQ(all.captured(1).remove(QLatin1Char(',')).toLongLong(), t.boxes);
    EXPECT_EQ(all.captured(3), db::formatFloat(QStringLiteral("#,0.000"), t.net));
}

// CSV and XLSX through the exporters: one row per box group after the heading; the workbook's
// numbers are numbers and its dates dates.
TEST_F(TraceE2E, SpreadsheetsHoldOneTypedRowPerBoxGroup)
{
    const QString lot = busiest(2, QStringLiteral("la.numero_lote"), 1).value(0);
    TraceJob job;
    job.filter().empresa = 2;
    job.filter().lotes = {lot.toLongLong()};
    ASSERT_EQ(job.execute().outcome, TraceJob::Outcome::Ready);
    int groups = 0;
    double net = 0;
    for (db::Query &q = job.rows(); !q.eof(); q.next()) {
        ++groups;
        net += q.fieldByName(QStringLiteral("PESO")).asFloat();
    }
    output::ExportTarget csv;
    csv.path = gDir->filePath(QStringLiteral("rastreio.csv"));
    ASSERT_TRUE(job.exportTo(output::ExportFormat::Csv, csv).written);
    QFile f(csv.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), groups + 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("CODIGO_CLIENTE")));
    EXPECT_TRUE(lines.first().contains(QStringLiteral("PESO_BRUTO")));

    output::ExportTarget xlsx;
    xlsx.path = gDir->filePath(QStringLiteral("rastreio.xlsx"));
    ASSERT_TRUE(job.exportTo(output::ExportFormat::XlsxTyped, xlsx).written);
    const QJsonArray sheet = workbookCells(xlsx.path);
    ASSERT_EQ(sheet.size(), groups + 1);
    QStringList heading;
    for (const QJsonValue &c : sheet[0].toArray())
        heading << c.toArray()[1].toString();
    const int caixas = int(heading.indexOf(QStringLiteral("CAIXAS"))), peso = int(heading.indexOf(QStringLiteral("PESO"))),
              cliente = int(heading.indexOf(QStringLiteral("RAZAO_CLIENTE"))),
              data = int(heading.indexOf(QStringLiteral("DATA_EXPEDICAO")));
    ASSERT_GE(caixas, 0);
    ASSERT_GE(peso, 0);
    ASSERT_GE(cliente, 0);
    ASSERT_GE(data, 0);
    double sheetNet = 0;
    for (qsizetype i = 1; i < sheet.size(); ++i) {
        const QJsonArray r = sheet[i].toArray();
        const QString boxType = r[caixas].toArray()[0].toString(), netType = r[peso].toArray()[0].toString();
        EXPECT_TRUE(boxType == QLatin1String("int") || boxType == QLatin1String("float")) << boxType.toStdString();
        EXPECT_TRUE(netType == QLatin1String("int") || netType == QLatin1String("float")) << netType.toStdString();
        EXPECT_EQ(r[cliente].toArray()[0].toString(), QStringLiteral("str"));
        EXPECT_EQ(r[data].toArray()[0].toString(), QStringLiteral("datetime"));
        sheetNet += r[peso].toArray()[1].toString().toDouble();
    }
    EXPECT_NEAR(sheetNet, net, 1e-6);

    // The preview's export reads the run's rows apart; the benchmark's bare query opens the same.
    int apart = 0;
    for (std::unique_ptr<db::Query> q = job.openRowsApart(); !q->eof(); q->next())
        ++apart;
    EXPECT_EQ(apart, groups);
    int bare = 0;
    for (db::Query &q = job.openMainQueryOnly(); !q.eof(); q.next())
        ++bare;
    EXPECT_EQ(bare, groups);
}

// Bad input reaches the user as the report's message, never as a database error or an empty file.
TEST_F(TraceE2E, BadInputGivesTheReportsMessage)
{
    const qint64 pedidos = raw(QStringLiteral("SELECT COUNT(*) FROM korva_ven__pedido")).value(0).toLongLong();
    const QString otherCompanysLot = busiest(2, QStringLiteral("la.numero_lote"), 1).value(0);
    struct Case {
        const char *what;
        std::function<void(trace::TraceFilter &)> edit;
        TraceJob::Outcome outcome;
        QString message;   // exact, or the start of it (refused)
    };
    const Case cases[] = {
        {"unknown lot", [](trace::TraceFilter &f) { f.lotes = {999999}; }, TraceJob::Outcome::Empty,
         QStringLiteral("Nenhuma caixa expedida encontrada para Lote de abate: 999999.")},
        {"another company's lot", [&](trace::TraceFilter &f) { f.lotes = {otherCompanysLot.toLongLong()}; },
         TraceJob::Outcome::Empty, QStringLiteral("Nenhuma caixa expedida encontrada para Lote de abate: %1.").arg(otherCompanysLot)},
        {"SQL in the origin",
         [](trace::TraceFilter &f) { f.origem = QStringLiteral("x' OR '1'='1'; DELETE FROM korva_ven.pedido; --"); },
         TraceJob::Outcome::Empty,
         QStringLiteral("Nenhuma caixa expedida encontrada para Origem contendo \"x' OR '1'='1'; DELETE FROM "
                        "korva_ven.pedido; --\".")},
        {"unknown box and a day",
         [](trace::TraceFilter &f) {
             f.caixa = QStringLiteral("00000000000000");
             f.producao = {true, db::daysFromCivil(QDate(2026, 11, 3)), db::daysFromCivil(QDate(2026, 11, 3))};
         },
         TraceJob::Outcome::Empty,
         QStringLiteral("Nenhuma caixa expedida encontrada para Data de produção: 03/11/2026; Caixa: 00000000000000.")},
        {"empty filter", [](trace::TraceFilter &) {}, TraceJob::Outcome::Refused,
         QStringLiteral("Informe ao menos um filtro")},
        {"reversed range",
         [](trace::TraceFilter &f) {
             f.abate = {true, db::daysFromCivil(QDate(2026, 11, 3)), db::daysFromCivil(QDate(2026, 11, 1))};
         },
         TraceJob::Outcome::Refused, QStringLiteral("Data de abate: a data inicial é maior que a final!!!")},
        {"company not granted", [](trace::TraceFilter &f) { f.empresa = 9; f.lotes = {1}; }, TraceJob::Outcome::Refused,
         QStringLiteral("Empresa: a empresa 9 não está liberada para o usuário!!!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TraceJob job;
        job.filter().empresa = 1;
        c.edit(job.filter());
        const TraceJob::Result &r = job.execute();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_TRUE(r.message.startsWith(c.message)) << r.message.toStdString();
        EXPECT_EQ(r.check.has_value(), c.outcome == TraceJob::Outcome::Refused);
        // Nothing is written and nothing claims success.
        output::ExportTarget target;
        target.path = gDir->filePath(QStringLiteral("vazio.pdf"));
        EXPECT_THROW(job.exportTo(output::ExportFormat::Pdf, target), report::ReportError);
        EXPECT_FALSE(QFileInfo::exists(target.path));
    }
    EXPECT_EQ(raw(QStringLiteral("SELECT COUNT(*) FROM korva_ven__pedido")).value(0).toLongLong(), pedidos);
}

// Without a company in the filter the run is for the session's current company.
TEST_F(TraceE2E, NoCompanyMeansTheSessionsCompany)
{
    const QString lot = busiest(2, QStringLiteral("la.numero_lote"), 1).value(0);
    {
        db::Query set(QStringLiteral("Data_Base"));
        set.setSql(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;"));
        set.paramByName(QStringLiteral("empresa")).setAsFloat(2);
        set.execSql();
    }
    TraceJob job;
    job.filter().lotes = {lot.toLongLong()};
    EXPECT_EQ(job.execute().outcome, TraceJob::Outcome::Ready) << job.result().message.toStdString();
    EXPECT_EQ(job.composedMain().find(QStringLiteral("EMPRESA"))->value.toDouble(), 2.0);
    EXPECT_FALSE(job.companies().empty());
}

} // namespace
