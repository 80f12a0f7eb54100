// The recall trace on a fixture database of its own, for what the demo data does not hold: a box
// shipped twice (returned and shipped again from stock), a slaughter lot whose boxes left two
// companies, users restricted to some regions or sales teams, a lot without shipped boxes. Each
// case is also run through the shipping report, which must show the same customers and weights.
#include "trace_fixture.h"

#include "../../support/raw_sql.h"
#include "db/calendar.h"
#include "reports/shipping/job.h"

#include <memory>

using namespace tracetest;
using trace::TraceJob;

namespace {

QTemporaryDir *gDir = nullptr;

QString fixturePath() { return gDir->filePath(QStringLiteral("casos.db")); }

const double kAbate = db::daysFromCivil(QDate(2026, 11, 2));

// Region mode company 1: customer 10001 in region 1, 10002 in region 2. Team mode company 2:
// customer 10003 ordered through team 1, 10004 through team 2. Lot 500 (company 1's) went to all
// four; lot 600 has no shipped box. Box 2611030000001001 went to 10001, came back, and left again
// from stock to 10002.
void buildFixture()
{
    hostdb::createEmptyDatabase(fixturePath(), QString());
    hostdb::test::RawDb db(fixturePath());
    const QString a = QString::number(kAbate, 'f', 0);
    const QStringList sql = {
        "INSERT INTO korva_fis__empresa VALUES (1, 'Frigorifico Um Ltda', NULL, 'Cuiaba', 'MT', 1234, NULL)",
        "INSERT INTO korva_fis__empresa VALUES (2, 'Frigorifico Dois S/A', NULL, 'Goiania', 'GO', 2517, NULL)",
        "INSERT INTO korva_ven__parametros VALUES (1, 'R', 0)",
        "INSERT INTO korva_ven__parametros VALUES (2, 'E', 0)",
        "INSERT INTO korva__usuario VALUES ('TODAS', 'Ve todas'), ('REG', 'Regiao 1 e equipe 1'), ('SEMFUNC', 'Sem funcionario')",
        "INSERT INTO korva__usuario_empresa VALUES ('TODAS', 1), ('TODAS', 2), ('REG', 1), ('REG', 2), ('SEMFUNC', 1)",
        "INSERT INTO korva_rh__funcionario VALUES (1, 'Ve todas', 'TODAS', 1), (2, 'Regiao 1', 'REG', 0)",
        "INSERT INTO korva_fin__regiao_venda VALUES (1, 'Norte'), (2, 'Sul')",
        "INSERT INTO korva_fin__regiao_usuario VALUES (1, 'REG')",
        "INSERT INTO korva_ven__equipe_venda VALUES (1, 'Varejo', 2), (2, 'Atacado', 2)",
        "INSERT INTO korva_ven__equipe_venda_usuario VALUES (1, 'TODAS'), (2, 'TODAS'), (1, 'REG')",
        "INSERT INTO korva_fin__cliente VALUES (10001, 'Acougue Alfa Ltda', 'Belem', 'PA'), "
        "(10002, 'Mercado Beta S/A', 'Porto Alegre', 'RS'), (10003, 'Casa de Carnes Gama', 'Anapolis', 'GO'), "
        "(10004, 'Atacadao Delta', 'Brasilia', 'DF')",
        "INSERT INTO korva_fin__representante VALUES (301, 'Representante')",
        "INSERT INTO korva_ven__linha VALUES (1, 1, 'Bovinos', 'BOV')",
        "INSERT INTO korva_ven__produto VALUES (1, 4001, 'Quarto Traseiro Bovino', 1, 1, 'CCO')",
        "INSERT INTO korva_pec__lote_abate VALUES (1, 1, 500, {a}, 1, 'Fazenda Boa Vista'), "
        "(2, 1, 600, {a} + 1, 1, 'Fazenda Santa Rita')",
        "INSERT INTO korva_pec__registro_abate VALUES (1, 1, {a}, 1), (2, 1, {a}, 2), (3, 2, {a} + 1, 1)",
        // Orders: (order, company, manifest, issued, invoiced, customer, agent, region, team, notes).
        "INSERT INTO korva_ven__pedido VALUES (50001, 1, NULL, {a} + 2, {a} + 3, 10001, 301, 1, NULL, NULL), "
        "(50002, 1, NULL, {a} + 6, {a} + 7, 10002, 301, 2, NULL, NULL), "
        "(50003, 2, NULL, {a} + 2, {a} + 3, 10003, 301, 1, 1, NULL), "
        "(50004, 2, NULL, {a} + 2, {a} + 3, 10004, 301, 1, 2, NULL)",
        "INSERT INTO korva_mat__nota_saida VALUES (1, 50001, 100001, '1', {a} + 3), (2, 50002, 100002, '1', {a} + 7)",
        "INSERT INTO korva_ven__item_pedido VALUES (1, 50001, 1, 2), (2, 50002, 1, 1), (3, 50003, 1, 1), (4, 50004, 1, 1)",
        // Boxes: (id, item, product, number, weight, quantity, moved, shelf).
        "INSERT INTO korva_ven__item_pedido_lote VALUES "
        "(1, 1, 1, '2611030000001001', 101.5, 1, {a} + 3.4, NULL), "
        "(2, 2, 1, '2611030000001001', 101.5, 1, {a} + 7.4, NULL), "
        "(3, 1, 1, '2611030000003001', 98.25, 1, {a} + 3.4, NULL), "
        "(4, 3, 1, '2611030000004011', 97.0, 1, {a} + 3.5, NULL), "
        "(5, 4, 1, '2611030000005011', 95.125, 1, {a} + 3.5, NULL)",
        // Entry lots: (id, box, product, pcp item, origin, produced, printed, label, expiry, slaughter,
        // sif, weight, standard weight, tare, pieces). The second shipment of box 1 left from stock,
        // weighed again; so did box 4.
        "INSERT INTO korva_pcp__lote_entrada VALUES "
        "(1, 1, 1, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, {a}, NULL, 101.5, NULL, 1.2, 8), "
        "(2, 2, 1, NULL, 'E', {a} + 1, NULL, {a} + 1.5, {a} + 60, {a}, NULL, 100.75, NULL, 1.2, 8), "
        "(3, 3, 1, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, {a}, NULL, 98.25, NULL, 1.1, 7), "
        "(4, 4, 1, NULL, 'E', {a} + 1, NULL, {a} + 1.5, {a} + 60, {a}, NULL, 96.5, NULL, 0.9, 6), "
        "(5, 5, 1, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, {a}, NULL, 95.125, NULL, 1.0, 5)",
        "INSERT INTO korva_pcp__quarteio VALUES (1, 1, 1, 1), (2, 2, 1, 1), (3, 3, 2, 1), (4, 4, 1, 1), (5, 5, 2, 1)",
    };
    for (QString s : sql)
        db.exec(s.replace(QStringLiteral("{a}"), a));
}

class TraceCases : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ensureApp();
        gDir = new QTemporaryDir;
        buildFixture();
    }
    static void TearDownTestSuite() { delete gDir; }

    db::FormatSettings::Scope locale{db::FormatSettings::point()};
    std::unique_ptr<HostDb> session;

    void logIn(const char *user)
    {
        session.reset();
        session = std::make_unique<HostDb>(fixturePath(), QString::fromLatin1(user));
    }

    static std::map<qint64, Sums> trace(qint64 company, qint64 lot, TraceJob::Outcome expected = TraceJob::Outcome::Ready)
    {
        TraceJob job;
        job.filter().empresa = company;
        job.filter().lotes = {lot};
        const TraceJob::Result &r = job.execute();
        EXPECT_EQ(r.outcome, expected) << r.message.toStdString();
        if (r.outcome != TraceJob::Outcome::Ready)
            return {};
        const std::map<qint64, Sums> rows = perCustomer(job);
        EXPECT_EQ(r.totals.customers, qint64(rows.size()));
        return rows;
    }

    // The shipping report's rows of the company for the logged-in user, every movement date.
    static std::map<qint64, Sums> shippingRows(qint64 company)
    {
        shipping::ShippingJob job;
        EXPECT_TRUE(job.selectCompany(company));
        shipping::FilterState &s = job.state();
        s.romaneio.ticked = false;
        s.movimento = {true, kAbate - 30, kAbate + 30};
        std::map<qint64, Sums> out;
        if (job.execute().outcome != shipping::ShippingJob::Outcome::Ready)
            return out;
        for (db::Query &q = job.rows(); !q.eof(); q.next()) {
            Sums &t = out[q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asInteger()];
            t.boxes += 1;
            t.pieces += q.fieldByName(QStringLiteral("QUANTIDADE")).asFloat();
            t.net += q.fieldByName(QStringLiteral("PESO")).asFloat();
            t.gross += q.fieldByName(QStringLiteral("PESO_BRUTO")).asFloat();
        }
        return out;
    }

    static std::set<qint64> customers(const std::map<qint64, Sums> &m)
    {
        std::set<qint64> out;
        for (const auto &[c, s] : m)
            out.insert(c);
        return out;
    }
};

// The returned box counts once with each customer it was shipped to, with that shipment's
// weights; the lot's boxes shipped by the other company count there, not with the lot's company.
TEST_F(TraceCases, BoxShippedTwiceAndLotSplitAcrossCompaniesCountWhereShipped)
{
    logIn("TODAS");
    const std::map<qint64, Sums> one = trace(1, 500);
    EXPECT_EQ(customers(one), (std::set<qint64>{10001, 10002}));
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one.at(10001).boxes, 2);
    EXPECT_NEAR(one.at(10001).net, 101.5 + 98.25, 1e-9);
    EXPECT_EQ(one.at(10002).boxes, 1);
    EXPECT_NEAR(one.at(10002).net, 101.5, 1e-9);   // region mode: the shipped box's weight
    EXPECT_NEAR(one.at(10002).gross, 1.2 + 101.5, 1e-9);

    const std::map<qint64, Sums> two = trace(2, 500);
    EXPECT_EQ(customers(two), (std::set<qint64>{10003, 10004}));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NEAR(two.at(10003).net, 96.5, 1e-9);    // team mode: a box from stock weighs its entry lot
    EXPECT_NEAR(two.at(10003).gross, 0.9 + 96.5, 1e-9);
    EXPECT_NEAR(two.at(10004).net, 95.125, 1e-9);

    // The shipping report counts the same boxes the same way, company by company.
    expectSame(one, shippingRows(1), "company 1");
    expectSame(two, shippingRows(2), "company 2");
}

// Users see exactly the customers the shipping report shows them: regions granted in region mode,
// sales teams in team mode; a user without an employee row sees nothing in region mode.
TEST_F(TraceCases, RestrictedUsersSeeOnlyTheirCustomers)
{
    struct Case {
        const char *user;
        qint64 company;
        std::set<qint64> customers;   // empty: nothing to trace
    };
    const Case cases[] = {
        {"TODAS", 1, {10001, 10002}},
        {"REG", 1, {10001}},
        {"REG", 2, {10003}},
        {"TODAS", 2, {10003, 10004}},
        {"SEMFUNC", 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " company " + std::to_string(c.company));
        logIn(c.user);
        const std::map<qint64, Sums> traced =
            trace(c.company, 500, c.customers.empty() ? TraceJob::Outcome::Empty : TraceJob::Outcome::Ready);
        EXPECT_EQ(customers(traced), c.customers);
        const std::map<qint64, Sums> shipped = shippingRows(c.company);
        EXPECT_EQ(customers(shipped), c.customers);
        if (!c.customers.empty())
            expectSame(traced, shipped, c.user);
    }
}

// A lot that exists but shipped nothing, and the search texts of the lot's side: the message of an
// empty run names what was searched.
TEST_F(TraceCases, LotWithoutShippedBoxesAndOriginSearch)
{
    logIn("TODAS");
    TraceJob job;
    job.filter().empresa = 1;
    job.filter().lotes = {600};
    EXPECT_EQ(job.execute().outcome, TraceJob::Outcome::Empty);
    EXPECT_EQ(job.result().message, QStringLiteral("Nenhuma caixa expedida encontrada para Lote de abate: 600."));

    // Part of the origin, any case, finds lot 500's boxes; a quote in it is only text.
    job.filter() = {};
    job.filter().empresa = 1;
    job.filter().origem = QStringLiteral("boa VISTA");
    ASSERT_EQ(job.execute().outcome, TraceJob::Outcome::Ready);
    EXPECT_EQ(job.result().totals.boxes, 3);
    job.filter().origem = QStringLiteral("Boa' Vista");
    EXPECT_EQ(job.execute().outcome, TraceJob::Outcome::Empty);
    EXPECT_EQ(job.result().message,
              QStringLiteral("Nenhuma caixa expedida encontrada para Origem contendo \"Boa' Vista\"."));

    // The slaughter day of lot 500 and its box number.
    job.filter() = {};
    job.filter().empresa = 1;
    job.filter().abate = {true, kAbate, kAbate};
    ASSERT_EQ(job.execute().outcome, TraceJob::Outcome::Ready);
    EXPECT_EQ(job.result().totals.boxes, 3);
    job.filter() = {};
    job.filter().empresa = 1;
    job.filter().caixa = QStringLiteral("2611030000001001");
    ASSERT_EQ(job.execute().outcome, TraceJob::Outcome::Ready);
    EXPECT_EQ(job.result().totals.boxes, 2);
    EXPECT_EQ(job.result().totals.customers, 2);
}

} // namespace
