// The shipping report's six base texts, composed by the report's own composition from a filter state,
// run through the real data layer and the dialect bridge on a hand-built fixture whose answers are known.

#include "report_queries_fixture.h"

#include "reports/shipping/composition.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace hostdb::test;
using shipping::FilterState;

namespace {

// Joins one column over all rows in row order, so a single comparison checks the values, their
// number and the sorting. No rows give an empty string, and an absent column shows as <missing>
// instead of throwing.
QString col(const std::vector<Row> &rows, const QString &name)
{
    QStringList out;
    for (const Row &r : rows) {
        auto it = r.find(name);
        out << (it == r.end() ? QStringLiteral("<missing>") : it->second);
    }
    return out.join(QLatin1Char(','));
}

// The database is built once for the whole suite, and the tests only read from it, so they can run
// in any order. A test that wrote to it would change the answers of the others.
class ReportQueriesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        path = dir->filePath(QStringLiteral("fixture.db"));
        buildReportFixture(path);
    }
    static void TearDownTestSuite() { delete dir; }
    // The report's main query for the state, checked to start from the base text named.
    static std::vector<Row> run(const char *base, const FilterState &s, const QString &user = QStringLiteral("VE"),
                                std::vector<QString> *dates = nullptr)
    {
        const shipping::RunPlan plan = shipping::composeRun(s);
        // The composition picks the base text from the state by itself. This check makes sure a
        // case really exercises the text it names. It is an EXPECT because ASSERT cannot be used
        // in a function that returns a value.
        EXPECT_EQ(shipping::baseTextResource(plan.base) + QStringLiteral(".sql"), QString::fromLatin1(base));
        return runQuery(path, user, plan.main, dates);
    }
    static FilterState state(const char *base, qint64 empresa = 1)
    {
        return reportState(QString::fromLatin1(base), empresa);
    }

    static QTemporaryDir *dir;
    static QString path;
};
QTemporaryDir *ReportQueriesTest::dir = nullptr;
QString ReportQueriesTest::path;


// Manifest 100 carries only order 1001, whose four boxes cover the main ways a value is derived.
// The two boxes stored with 18 digits are shown with 16: 251205000000004001 becomes
// 2512050000000041, without the two zeros before the last digit. Codes stored with 16 digits are
// unchanged.
TEST_F(ReportQueriesTest, AnalyticRegionOneManifest)
{
    std::vector<QString> dates;
    FilterState s = state("analitico.sql");
    // The braces set the tick and the code, and leave the third member empty.
    s.romaneio = {true, 100, {}};
    const auto rows = run("analitico.sql", s, QStringLiteral("VE"), &dates);
    // Fatal on a wrong count, because rows.front() further down needs at least one row.
    ASSERT_EQ(rows.size(), 4u);
    // Sorted by order, line, origin production date.
    EXPECT_EQ(col(rows, "CAIXA"), "2512050000000041,2512050000000031,2512060000001001,2512060000002002");
    // The first two boxes are quartered and take the date of their slaughter record, D-7 and D-4,
    // not the D-3 of their own lot. The last uses its lot's second date, D-2; the third has none
    // there and falls back to the first, D-3.
    EXPECT_EQ(col(rows, "PRODUCAO_ORIGEM"), "02/12/2025,05/12/2025,06/12/2025,07/12/2025");
    // A code stored for the lot's table item wins, as with TAB-CODE-1. Otherwise the code is built
    // from a four-digit number and a date: 77 and 03/12/25 give 0077031225. Where the lot has no
    // number of its own, the company's 1234 is used.
    EXPECT_EQ(col(rows, "RASTREABILIDADE"), "0077031225ØØØØ,1234051225ØØØØ,TAB-CODE-1,1234041225ØØØØ");
    // A gross weight stored with the lot is taken as it is, as in the last box with 20. Otherwise
    // it is the net weight plus the lot's tare: 90.25 + 1.5 = 91.75.
    EXPECT_EQ(col(rows, "PESO_BRUTO"), "91.75,96.5,21.5,20");
    EXPECT_EQ(col(rows, "PESO"), "90.25,95,20.5,19.5");
    // The last lot has no quantity stored and must show 0, not <null>.
    EXPECT_EQ(col(rows, "QUANTIDADE"), "1,1,5,0");
    EXPECT_EQ(col(rows, "PRATELEIRA"), "<null>,<null>,A/2/3/4,<null>");
    EXPECT_EQ(col(rows, "ID_TABELA_PCP"), "<null>,<null>,50,50");
    EXPECT_EQ(col(rows, "TIPO_CLASSIFICACAO"), "CCO,CCO,COR,COR");
    // This column and the next carry no time part because they arrive as text already formatted;
    // render would have appended 00:00:00 to a date value.
    EXPECT_EQ(col(rows, "PRODUCAO"), "06/12/2025,06/12/2025,06/12/2025,06/12/2025");
    EXPECT_EQ(col(rows, "VALIDADE"), "25/12/2025,24/12/2025,18/01/2026,19/01/2026");
    EXPECT_EQ(col(rows, "MOVIMENTACAO"), "09/12/2025 06:00:00,09/12/2025 06:00:00,09/12/2025 06:00:00,09/12/2025 12:00:00");
    const Row &r = rows.front();
    EXPECT_EQ(r.at("NUMERO_PEDIDO"), "1001");
    EXPECT_EQ(r.at("NUMERO_ROMANEIO"), "100");
    EXPECT_EQ(r.at("DATA_PEDIDO"), "04/12/2025 00:00:00");
    EXPECT_EQ(r.at("RAZAO_CLIENTE"), "Cliente A");
    EXPECT_EQ(r.at("MOTORISTA"), "Motorista Zé");
    EXPECT_EQ(r.at("CODIGO_MOTORISTA"), "900");
    EXPECT_EQ(r.at("PLACA"), "ABC1D23");
    EXPECT_EQ(r.at("NUMERO_CONTAINER"), "-");
    EXPECT_EQ(r.at("NOTA_SAIDA"), "5001");
    EXPECT_EQ(r.at("DESCRIÇÃO_AGENTE"), "Rep Um");
    // The stored note starts with three blanks. A length of exactly 100 that begins with "Entrega"
    // shows that it is trimmed before it is cut; the other order would leave 97 characters.
    EXPECT_EQ(r.at("OBSERVACAO").size(), 100);
    EXPECT_TRUE(r.at("OBSERVACAO").startsWith("Entrega agendada"));
    // Date columns, computed ones included, come back as date-times.
    for (const char *c : {"DATA_PEDIDO", "DATA_FATURAMENTO", "MOVIMENTACAO"})
        EXPECT_NE(std::find(dates.begin(), dates.end(), QString::fromLatin1(c)), dates.end()) << c;
}

TEST_F(ReportQueriesTest, OuterJoinedManifestDriverAndInvoiceMayBeMissing)
{
    FilterState s = state("analitico.sql");
    // Order 1003 has no manifest and no invoice, yet its box must still appear, with those columns
    // empty. The container is the exception and shows a dash.
    s.pedido = {true, 1003, {}};
    auto rows = run("analitico.sql", s);
    ASSERT_EQ(rows.size(), 1u);
    for (const char *c : {"NUMERO_ROMANEIO", "PLACA", "MOTORISTA", "CODIGO_MOTORISTA", "NOTA_SAIDA", "DATA_FATURAMENTO"})
        EXPECT_EQ(rows[0].at(c), "<null>") << c;
    EXPECT_EQ(rows[0].at("NUMERO_CONTAINER"), "-");

    // Manifest without driver, with a container; the box without an entry lot is left out.
    FilterState m = state("analitico.sql");
    // Order 1002 on this manifest has two boxes, 5 and 6, but only box 6 has an entry lot.
    m.romaneio = {true, 200, {}};
    rows = run("analitico.sql", m);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("CAIXA"), "2512060000006001");
    EXPECT_EQ(rows[0].at("MOTORISTA"), "<null>");
    EXPECT_EQ(rows[0].at("NUMERO_CONTAINER"), "MSKU1");
    // In region mode the box's own weight of 28 is shown, although its lot has origin E and weighs
    // 30. The gross weight adds the lot's tare of 0.5.
    EXPECT_EQ(rows[0].at("PESO"), "28");
    EXPECT_EQ(rows[0].at("PESO_BRUTO"), "28.5");
}

// Company 1 has six boxes with an entry lot. VE sees all six, V0 loses the one in region 2, and VZ
// and NE see none. Company 2 works by team: VE belongs to team 10 and sees the box of order 2001
// but not that of order 2002, which is team 20.
TEST_F(ReportQueriesTest, AccessRulesOfEachMode)
{
    struct Case {
        const char *base;
        double empresa;
        const char *user;
        size_t rows;
    } cases[] = {
        {"analitico.sql", 1, "VE", 6},  {"analitico.sql", 1, "V0", 5},  {"analitico.sql", 1, "VZ", 0},
        {"analitico.sql", 1, "NE", 0},  {"sintetico.sql", 1, "V0", 5},  {"sintetico_rast.sql", 1, "VZ", 0},
        {"analitico_equipe.sql", 2, "VE", 1}, {"analitico_equipe.sql", 2, "V0", 0},
        {"sintetico_equipe.sql", 2, "VE", 1}, {"sintetico_equipe_rast.sql", 2, "NE", 0},
    };
    for (const Case &c : cases) {
        FilterState s = state(c.base, qint64(c.empresa));
        // The window is wider than all movements in the fixture, so it removes nothing and the
        // counts depend on the access rules alone.
        s.movimento = {true, D - 10, D + 10};
        const bool synthetic = s.layout == shipping::Layout::Sintetico;
        s.quebra = shipping::Quebra::Pedido;
        const auto rows = run(c.base, s, QString::fromLatin1(c.user));
        if (!synthetic) {
            EXPECT_EQ(rows.size(), c.rows) << c.base << " " << c.user;
        } else {
            // A synthetic row can stand for several boxes, so box counts are summed instead of
            // counting rows. With no rows the sum stays 0, which is what the refused users expect.
            double boxes = 0;
            for (const Row &r : rows)
                boxes += r.at("QTDE_LOTE").toDouble();
            EXPECT_EQ(boxes, double(c.rows)) << c.base << " " << c.user;
        }
    }
}

TEST_F(ReportQueriesTest, ShownProductFollowsExibeProdExpedicao)
{
    // Team mode, company 2 (EXIBE_PROD_EXPEDICAO = 1): the lot's product and line are shown and filtered.
    FilterState s = state("analitico_equipe.sql", 2);
    // Order 2001 asks for product 101, but its box entered stock as 303. Filtering by 303 finds
    // it, and filtering by 101 further down finds nothing, so the filter follows the product that
    // is shown.
    s.produto = {true, 303, {}};
    auto rows = run("analitico_equipe.sql", s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("COD_PRODUTO"), "303");
    EXPECT_EQ(rows[0].at("DESC_PRODUTO"), "Acém");
    EXPECT_EQ(rows[0].at("CODIGO_LINHA"), "7");
    EXPECT_EQ(rows[0].at("CAIXA"), "2512070000008011");
    EXPECT_EQ(rows[0].at("PESO"), "25");         // origin E: the lot's weight
    EXPECT_EQ(rows[0].at("PESO_BRUTO"), "26");
    s.produto.code = 101;
    EXPECT_TRUE(run("analitico_equipe.sql", s).empty());

    // Company 1 (EXIBE_PROD_EXPEDICAO = 0): the ordered product.
    FilterState one = state("analitico.sql");
    one.produto = {true, 303, {}};
    rows = run("analitico.sql", one);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("CODIGO_LINHA"), "7");
}

// The four synthetic texts differ in what they give for traceability and weight. For the same box
// in company 2, the plain team text shows the lot's weight of 25 and a single blank, while the
// traceability variant shows the box's 22. Both add the tare of 1 for the gross weight.
TEST_F(ReportQueriesTest, SyntheticTextsTraceabilityAndWeights)
{
    struct Case {
        const char *base;
        double empresa;
        const char *traceability;
        const char *peso;
        const char *pesoBruto;
    } cases[] = {
        {"sintetico.sql", 1, "<null>,<null>,-,1234051225ØØØØ", "20.5,19.5,90.25,95", "21.5,20,91.75,96.5"},
        {"sintetico_rast.sql", 1, "TAB-CODE-1,-,0077031225ØØØØ,1234051225ØØØØ", "20.5,19.5,90.25,95", "21.5,20,91.75,96.5"},
        {"sintetico_equipe.sql", 2, " ", "25", "26"},
        {"sintetico_equipe_rast.sql", 2, "<null>", "22", "23"},
    };
    for (const Case &c : cases) {
        const bool region = c.empresa == 1;
        FilterState s = state(c.base, qint64(c.empresa));
        s.quebra = shipping::Quebra::Linha;
        if (region)
            s.romaneio = {true, 100, {}};
        else
            s.movimento = {true, D - 10, D + 10};
        const auto rows = run(c.base, s);
        EXPECT_EQ(col(rows, "RASTREABILIDADE"), QString::fromUtf8(c.traceability)) << c.base;
        EXPECT_EQ(col(rows, "PESO"), QString::fromLatin1(c.peso)) << c.base;
        EXPECT_EQ(col(rows, "PESO_BRUTO"), QString::fromLatin1(c.pesoBruto)) << c.base;
        // Break by line: the ordered product's line code.
        EXPECT_EQ(col(rows, "QUEBRA_REL"), region ? "3,3,3,3" : "3") << c.base;
        // Guards the access to rows[0] on the next line.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].size(), 17u) << c.base;
    }
}

TEST_F(ReportQueriesTest, SyntheticBreakByOrderWithDetailColumns)
{
    FilterState s = state("sintetico.sql");
    s.quebra = shipping::Quebra::Pedido;
    s.pedido = {true, 1001, {}};
    const auto rows = run("sintetico.sql", s);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(col(rows, "QUEBRA_REL"), "1001,1001,1001,1001");
    EXPECT_EQ(col(rows, "COD_PRODUTO"), "101,101,202,202");
    // Breaking by order adds customer, driver, container and other detail columns: 25 here against
    // 17 when breaking by line.
    EXPECT_EQ(rows[0].size(), 25u);
    EXPECT_EQ(rows[0].at("RAZAO_CLIENTE"), "Cliente A");
    EXPECT_EQ(rows[0].at("MOTORISTA"), "Motorista Zé");
    EXPECT_EQ(rows[0].at("NUMERO_CONTAINER"), "-");
    EXPECT_EQ(rows[0].at("DESCRIÇÃO_AGENTE"), "Rep Um");
}

// Each case ticks a single filter on an otherwise unticked state, so a wrong list points at that
// filter. Box 5 never appears in any list, because it has no entry lot.
TEST_F(ReportQueriesTest, EveryFilterLine)
{
    // Ranges include both ends but differ in precision. Packing from D-3 to D-3 matches times such
    // as D-3+0.6, so whole days count. Movement compares the exact time: an end of D+0.5 keeps the
    // box moved at noon, and D+0.4999 drops it. Production uses the origin date, which is why the
    // two quartered boxes fall within D-7 to D-4 although their lots are dated D-3.
    struct Case {
        const char *what;
        std::function<void(FilterState &)> tick;
        const char *boxes;   // CAIXA of the rows, sorted as the report sorts them
    } cases[] = {
        {"region", [](FilterState &s) { s.regiao = {true, 2, {}}; }, "2512060000006001"},
        {"agent", [](FilterState &s) { s.agente = {true, 2, {}}; }, "2512060000006001"},
        {"customer", [](FilterState &s) { s.cliente = {true, 1, {}}; },
         "2512050000000041,2512050000000031,2512060000001001,2512060000002002,2512060000007001"},
        {"lines", [](FilterState &s) { s.linhas = {true, QStringLiteral("7, 12")}; },
         "2512060000006001,2512060000007001"},
        {"box", [](FilterState &s) { s.caixa = {true, QStringLiteral("2512060000001001")}; }, "2512060000001001"},
        {"packing", [](FilterState &s) { s.etiqueta = {true, D - 3, D - 3}; },
         "2512050000000041,2512050000000031,2512060000001001,2512060000002002"},
        {"movement, both ends included", [](FilterState &s) { s.movimento = {true, D + 0.25, D + 0.5}; },
         "2512050000000041,2512050000000031,2512060000001001,2512060000002002"},
        {"movement", [](FilterState &s) { s.movimento = {true, D + 0.25, D + 0.4999}; },
         "2512050000000041,2512050000000031,2512060000001001"},
        {"invoicing", [](FilterState &s) { s.faturamento = {true, D, D}; },
         "2512050000000041,2512050000000031,2512060000001001,2512060000002002"},
        {"factory unit", [](FilterState &s) { s.unidadeFabril = {true, QStringLiteral("002")}; }, "2512060000002002"},
        {"production order", [](FilterState &s) { s.op = {true, 50, {}}; }, "2512060000001001,2512060000002002"},
        {"production date", [](FilterState &s) { s.producao = {true, D - 7, D - 4}; },
         "2512050000000041,2512050000000031,2512060000007001"},
        {"product", [](FilterState &s) { s.produto = {true, 404, {}}; }, "2512060000007001"},
        {"nothing matches", [](FilterState &s) { s.romaneio = {true, 999, {}}; }, ""},
    };
    for (const Case &c : cases) {
        // A new state for each case keeps the tick of one filter from carrying over into the next.
        FilterState s = state("analitico.sql");
        c.tick(s);
        const auto rows = run("analitico.sql", s);
        EXPECT_EQ(col(rows, "CAIXA"), QString::fromLatin1(c.boxes)) << c.what;
    }
}

TEST_F(ReportQueriesTest, SlaughterLotSummary)
{
    FilterState s = state("analitico.sql");
    s.romaneio = {true, 100, {}};
    std::vector<QString> dates;
    // The summary is a query of its own and not the plan's main one, so this calls runQuery
    // directly and skips the base text check in run().
    const auto rows = runQuery(path, QStringLiteral("VE"), shipping::composeResumoAbate(s), &dates);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(col(rows, "NUMERO_LOTE"), "501,502");
    EXPECT_EQ(col(rows, "ORIGEM"), "Fazenda A,Fazenda B");
    EXPECT_EQ(col(rows, "DATA_PRODUCAO"), "06/12/2025 00:00:00,06/12/2025 00:00:00");
    EXPECT_EQ(col(rows, "DATA_ABATE"), "05/12/2025 00:00:00,03/12/2025 00:00:00");
    // Both lots show 24/12 and 25/12, which are D+15 and D+16, the expiry dates of the two
    // quartered boxes on the manifest. The other two boxes expire at D+40 and D+41 and do not
    // widen the range.
    EXPECT_EQ(col(rows, "MENOR_DATA_VALIDADE"), "24/12/2025 00:00:00,24/12/2025 00:00:00");
    EXPECT_EQ(col(rows, "MAIOR_DATA_VALIDADE"), "25/12/2025 00:00:00,25/12/2025 00:00:00");
    // Computed minimum and maximum dates must also be typed as dates; otherwise they would be
    // rendered as bare day numbers.
    for (const char *c : {"DATA_PRODUCAO", "DATA_ABATE", "MENOR_DATA_VALIDADE", "MAIOR_DATA_VALIDADE"})
        EXPECT_NE(std::find(dates.begin(), dates.end(), QString::fromLatin1(c)), dates.end()) << c;
}

} // namespace
