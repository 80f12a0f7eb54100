// The recall trace on the plant-shaped demo database: its figures per link kind against a reference
// written from the rule over the base tables, for lots, days, origins, codes, users and the
// widening; the outputs (PDF, CSV, XLSX) read back; bad input on the database.
#include "trace_fixture.h"

#include "../../support/raw_sql.h"
#include "db/calendar.h"
#include "report/model.h"

#include <QFile>
#include <QRegularExpression>
#include <functional>
#include <set>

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

// The reference, written from the rule over the base tables, one row per box of the company's
// orders: its link to the slaughter named by `lotCondition` (on la, the slaughter lot) and `days`
// (a select of dia, sif, empresa: the days, the plant's number and the company that slaughtered),
// the strongest first: 1 a quartering record of such a lot; 2 its entry lot made that day at that
// plant (its own number, else its company's); 3 its production-order item slaughtered that day,
// of that company's tables. Shipped: on a manifest and moved out. Shown: the user's grants.
QString boxesSql(qint64 company, const QString &user, const QString &lotCondition, const QString &days)
{
    const bool team = company == 2;
    const QString net = team ? QStringLiteral("CASE WHEN le.origem = 'E' THEN le.peso ELSE ipl.peso END")
                             : QStringLiteral("ipl.peso");
    const QString shown =
        team ? QStringLiteral("p.id_equipe_venda IN (SELECT id_equipe_venda FROM korva_ven__equipe_venda_usuario"
                              " WHERE username = '%1')").arg(user)
             : QStringLiteral("((SELECT MAX(visualizar_regioes) FROM korva_rh__funcionario WHERE username = '%1') = 1"
                              " OR ((SELECT MAX(visualizar_regioes) FROM korva_rh__funcionario WHERE username = '%1') = 0"
                              " AND p.sequencial_regiao_venda IN (SELECT sequencial_regiao_venda"
                              " FROM korva_fin__regiao_usuario WHERE usuario = '%1')))").arg(user);
    return QStringLiteral(
               "SELECT * FROM (SELECT p.codigo_cliente,\n"
               "  CASE WHEN EXISTS (SELECT 1 FROM korva_pcp__quarteio q, korva_pec__registro_abate r, korva_pec__lote_abate la\n"
               "                     WHERE q.id_lote_entrada = le.id_lote_entrada AND r.id_registro_abate = q.id_registro_abate\n"
               "                       AND la.id_lote_abate = r.id_lote_abate AND (%3)) THEN 1\n"
               "       WHEN EXISTS (SELECT 1 FROM (%4) d WHERE le.data_abate >= d.dia AND le.data_abate < d.dia + 1\n"
               "                       AND IFNULL(le.codigo_sif, (SELECT sif FROM korva_fis__empresa WHERE codigo_empresa = %2)) = d.sif) THEN 2\n"
               "       WHEN EXISTS (SELECT 1 FROM korva_pcp__item_tabela_pcp it, korva_pcp__tabela_pcp tp, (%4) d\n"
               "                     WHERE it.id_item_tabela_pcp = le.id_item_tabela_pcp AND tp.id_tabela_pcp = it.id_tabela_pcp\n"
               "                       AND it.data_abate >= d.dia AND it.data_abate < d.dia + 1 AND tp.codigo_empresa = d.empresa) THEN 3\n"
               "  END kind,\n"
               "  (p.sequencial_romaneio IS NOT NULL AND ipl.data_movimentacao IS NOT NULL) shipped,\n"
               "  (%5) shown, %1 net, ipl.numero_caixa\n"
               "  FROM korva_ven__item_pedido_lote ipl\n"
               "  JOIN korva_pcp__lote_entrada le ON le.id_item_pedido_lote = ipl.id_item_pedido_lote\n"
               "  JOIN korva_ven__item_pedido itp ON itp.sequencial_item_pedido = ipl.sequencial_item_pedido\n"
               "  JOIN korva_ven__pedido p ON p.sequencial_pedido = itp.sequencial_pedido\n"
               " WHERE p.codigo_empresa = %2) WHERE kind IS NOT NULL")
        .arg(net)
        .arg(company)
        .arg(lotCondition, days, shown);
}

// The slaughter days of the lots `lotCondition` names, with their plant and company.
QString lotDaysSql(const QString &lotCondition)
{
    return QStringLiteral("SELECT DISTINCT CAST(la.data_abate AS INTEGER) dia, e.sif, la.codigo_empresa empresa"
                          " FROM korva_pec__lote_abate la JOIN korva_fis__empresa e ON e.codigo_empresa = la.codigo_empresa"
                          " WHERE %1").arg(lotCondition);
}

// The figures the first page must give, from the reference rows.
struct Reference {
    TraceJob::Totals totals;
    std::map<qint64, Sums> delivered;   // per customer
    std::multiset<QString> boxes;        // delivered box numbers
};

Reference reference(const QString &sql)
{
    Reference out;
    std::set<qint64> seen[6];
    auto add = [](TraceJob::Figures &f, std::set<qint64> &s, qint64 customer, double net) {
        s.insert(customer);
        f.customers = qint64(s.size());
        f.boxes += 1;
        f.net += net;
    };
    for (const QString &row : raw(sql)) {
        const QStringList c = row.split(QLatin1Char('|'));
        const qint64 customer = c[0].toLongLong();
        const int kind = c[1].toInt();
        const double net = c[4].toDouble();
        if (c[3] != QLatin1String("1")) {
            add(out.totals.ocultas, seen[5], customer, net);
        } else if (c[2] != QLatin1String("1")) {
            add(out.totals.naoExpedidas, seen[4], customer, net);
        } else {
            add(out.totals, seen[0], customer, net);
            add(out.totals.byLink[kind - 1], seen[kind], customer, net);
            Sums &s = out.delivered[customer];
            s.boxes += 1;
            s.net += net;
            out.boxes.insert(c[5]);
        }
    }
    return out;
}

void expectFigures(const TraceJob::Figures &got, const TraceJob::Figures &want, const std::string &what)
{
    EXPECT_EQ(got.customers, want.customers) << what;
    EXPECT_EQ(got.boxes, want.boxes) << what;
    EXPECT_NEAR(got.net, want.net, 1e-6) << what;
}

void expectTotals(const TraceJob::Totals &got, const TraceJob::Totals &want, const std::string &what)
{
    expectFigures(got, want, what + ": delivered");
    for (int k = 0; k < 4; ++k)
        expectFigures(got.byLink[k], want.byLink[k], what + ": link " + std::to_string(k + 1));
    expectFigures(got.naoExpedidas, want.naoExpedidas, what + ": not shipped");
    expectFigures(got.ocultas, want.ocultas, what + ": hidden");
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

    // The company's slaughter lots with the most quartered boxes.
    static QStringList busiestLots(qint64 company, int n)
    {
        QStringList out;
        for (const QString &row : raw(QStringLiteral(
                 "SELECT la.numero_lote, COUNT(DISTINCT ipl.id_item_pedido_lote) n FROM korva_pec__lote_abate la"
                 " JOIN korva_pec__registro_abate r ON r.id_lote_abate = la.id_lote_abate"
                 " JOIN korva_pcp__quarteio q ON q.id_registro_abate = r.id_registro_abate"
                 " JOIN korva_pcp__lote_entrada le ON le.id_lote_entrada = q.id_lote_entrada"
                 " JOIN korva_ven__item_pedido_lote ipl ON ipl.id_item_pedido_lote = le.id_item_pedido_lote"
                 " WHERE la.codigo_empresa = %1 GROUP BY la.numero_lote ORDER BY n DESC, 1 LIMIT %2").arg(company).arg(n)))
            out << row.section(QLatin1Char('|'), 0, 0);
        return out;
    }

    // Runs the job and checks its first page's figures against the reference; the rows add up.
    static void expectTrace(TraceJob &job, const Reference &want, const std::string &what)
    {
        ASSERT_GT(want.totals.boxes + want.totals.naoExpedidas.boxes + want.totals.ocultas.boxes, 0)
            << what << ": the demo should hold boxes for this case";
        const TraceJob::Result &r = job.execute();
        if (want.totals.boxes + want.totals.naoExpedidas.boxes == 0) {
            // Nothing the user may see: said, with what lies outside the user's access.
            EXPECT_EQ(r.outcome, TraceJob::Outcome::Empty) << what;
            EXPECT_TRUE(r.message.contains(TraceJob::counted(want.totals.ocultas.boxes, QStringLiteral("caixa"),
                                                             QStringLiteral("caixas"))))
                << what << ": " << r.message.toStdString();
            expectFigures(r.totals.ocultas, want.totals.ocultas, what + ": hidden");
            return;
        }
        ASSERT_EQ(r.outcome, TraceJob::Outcome::Ready) << what << ": " << r.message.toStdString();
        expectTotals(r.totals, want.totals, what);
        std::map<qint64, Sums> rows = perCustomer(job);
        ASSERT_EQ(rows.size(), want.delivered.size()) << what;
        for (const auto &[customer, s] : want.delivered) {
            EXPECT_EQ(rows[customer].boxes, s.boxes) << what << " customer " << customer;
            EXPECT_NEAR(rows[customer].net, s.net, 1e-6) << what << " customer " << customer;
        }
    }
};

// On the plant-shaped demo: lots, several lots at once, a slaughter day and week, origins with and
// without accents, codes as printed; a region-mode and a team-mode company; the demo user and one
// restricted to some regions and teams. Each box once, per link kind, shipped apart, hidden counted.
TEST_F(TraceE2E, PerLinkFiguresMatchTheRule)
{
    const double abate = day(raw(QStringLiteral(
        "SELECT CAST(la.data_abate AS INTEGER) FROM korva_pec__lote_abate la WHERE la.codigo_empresa = 1"
        " AND la.numero_lote = %1").arg(busiestLots(1, 1).value(0))).value(0));
    // One session at a time under the alias: the suite's DEMO one gives way to each user's.
    delete gDb;
    gDb = nullptr;
    for (const char *userName : {"DEMO", "REGIONAL"}) {
        const QString user = QString::fromLatin1(userName);
        HostDb session(demoPath(), user);
        for (qint64 company : {1, 2}) {
            const std::string at = user.toStdString() + " company " + std::to_string(company);
            const QStringList lots = busiestLots(company, 3);
            ASSERT_EQ(lots.size(), 3);
            for (const QString &lot : lots) {
                const QString cond = QStringLiteral("la.numero_lote = %1").arg(lot);
                TraceJob job;
                job.filter().empresa = company;
                job.filter().lotes = {lot.toLongLong()};
                expectTrace(job, reference(boxesSql(company, user, cond, lotDaysSql(cond))), at + " lot " + lot.toStdString());
            }
            const QString two = QStringLiteral("la.numero_lote IN (%1, %2)").arg(lots[0], lots[1]);
            TraceJob both;
            both.filter().empresa = company;
            both.filter().lotes = {lots[0].toLongLong(), lots[1].toLongLong()};
            expectTrace(both, reference(boxesSql(company, user, two, lotDaysSql(two))), at + " two lots");
            if (company != 1)
                continue;
            // A slaughter day and a week: the days at the company's own plant.
            for (int width : {0, 6}) {
                const QString cond = QStringLiteral("la.data_abate >= %1 AND la.data_abate < %2")
                                         .arg(abate - width, 0, 'f', 0).arg(abate + 1, 0, 'f', 0);
                QStringList days;
                for (int k = -width; k <= 0; ++k)
                    days << QStringLiteral("SELECT %1 dia, 1234 sif, 1 empresa").arg(abate + k, 0, 'f', 0);
                TraceJob job;
                job.filter().empresa = 1;
                job.filter().abate = {true, abate - width, abate};
                expectTrace(job, reference(boxesSql(1, user, cond, days.join(QStringLiteral(" UNION ")))),
                            at + " slaughter days " + std::to_string(width + 1));
            }
            // Origins as people type them.
            const struct {
                const char *typed;
                const char *farm;
            } origins[] = {{"santa fe", "Fazenda Santa Fé - Naviraí/MS"},
                           {"NAVIRAÍ", "Fazenda Santa Fé - Naviraí/MS"},
                           {"tres irmaos", "Fazenda Três Irmãos - Aquidauana/MS"}};
            for (const auto &o : origins) {
                const QString cond = QStringLiteral("la.origem = '%1'").arg(QString::fromUtf8(o.farm));
                TraceJob job;
                job.filter().empresa = 1;
                job.filter().origem = QString::fromUtf8(o.typed);
                expectTrace(job, reference(boxesSql(1, user, cond, lotDaysSql(cond))), at + " origin " + o.typed);
            }
        }
    }
    gDb = new HostDb(demoPath(), QStringLiteral("DEMO"));
}

// A code as printed: the boxes whose code, built as the shipping report prints it, is that text;
// each with its own strongest link.
TEST_F(TraceE2E, CodesAsPrintedFindEveryBoxThatCarriesThem)
{
    // The printed code of every box of company 1 (the plant's function returns the raw code here).
    const QString printed = QStringLiteral(
        "SELECT p.codigo_cliente,"
        " CASE WHEN EXISTS (SELECT 1 FROM korva_pcp__quarteio q WHERE q.id_lote_entrada = le.id_lote_entrada"
        "                      AND EXISTS (SELECT 1 FROM korva_pec__registro_abate r WHERE r.id_registro_abate = q.id_registro_abate)) THEN 1"
        "      WHEN le.data_abate IS NOT NULL THEN 2"
        "      WHEN (SELECT it.data_abate FROM korva_pcp__item_tabela_pcp it WHERE it.id_item_tabela_pcp = le.id_item_tabela_pcp) IS NOT NULL THEN 3"
        "      ELSE 4 END,"
        " (p.sequencial_romaneio IS NOT NULL AND ipl.data_movimentacao IS NOT NULL),"
        " ((SELECT MAX(visualizar_regioes) FROM korva_rh__funcionario WHERE username = 'DEMO') = 1"
        "  OR p.sequencial_regiao_venda IN (SELECT sequencial_regiao_venda FROM korva_fin__regiao_usuario WHERE usuario = 'DEMO')),"
        " ipl.peso, ipl.numero_caixa,"
        " COALESCE((SELECT it.rastreabilidade FROM korva_pcp__item_tabela_pcp it WHERE it.id_item_tabela_pcp = le.id_item_tabela_pcp),"
        "   CASE WHEN le.data_abate IS NOT NULL THEN printf('%04d', IFNULL(le.codigo_sif, 1234))"
        "        || strftime('%d%m', 2415018.5 + le.data_abate) || substr(strftime('%Y', 2415018.5 + le.data_abate), 3) || 'ØØØØ' END,"
        "   (SELECT MAX(CASE WHEN la.rastreado = 1 THEN '1234' || strftime('%d%m', 2415018.5 + r.data_abate)"
        "                     || substr(strftime('%Y', 2415018.5 + r.data_abate), 3) || 'ØØØØ' ELSE '-' END)"
        "      FROM korva_pcp__quarteio q, korva_pec__registro_abate r, korva_pec__lote_abate la, korva_ven__produto pr"
        "     WHERE q.id_lote_entrada = le.id_lote_entrada AND r.id_registro_abate = q.id_registro_abate"
        "       AND la.id_lote_abate = r.id_lote_abate AND pr.sequencial_produto = q.sequencial_produto"
        "       AND pr.tipo_classificacao = 'CCO')) code"
        "  FROM korva_ven__item_pedido_lote ipl"
        "  JOIN korva_pcp__lote_entrada le ON le.id_item_pedido_lote = ipl.id_item_pedido_lote"
        "  JOIN korva_ven__item_pedido itp ON itp.sequencial_item_pedido = ipl.sequencial_item_pedido"
        "  JOIN korva_ven__pedido p ON p.sequencial_pedido = itp.sequencial_pedido"
        " WHERE p.codigo_empresa = 1");
    // The commonest plant code and the commonest production-order code.
    QStringList codes;
    for (const char *shape : {"code LIKE '%ØØØØ'", "code LIKE 'BR%'"})
        codes << raw(QStringLiteral("SELECT code, COUNT(*) n FROM (%1) WHERE %2 GROUP BY code ORDER BY n DESC, code LIMIT 1")
                         .arg(printed, QString::fromUtf8(shape)))
                     .value(0)
                     .section(QLatin1Char('|'), 0, 0);
    for (const QString &code : codes) {
        ASSERT_FALSE(code.isEmpty());
        TraceJob job;
        job.filter().empresa = 1;
        job.filter().rastreabilidade = code;
        expectTrace(job,
                    reference(QStringLiteral("SELECT * FROM (%1) WHERE code = '%2'").arg(printed, code)),
                    "code " + code.toStdString());
        for (db::Query &q = job.rows(); !q.eof(); q.next())
            EXPECT_EQ(q.fieldByName(QStringLiteral("RASTREABILIDADE")).asString(), code);
    }
}

// One step back: --caixa B --ampliar lists the boxes --lotes <the lots of B> lists, box by box.
TEST_F(TraceE2E, WideningFromABoxEqualsTracingItsLots)
{
    for (const QString &lot : busiestLots(1, 2)) {
        // A box of the lot with pieces of two lots, when the demo has one, else any box of it.
        const QString box = raw(QStringLiteral(
            "SELECT ipl.numero_caixa, COUNT(DISTINCT r.id_lote_abate) n FROM korva_ven__item_pedido_lote ipl"
            " JOIN korva_pcp__lote_entrada le ON le.id_item_pedido_lote = ipl.id_item_pedido_lote"
            " JOIN korva_pcp__quarteio q ON q.id_lote_entrada = le.id_lote_entrada"
            " JOIN korva_pec__registro_abate r ON r.id_registro_abate = q.id_registro_abate"
            " WHERE le.id_lote_entrada IN (SELECT q2.id_lote_entrada FROM korva_pcp__quarteio q2"
            "   JOIN korva_pec__registro_abate r2 ON r2.id_registro_abate = q2.id_registro_abate"
            "   JOIN korva_pec__lote_abate la2 ON la2.id_lote_abate = r2.id_lote_abate WHERE la2.numero_lote = %1)"
            " GROUP BY ipl.numero_caixa ORDER BY n DESC, 1 LIMIT 1").arg(lot)).value(0).section(QLatin1Char('|'), 0, 0);
        QList<qint64> lotsOfBox;
        for (const QString &l : raw(QStringLiteral(
                 "SELECT DISTINCT la.numero_lote FROM korva_ven__item_pedido_lote ipl"
                 " JOIN korva_pcp__lote_entrada le ON le.id_item_pedido_lote = ipl.id_item_pedido_lote"
                 " JOIN korva_pcp__quarteio q ON q.id_lote_entrada = le.id_lote_entrada"
                 " JOIN korva_pec__registro_abate r ON r.id_registro_abate = q.id_registro_abate"
                 " JOIN korva_pec__lote_abate la ON la.id_lote_abate = r.id_lote_abate"
                 " WHERE ipl.numero_caixa = '%1' ORDER BY 1").arg(box)))
            lotsOfBox << l.toLongLong();
        SCOPED_TRACE(box.toStdString());
        TraceJob widened, byLots;
        widened.filter().empresa = byLots.filter().empresa = 1;
        widened.filter().porCaixa = byLots.filter().porCaixa = true;
        widened.filter().caixa = box;
        widened.filter().ampliar = true;
        byLots.filter().lotes = lotsOfBox;
        ASSERT_EQ(widened.execute().outcome, TraceJob::Outcome::Ready) << widened.result().message.toStdString();
        ASSERT_EQ(byLots.execute().outcome, TraceJob::Outcome::Ready);
        EXPECT_EQ(widened.tracedFilter().lotes, lotsOfBox);
        std::multiset<QString> a, b;
        for (db::Query &q = widened.rows(); !q.eof(); q.next())
            a.insert(q.fieldByName(QStringLiteral("CAIXA")).asString());
        for (db::Query &q = byLots.rows(); !q.eof(); q.next())
            b.insert(q.fieldByName(QStringLiteral("CAIXA")).asString());
        EXPECT_EQ(a, b);
        EXPECT_TRUE(a.count(box) > 0);
        const QString cond = QStringLiteral("la.numero_lote IN (%1)").arg(
            [&] { QStringList l; for (qint64 n : lotsOfBox) l << QString::number(n); return l.join(QLatin1Char(',')); }());
        expectTotals(widened.result().totals, reference(boxesSql(1, QStringLiteral("DEMO"), cond, lotDaysSql(cond))).totals,
                     "widened");
    }
}

// The demo is shaped like a plant: boxes of two or three carcasses and of two lots, boxes sold and
// not shipped (no manifest, no movement), boxes in stock, a returned box shipped again, orders the
// demo user cannot see; every movement after its production.
TEST_F(TraceE2E, DemoDataIsPlantShaped)
{
    auto count = [](const char *sql) { return raw(QString::fromUtf8(sql)).value(0).toLongLong(); };
    EXPECT_GT(count("SELECT COUNT(*) FROM (SELECT id_lote_entrada FROM korva_pcp__quarteio GROUP BY id_lote_entrada"
                    " HAVING COUNT(*) >= 2)"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM (SELECT q.id_lote_entrada FROM korva_pcp__quarteio q"
                    " JOIN korva_pec__registro_abate r ON r.id_registro_abate = q.id_registro_abate"
                    " GROUP BY q.id_lote_entrada HAVING COUNT(DISTINCT r.id_lote_abate) >= 2)"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM korva_ven__item_pedido_lote ipl JOIN korva_ven__item_pedido itp"
                    " ON itp.sequencial_item_pedido = ipl.sequencial_item_pedido JOIN korva_ven__pedido p"
                    " ON p.sequencial_pedido = itp.sequencial_pedido"
                    " WHERE p.sequencial_romaneio IS NULL AND ipl.data_movimentacao IS NULL"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM korva_ven__item_pedido_lote ipl JOIN korva_ven__item_pedido itp"
                    " ON itp.sequencial_item_pedido = ipl.sequencial_item_pedido JOIN korva_ven__pedido p"
                    " ON p.sequencial_pedido = itp.sequencial_pedido"
                    " WHERE p.sequencial_romaneio IS NULL AND ipl.data_movimentacao IS NOT NULL"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM korva_pcp__lote_entrada WHERE id_item_pedido_lote IS NULL"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM (SELECT numero_caixa FROM korva_ven__item_pedido_lote GROUP BY numero_caixa"
                    " HAVING COUNT(*) >= 2)"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM korva_ven__pedido p WHERE p.codigo_empresa = 1 AND p.sequencial_regiao_venda"
                    " NOT IN (SELECT sequencial_regiao_venda FROM korva_fin__regiao_usuario WHERE usuario = 'DEMO')"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM korva_ven__item_pedido_lote ipl JOIN korva_pcp__lote_entrada le"
                    " ON le.id_item_pedido_lote = ipl.id_item_pedido_lote WHERE ipl.data_movimentacao < le.data_producao"), 0);
    // The same seed gives the same data.
    const QString again = gDir->filePath(QStringLiteral("again.db"));
    hostdb::DemoOptions o;
    o.boxes = 3000;
    o.seed = 7;
    hostdb::createDatabase(again, o);
    hostdb::test::RawDb a(demoPath()), b(again);
    for (const char *sum : {"SELECT COUNT(*), SUM(peso), SUM(IFNULL(data_movimentacao, 0)) FROM korva_ven__item_pedido_lote",
                            "SELECT COUNT(*), SUM(id_registro_abate) FROM korva_pcp__quarteio"})
        EXPECT_EQ(a.rows(QString::fromLatin1(sum)), b.rows(QString::fromLatin1(sum)));
}

// The PDF: the first page says what was searched and what was found, as the rows add up; each
// customer's footer and the overall total carry the rows' weights.
TEST_F(TraceE2E, PdfFirstPageAndCustomerTotals)
{
    const QStringList lots = busiestLots(1, 2);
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
    const QString all = pdfText(target.path);
    const QString first = all.section(QLatin1Char('\f'), 0, 0);
    EXPECT_TRUE(first.contains(QStringLiteral("Rastreio de Lote")));
    EXPECT_TRUE(first.contains(QStringLiteral("Lotes de abate: %1, %2").arg(lots[0], lots[1]))) << first.toStdString();
    const QString found = QStringLiteral("Expedido: %1 clientes, %2 caixas, %3 kg líquidos (%4 kg brutos)")
                              .arg(rows.size())
                              .arg(db::formatFloat(QStringLiteral("#,0"), double(t.boxes)),
                                   db::formatFloat(QStringLiteral("#,0.000"), t.net),
                                   db::formatFloat(QStringLiteral("#,0.000"), t.gross));
    EXPECT_TRUE(first.contains(found)) << found.toStdString() << "\n" << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Por ligação"))) << first.toStdString();
    // The delivered part of the listing: the not shipped boxes follow apart.
    const QString text = all.section(QStringLiteral("Ainda não expedido ("), 0, 0);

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
    const QRegularExpressionMatch total = QRegularExpression(QStringLiteral(
        "Total\\s+([\\d,]+)\\s+([\\d,]+)\\s+([\\d,]+\\.\\d{3})\\s+([\\d,]+\\.\\d{3})")).match(text);
    ASSERT_TRUE(total.hasMatch());
    EXPECT_EQ(total.captured(1).remove(QLatin1Char(',')).toLongLong(), t.boxes);
    EXPECT_EQ(total.captured(3), db::formatFloat(QStringLiteral("#,0.000"), t.net));
    // The mass balance on a page of its own after the customers, its total as the job has it.
    const QStringList pages = all.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    qsizetype balancePage = -1;
    for (qsizetype i = 0; i < pages.size(); ++i)
        if (pages[i].contains(QStringLiteral("Balanço de massa dos abates rastreados")))
            balancePage = i;
    ASSERT_GT(balancePage, 0) << "no balance page";
    EXPECT_FALSE(pages[balancePage].contains(QStringLiteral("Cliente:"))) << pages[balancePage].toStdString();
    EXPECT_LT(all.lastIndexOf(QStringLiteral("Total do cliente")), all.indexOf(QStringLiteral("Balanço de massa dos abates")));
    const trace::BalanceLine bt = job.result().balance.total();
    const QString produced = QStringLiteral("produzido %1 caixas, %2 kg")
                                 .arg(db::formatFloat(QStringLiteral("#,0"), double(bt.produced.boxes)),
                                      db::formatFloat(QStringLiteral("#,0.000"), bt.produced.kg));
    const QString balanceText = pages.mid(balancePage).join(QLatin1Char(' ')).simplified();
    EXPECT_TRUE(balanceText.contains(QStringLiteral("Balanço de massa, em tudo: Total: ") + produced))
        << produced.toStdString() << "\n" << balanceText.toStdString();
}

// CSV and XLSX through the exporters: one row per box group after the heading; the workbook's
// numbers are numbers and its dates dates.
TEST_F(TraceE2E, SpreadsheetsHoldOneTypedRowPerBoxGroup)
{
    const QString lot = busiestLots(2, 1).value(0);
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
              data = int(heading.indexOf(QStringLiteral("DATA_EXPEDICAO"))),
              expedida = int(heading.indexOf(QStringLiteral("EXPEDIDA")));
    ASSERT_GE(expedida, 0);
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
        // Boxes not shipped have no shipping day.
        EXPECT_EQ(r[data].toArray()[0].toString(),
                  r[expedida].toArray()[1].toString() == QLatin1String("1") ? QStringLiteral("datetime")
                                                                            : QStringLiteral("NoneType"));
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
    const QString otherCompanysLot = busiestLots(2, 1).value(0);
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
    const QString lot = busiestLots(2, 1).value(0);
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

namespace {

// The balance's reference, written from the rule over the base tables: every entry lot (sold or
// not) with its strongest link to the slaughter (as boxesSql: 1 quartering of a lot of
// `lotCondition`; 2 made on one of `days` at that plant; 3 its production-order item of that day and
// company) and where it is: 1 shipped (order on a manifest, box moved out), 2 sold not shipped,
// 3 never sold, 4 unplaced (its sale item or that item's order is gone). Per kind and place: boxes
// and kilograms (the entry lot's weight).
QString balanceSql(qint64 company, const QString &lotCondition, const QString &days)
{
    const QString sale = QStringLiteral(
        "SELECT 1 FROM korva_ven__item_pedido_lote ipl JOIN korva_ven__item_pedido itp"
        " ON itp.sequencial_item_pedido = ipl.sequencial_item_pedido JOIN korva_ven__pedido p"
        " ON p.sequencial_pedido = itp.sequencial_pedido WHERE ipl.id_item_pedido_lote = le.id_item_pedido_lote");
    return QStringLiteral(
               "SELECT kind, place, COUNT(*), SUM(IFNULL(peso, 0)) FROM (SELECT\n"
               "  CASE WHEN EXISTS (SELECT 1 FROM korva_pcp__quarteio q, korva_pec__registro_abate r, korva_pec__lote_abate la\n"
               "                     WHERE q.id_lote_entrada = le.id_lote_entrada AND r.id_registro_abate = q.id_registro_abate\n"
               "                       AND la.id_lote_abate = r.id_lote_abate AND (%2)) THEN 1\n"
               "       WHEN EXISTS (SELECT 1 FROM (%3) d WHERE le.data_abate >= d.dia AND le.data_abate < d.dia + 1\n"
               "                       AND IFNULL(le.codigo_sif, (SELECT sif FROM korva_fis__empresa WHERE codigo_empresa = %1)) = d.sif) THEN 2\n"
               "       WHEN EXISTS (SELECT 1 FROM korva_pcp__item_tabela_pcp it, korva_pcp__tabela_pcp tp, (%3) d\n"
               "                     WHERE it.id_item_tabela_pcp = le.id_item_tabela_pcp AND tp.id_tabela_pcp = it.id_tabela_pcp\n"
               "                       AND it.data_abate >= d.dia AND it.data_abate < d.dia + 1 AND tp.codigo_empresa = d.empresa) THEN 3\n"
               "  END kind,\n"
               "  CASE WHEN le.id_item_pedido_lote IS NULL THEN 3\n"
               "       WHEN NOT EXISTS (%4) THEN 4\n"
               "       WHEN EXISTS (%4 AND p.sequencial_romaneio IS NOT NULL AND ipl.data_movimentacao IS NOT NULL) THEN 1\n"
               "       ELSE 2 END place, le.peso\n"
               "  FROM korva_pcp__lote_entrada le) WHERE kind IS NOT NULL GROUP BY kind, place")
        .arg(company)
        .arg(lotCondition, days, sale);
}

} // namespace

// The mass balance on the plant-shaped demo (a copy where two sale items of the lot are gone, and
// company 2 has a lot of the same number slaughtered the same day, quartered into entry lots of
// other days): for a lot (with its possible boxes), its slaughter day and a team-mode company's lot,
// certain and possible apart, every figure against the reference (the plant's own lots: another
// company's lot is another slaughter); produced = shipped + sold not shipped + not sold + unplaced,
// in boxes and kilograms; the unplaced entry lots listed.
TEST_F(TraceE2E, MassBalanceAddsUpAgainstTheBaseTables)
{
    const QString copy = gDir->filePath(QStringLiteral("balanco.db"));
    ASSERT_TRUE(QFile::copy(demoPath(), copy));
    const QString lot = busiestLots(1, 1).value(0);
    const QString lotCond = QStringLiteral("la.codigo_empresa = 1 AND la.numero_lote = %1").arg(lot);
    QStringList gone;
    {
        hostdb::test::RawDb db(copy);
        gone = db.rows(QStringLiteral(
            "SELECT le.id_lote_entrada FROM korva_pcp__lote_entrada le JOIN korva_pcp__quarteio q"
            " ON q.id_lote_entrada = le.id_lote_entrada JOIN korva_pec__registro_abate r ON r.id_registro_abate = q.id_registro_abate"
            " JOIN korva_pec__lote_abate la ON la.id_lote_abate = r.id_lote_abate"
            " WHERE la.codigo_empresa = 1 AND %1 AND le.id_item_pedido_lote IS NOT NULL ORDER BY 1 LIMIT 2").arg(lotCond));
        ASSERT_EQ(gone.size(), 2);
        db.exec(QStringLiteral("DELETE FROM korva_ven__item_pedido_lote WHERE id_item_pedido_lote IN"
                               " (SELECT id_item_pedido_lote FROM korva_pcp__lote_entrada WHERE id_lote_entrada IN (%1))")
                    .arg(gone.join(QLatin1Char(','))));
    }
    const double abate = day(hostdb::test::RawDb(copy).rows(QStringLiteral(
        "SELECT CAST(la.data_abate AS INTEGER) FROM korva_pec__lote_abate la WHERE la.codigo_empresa = 1 AND %1").arg(lotCond)).value(0));
    {
        hostdb::test::RawDb db(copy);
        db.exec(QStringLiteral("INSERT INTO korva_pec__lote_abate VALUES (900002, 2, %1, %2, 1, 'Outra Planta')").arg(lot).arg(abate, 0, 'f', 0));
        db.exec(QStringLiteral("INSERT INTO korva_pec__registro_abate VALUES (900002, 900002, %1, 1)").arg(abate, 0, 'f', 0));
        db.exec(QStringLiteral("INSERT INTO korva_pcp__quarteio SELECT 900000 + le.id_lote_entrada, le.id_lote_entrada, 900002,"
                               " le.sequencial_produto FROM korva_pcp__lote_entrada le WHERE le.data_abate < %1 - 30"
                               " AND NOT EXISTS (SELECT 1 FROM korva_pcp__quarteio q WHERE q.id_lote_entrada = le.id_lote_entrada)"
                               " ORDER BY le.id_lote_entrada LIMIT 3").arg(abate, 0, 'f', 0));
        ASSERT_EQ(db.rows(QStringLiteral("SELECT COUNT(*) FROM korva_pcp__quarteio WHERE id_registro_abate = 900002")).value(0),
                  QStringLiteral("3"));
    }
    const QString lot2 = busiestLots(2, 1).value(0);

    delete gDb;
    gDb = nullptr;
    {
        HostDb session(copy, QStringLiteral("DEMO"));
        struct Case {
            std::string what;
            qint64 company;
            std::function<void(trace::TraceFilter &)> set;
            QString lotCondition, days;
            bool unplaced;
        };
        const QString dayCond = QStringLiteral("la.codigo_empresa = 1 AND la.data_abate >= %1 AND la.data_abate < %2")
                                    .arg(abate, 0, 'f', 0).arg(abate + 1, 0, 'f', 0);
        const QString lot2Cond = QStringLiteral("la.codigo_empresa = 2 AND la.numero_lote = %1").arg(lot2);
        const Case cases[] = {
            {"lot " + lot.toStdString(), 1, [&](auto &f) { f.lotes = {lot.toLongLong()}; }, lotCond, lotDaysSql(lotCond), true},
            {"slaughter day", 1, [&](auto &f) { f.abate = {true, abate, abate}; }, dayCond,
             QStringLiteral("SELECT %1 dia, 1234 sif, 1 empresa").arg(abate, 0, 'f', 0), true},
            {"company 2 lot " + lot2.toStdString(), 2, [&](auto &f) { f.lotes = {lot2.toLongLong()}; }, lot2Cond,
             lotDaysSql(lot2Cond), false},
        };
        for (const Case &c : cases) {
            TraceJob job;
            job.filter().empresa = c.company;
            c.set(job.filter());
            const TraceJob::Result &r = job.execute();
            ASSERT_EQ(r.outcome, TraceJob::Outcome::Ready) << c.what << ": " << r.message.toStdString();
            const trace::Balance &b = r.balance;
            ASSERT_TRUE(b.computed) << c.what;
            // want[part][place]: part 0 certain, 1 possible; place 1..4.
            trace::Mass want[2][5];
            for (const QString &row : hostdb::test::RawDb(copy).rows(balanceSql(c.company, c.lotCondition, c.days))) {
                const QStringList f = row.split(QLatin1Char('|'));
                trace::Mass &m = want[f[0] == QLatin1String("1") ? 0 : 1][f[1].toInt()];
                m.boxes += f[2].toLongLong();
                m.kg += f[3].toDouble();
            }
            for (int part = 0; part < 2; ++part) {
                const trace::BalanceLine &got = part == 0 ? b.certain.all : b.possible.all;
                const std::string at = c.what + (part == 0 ? " certain" : " possible");
                EXPECT_GT(got.produced.boxes, 0) << at << ": the demo should hold boxes for this case";
                const trace::Mass *places[5] = {&got.produced, &got.shipped, &got.soldNotShipped, &got.notSold, &got.unplaced};
                trace::Mass produced;
                for (int place = 1; place <= 4; ++place) {
                    EXPECT_EQ(places[place]->boxes, want[part][place].boxes) << at << " place " << place;
                    EXPECT_NEAR(places[place]->kg, want[part][place].kg, 1e-6) << at << " place " << place;
                    produced.boxes += want[part][place].boxes;
                    produced.kg += want[part][place].kg;
                }
                EXPECT_EQ(got.produced.boxes, produced.boxes) << at;
                EXPECT_NEAR(got.produced.kg, produced.kg, 1e-6) << at;
                // The products add up to the part's total.
                trace::Mass byProduct;
                for (const trace::BalanceLine &l : part == 0 ? b.certain.products : b.possible.products) {
                    byProduct.boxes += l.produced.boxes;
                    byProduct.kg += l.produced.kg;
                }
                EXPECT_EQ(byProduct.boxes, got.produced.boxes) << at;
                EXPECT_NEAR(byProduct.kg, got.produced.kg, 1e-6) << at;
            }
            QStringList listed;
            for (const trace::UnplacedBox &u : b.unplaced)
                listed << QString::number(u.entryLot);
            EXPECT_EQ(listed.size(), want[0][4].boxes + want[1][4].boxes) << c.what;
            if (c.unplaced) {
                for (const QString &id : gone)
                    EXPECT_TRUE(listed.contains(id)) << c.what << ": entry lot " << id.toStdString() << " not listed";
            }
        }
    }
    gDb = new HostDb(demoPath(), QStringLiteral("DEMO"));
}
