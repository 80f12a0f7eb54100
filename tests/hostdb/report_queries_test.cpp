// The shipping report's six base texts, with the report form's filter lines and tails, run through
// the real data layer and the dialect bridge on a hand-built fixture whose answers are known.

#include "report_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hostdb::test;

namespace {

using Params = std::map<QString, db::Value>;

// Builds a floating value, also for whole-number parameters such as company and order numbers.
db::Value num(double v) { return db::Value::floating(v); }
db::Value txt(const char *s) { return db::Value::text(QString::fromUtf8(s)); }
// The whole part counts days from the same base as D = 46000 (09/12/2025) and the fraction is the
// time: D + 0.25 is 06:00 and D + 0.5 is noon.
db::Value day(double v) { return db::Value::dateTime(v); }

// Joins one column over the rows, in result order, so that a single comparison covers values,
// order and row count. A column the query did not return shows as "<missing>", which keeps it
// apart from "<null>", a column that came back null. No rows give an empty string.
QString col(const std::vector<Row> &rows, const QString &name)
{
    QStringList out;
    for (const Row &r : rows) {
        auto it = r.find(name);
        out << (it == r.end() ? QStringLiteral("<missing>") : it->second);
    }
    return out.join(QLatin1Char(','));
}

// The tests share one fixture file, built before the first of them and reached through the static
// path, so a test must not change its data.
class ReportQueriesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        path = dir->filePath(QStringLiteral("fixture.db"));
        buildReportFixture(path);
    }
    // QTemporaryDir removes its folder when deleted, and the fixture file with it.
    static void TearDownTestSuite() { delete dir; }
    void SetUp() override
    {
        // A skip raised in SetUp also keeps the test body from running, so absent texts show as
        // skipped tests and not as failed queries.
        if (!shippingSqlPresent())
            GTEST_SKIP() << "shipping report SQL texts not present yet";
    }
    // Composes the text and runs it as user. VE may see all regions, so tests that are not about
    // access leave the default. If dates is given, it receives the names of the columns that came
    // back as date-times.
    static std::vector<Row> run(const Composition &c, Params params, const QString &user = QStringLiteral("VE"),
                                std::vector<QString> *dates = nullptr)
    {
        return runQuery(path, user, compose(c), params, dates);
    }

    static QTemporaryDir *dir;
    static QString path;
};
QTemporaryDir *ReportQueriesTest::dir = nullptr;
QString ReportQueriesTest::path;

// These lines begin with AND because they are appended to a WHERE list that already has
// conditions.
const QString kRom = QStringLiteral("  AND PED.SEQUENCIAL_ROMANEIO = :SEQ_ROM");
const QString kPed = QStringLiteral("  AND PED.SEQUENCIAL_PEDIDO = :SEQ_PED");
// BETWEEN takes both ends, so a movement at exactly :DT_MOVIM_FIM is included.
const QString kMov = QStringLiteral("  AND IPL.DATA_MOVIMENTACAO between :DT_MOVIM_INI and :DT_MOVIM_FIM");
// EXIBE_PROD_EXPEDICAO = 1 compares the code from PRD_EXP; any other value, null included,
// compares the one from PRD_PED.
const QString kProd = QStringLiteral("  AND DECODE(PRM.EXIBE_PROD_EXPEDICAO, 1, PRD_EXP.CODIGO_PRODUTO, PRD_PED.CODIGO_PRODUTO) = :COD_PROD");

TEST_F(ReportQueriesTest, AnalyticRegionOneManifest)
{
    std::vector<QString> dates;
    // The Composition fields left out stay false: no production-date condition, no extra sort
    // line, no detail columns.
    const auto rows = run({QStringLiteral("analitico.sql"), {kRom}}, {{"EMPRESA", num(1)}, {"SEQ_ROM", num(100)}},
                          QStringLiteral("VE"), &dates);
    // Stops on a wrong count, as rows.front() below needs at least one row.
    ASSERT_EQ(rows.size(), 4u);
    // Sorted by order, line, origin production date.
    EXPECT_EQ(col(rows, "CAIXA"), "2512050000000041,2512050000000031,2512060000001001,2512060000002002");
    // These cells carry no time, while render writes a date column with one (compare
    // MOVIMENTACAO), so the query hands them over as text.
    EXPECT_EQ(col(rows, "PRODUCAO_ORIGEM"), "02/12/2025,05/12/2025,06/12/2025,07/12/2025");
    EXPECT_EQ(col(rows, "RASTREABILIDADE"), "0077031225ØØØØ,1234051225ØØØØ,TAB-CODE-1,1234041225ØØØØ");
    // Gross weight exceeds the net weight in PESO by 1.5, 1.5, 1 and 0.5; for the first box 91.75
    // - 90.25 = 1.5.
    EXPECT_EQ(col(rows, "PESO_BRUTO"), "91.75,96.5,21.5,20");
    EXPECT_EQ(col(rows, "PESO"), "90.25,95,20.5,19.5");
    EXPECT_EQ(col(rows, "QUANTIDADE"), "1,1,5,0");
    EXPECT_EQ(col(rows, "PRATELEIRA"), "<null>,<null>,A/2/3/4,<null>");
    EXPECT_EQ(col(rows, "ID_TABELA_PCP"), "<null>,<null>,50,50");
    EXPECT_EQ(col(rows, "TIPO_CLASSIFICACAO"), "CCO,CCO,COR,COR");
    EXPECT_EQ(col(rows, "PRODUCAO"), "06/12/2025,06/12/2025,06/12/2025,06/12/2025");
    EXPECT_EQ(col(rows, "VALIDADE"), "25/12/2025,24/12/2025,18/01/2026,19/01/2026");
    // In day numbers three boxes moved at D + 0.25 and the last at D + 0.5; the movement cases of
    // EveryFilterLine set their limits by these times.
    EXPECT_EQ(col(rows, "MOVIMENTACAO"), "09/12/2025 06:00:00,09/12/2025 06:00:00,09/12/2025 06:00:00,09/12/2025 12:00:00");
    const Row &r = rows.front();
    EXPECT_EQ(r.at("NUMERO_PEDIDO"), "1001");
    EXPECT_EQ(r.at("NUMERO_ROMANEIO"), "100");
    EXPECT_EQ(r.at("DATA_PEDIDO"), "04/12/2025 00:00:00");
    EXPECT_EQ(r.at("RAZAO_CLIENTE"), "Cliente A");
    EXPECT_EQ(r.at("MOTORISTA"), "Motorista Zé");
    EXPECT_EQ(r.at("CODIGO_MOTORISTA"), "900");
    EXPECT_EQ(r.at("PLACA"), "ABC1D23");
    // An absent container comes back as a dash, not as null.
    EXPECT_EQ(r.at("NUMERO_CONTAINER"), "-");
    EXPECT_EQ(r.at("NOTA_SAIDA"), "5001");
    EXPECT_EQ(r.at("DESCRIÇÃO_AGENTE"), "Rep Um");
    EXPECT_EQ(r.at("OBSERVACAO").size(), 100);
    EXPECT_TRUE(r.at("OBSERVACAO").startsWith("Entrega agendada"));
    // Date columns, computed ones included, come back as date-times.
    for (const char *c : {"DATA_PEDIDO", "DATA_FATURAMENTO", "MOVIMENTACAO"})
        EXPECT_NE(std::find(dates.begin(), dates.end(), QString::fromLatin1(c)), dates.end()) << c;
}

// Order 1003 has no manifest, driver or invoice, yet its row must come back with nulls in those
// columns. An inner join in place of the outer one would lose the row.
TEST_F(ReportQueriesTest, OuterJoinedManifestDriverAndInvoiceMayBeMissing)
{
    auto rows = run({QStringLiteral("analitico.sql"), {kPed}}, {{"EMPRESA", num(1)}, {"SEQ_PED", num(1003)}});
    ASSERT_EQ(rows.size(), 1u);
    for (const char *c : {"NUMERO_ROMANEIO", "PLACA", "MOTORISTA", "CODIGO_MOTORISTA", "NOTA_SAIDA", "DATA_FATURAMENTO"})
        EXPECT_EQ(rows[0].at(c), "<null>") << c;
    EXPECT_EQ(rows[0].at("NUMERO_CONTAINER"), "-");

    // Manifest without driver, with a container; the box without an entry lot is left out.
    rows = run({QStringLiteral("analitico.sql"), {kRom}}, {{"EMPRESA", num(1)}, {"SEQ_ROM", num(200)}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("CAIXA"), "2512060000006001");
    EXPECT_EQ(rows[0].at("MOTORISTA"), "<null>");
    EXPECT_EQ(rows[0].at("NUMERO_CONTAINER"), "MSKU1");
    EXPECT_EQ(rows[0].at("PESO"), "28");
    EXPECT_EQ(rows[0].at("PESO_BRUTO"), "28.5");
}

// VE finds 6 boxes in company 1 and V0 finds 5: the difference is 2512060000006001, the box of
// region 2, which V0 may not see. VZ, with no region, and NE, with no employee row, get an empty
// result and not an error.
TEST_F(ReportQueriesTest, AccessRulesOfEachMode)
{
    // Reaches ten days to either side of D for every case, so within a company the counts differ
    // by the user's rights and not by the dates.
    const Params all = {{"EMPRESA", num(1)}, {"DT_MOVIM_INI", day(D - 10)}, {"DT_MOVIM_FIM", day(D + 10)}};
    struct Case {
        const char *base;
        double empresa;
        const char *user;
        // Boxes expected: the row count of an analytic text, or the sum of QTDE_LOTE of a
        // synthetic one.
        size_t rows;
    } cases[] = {
        {"analitico.sql", 1, "VE", 6},  {"analitico.sql", 1, "V0", 5},  {"analitico.sql", 1, "VZ", 0},
        {"analitico.sql", 1, "NE", 0},  {"sintetico.sql", 1, "V0", 5},  {"sintetico_rast.sql", 1, "VZ", 0},
        {"analitico_equipe.sql", 2, "VE", 1}, {"analitico_equipe.sql", 2, "V0", 0},
        {"sintetico_equipe.sql", 2, "VE", 1}, {"sintetico_equipe_rast.sql", 2, "NE", 0},
    };
    for (const Case &c : cases) {
        Params p = all;
        p["EMPRESA"] = num(c.empresa);
        const bool synthetic = QString::fromLatin1(c.base).startsWith(QLatin1String("sintetico"));
        // The synthetic texts take the kind of break as a parameter; the analytic ones run without
        // it.
        if (synthetic)
            p["QUEBRA"] = num(1);
        const auto rows = run({QString::fromLatin1(c.base), {kMov}}, p, QString::fromLatin1(c.user));
        if (!synthetic) {
            EXPECT_EQ(rows.size(), c.rows) << c.base << " " << c.user;
        } else {
            // A synthetic row can stand for several boxes, so their counts are added up. An empty
            // result sums to 0, as the VZ and NE cases expect, and whole numbers this small
            // compare exactly as doubles.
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
    auto rows = run({QStringLiteral("analitico_equipe.sql"), {kProd}}, {{"EMPRESA", num(2)}, {"COD_PROD", num(303)}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("COD_PRODUTO"), "303");
    EXPECT_EQ(rows[0].at("DESC_PRODUTO"), "Acém");
    EXPECT_EQ(rows[0].at("CODIGO_LINHA"), "7");
    EXPECT_EQ(rows[0].at("CAIXA"), "2512070000008011");
    EXPECT_EQ(rows[0].at("PESO"), "25");         // origin E: the lot's weight
    EXPECT_EQ(rows[0].at("PESO_BRUTO"), "26");
    // With the switch at 1, kProd looks at the lot's product, so asking for 101 must find nothing.
    EXPECT_TRUE(run({QStringLiteral("analitico_equipe.sql"), {kProd}}, {{"EMPRESA", num(2)}, {"COD_PROD", num(101)}}).empty());

    // Company 1 (EXIBE_PROD_EXPEDICAO = 0): the ordered product.
    rows = run({QStringLiteral("analitico.sql"), {kProd}}, {{"EMPRESA", num(1)}, {"COD_PROD", num(303)}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("CODIGO_LINHA"), "7");
}

// For manifest 100 both region texts give the same weights as the analytic test, but in another
// order, with 20.5 and 19.5 first. They differ in traceability: the first row has null in
// sintetico.sql and TAB-CODE-1 in sintetico_rast.sql.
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
        // Company 1 runs the region texts on manifest 100, company 2 the team texts on a movement
        // period. The parameters added below must be the ones named by the filter line chosen in
        // run.
        const bool region = c.empresa == 1;
        // QUEBRA 0 breaks by product line; the next test uses 1, which breaks by order.
        Params p = {{"EMPRESA", num(c.empresa)}, {"QUEBRA", num(0)}};
        if (region)
            p["SEQ_ROM"] = num(100);
        else
            p.insert({{"DT_MOVIM_INI", day(D - 10)}, {"DT_MOVIM_FIM", day(D + 10)}});
        const auto rows = run({QString::fromLatin1(c.base), {region ? kRom : kMov}}, p);
        EXPECT_EQ(col(rows, "RASTREABILIDADE"), QString::fromUtf8(c.traceability)) << c.base;
        EXPECT_EQ(col(rows, "PESO"), QString::fromLatin1(c.peso)) << c.base;
        EXPECT_EQ(col(rows, "PESO_BRUTO"), QString::fromLatin1(c.pesoBruto)) << c.base;
        // Break by line: the ordered product's line code.
        EXPECT_EQ(col(rows, "QUEBRA_REL"), region ? "3,3,3,3" : "3") << c.base;
        ASSERT_FALSE(rows.empty());
        // Without the detail columns there are 17; asking for them adds 8, which gives the 25 of
        // the next test.
        EXPECT_EQ(rows[0].size(), 17u) << c.base;
    }
}

TEST_F(ReportQueriesTest, SyntheticBreakByOrderWithDetailColumns)
{
    // The three flags are producao, rastreabilidade and pedido, so just the detail columns are
    // switched on.
    const auto rows = run({QStringLiteral("sintetico.sql"), {kPed}, false, false, true},
                          {{"EMPRESA", num(1)}, {"QUEBRA", num(1)}, {"SEQ_PED", num(1001)}});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(col(rows, "QUEBRA_REL"), "1001,1001,1001,1001");
    EXPECT_EQ(col(rows, "COD_PRODUTO"), "101,101,202,202");
    EXPECT_EQ(rows[0].size(), 25u);
    EXPECT_EQ(rows[0].at("RAZAO_CLIENTE"), "Cliente A");
    EXPECT_EQ(rows[0].at("MOTORISTA"), "Motorista Zé");
    EXPECT_EQ(rows[0].at("NUMERO_CONTAINER"), "-");
    EXPECT_EQ(rows[0].at("DESCRIÇÃO_AGENTE"), "Rep Um");
}

// Each case runs the analytic text for company 1 as VE with its own condition alone, so a wrong
// box list points at that condition.
TEST_F(ReportQueriesTest, EveryFilterLine)
{
    struct Case {
        const char *what;
        // The packing line adds 0.99999 to its last day, so D - 3 to D - 3 covers that day up to
        // its last 0.864 seconds. The factory unit is the end of the box number: 2512060000002002
        // has 16 characters, so SUBSTR starts at 14 and gives 002. In the production order line, 0
        // would compare the column with itself and drop just the rows where it is null.
        QStringList lines;
        // Names are written in upper case even where the line says :cod_rep. Line codes go in as
        // text, one of them with a leading blank.
        Params params;
        // A movement period ending at D + 0.5 includes 2512060000002002, which moved at noon;
        // ending at D + 0.4999, about 9 seconds earlier, leaves it out.
        const char *boxes;   // CAIXA of the rows, sorted as the report sorts them
        // The production-date condition belongs to the tail that compose adds, so its case has no
        // filter line and sets this flag instead.
        bool producao = false;
    } cases[] = {
        {"region", {"  AND PED.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA"}, {{"SEQUENCIAL_REGIAO_VENDA", num(2)}}, "2512060000006001"},
        {"agent", {"  AND rep.codigo_representante = :cod_rep"}, {{"COD_REP", num(2)}}, "2512060000006001"},
        {"customer", {"  AND CLI.CODIGO_CLIENTE = :COD_CLI"}, {{"COD_CLI", num(1)}},
         "2512050000000041,2512050000000031,2512060000001001,2512060000002002,2512060000007001"},
        {"lines", {"  AND LIN.CODIGO_LINHA IN (:LINHA_1, :LINHA_2)"}, {{"LINHA_1", txt("7")}, {"LINHA_2", txt(" 12")}},
         "2512060000006001,2512060000007001"},
        {"box", {"  AND IPL.NUMERO_CAIXA = :CAIXA"}, {{"CAIXA", txt("2512060000001001")}}, "2512060000001001"},
        {"packing", {"  AND LE.DATA_ETIQUETA between :DT_ETQ_INI and :DT_ETQ_FIM + 0.99999"},
         {{"DT_ETQ_INI", day(D - 3)}, {"DT_ETQ_FIM", day(D - 3)}},
         "2512050000000041,2512050000000031,2512060000001001,2512060000002002"},
        {"movement, both ends included", {kMov}, {{"DT_MOVIM_INI", day(D + 0.25)}, {"DT_MOVIM_FIM", day(D + 0.5)}},
         "2512050000000041,2512050000000031,2512060000001001,2512060000002002"},
        {"movement", {kMov}, {{"DT_MOVIM_INI", day(D + 0.25)}, {"DT_MOVIM_FIM", day(D + 0.4999)}},
         "2512050000000041,2512050000000031,2512060000001001"},
        {"invoicing", {"  AND PED.DATA_FATURAMENTO between :DT_FATURA_INI and :DT_FATURA_FIM"},
         {{"DT_FATURA_INI", day(D)}, {"DT_FATURA_FIM", day(D)}},
         "2512050000000041,2512050000000031,2512060000001001,2512060000002002"},
        {"factory unit", {"  AND SUBSTR(IPL.NUMERO_CAIXA,(LENGTH(IPL.NUMERO_CAIXA) - 2), 3) = :UNID_FABRIL"},
         {{"UNID_FABRIL", txt("002")}}, "2512060000002002"},
        {"production order", {"  AND ITPCP.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP,0, ITPCP.ID_TABELA_PCP,:ID_TABELA_PCP)"},
         {{"ID_TABELA_PCP", num(50)}}, "2512060000001001,2512060000002002"},
        {"production date", {}, {{"DT_PROD_INI", day(D - 7)}, {"DT_PROD_FIM", day(D - 4)}},
         "2512050000000041,2512050000000031,2512060000007001", true},
        {"product", {kProd}, {{"COD_PROD", num(404)}}, "2512060000007001"},
        {"nothing matches", {kRom}, {{"SEQ_ROM", num(999)}}, ""},
    };
    // Not const, because the company is added to each case's parameters.
    for (Case &c : cases) {
        c.params["EMPRESA"] = num(1);
        const auto rows = run({QStringLiteral("analitico.sql"), c.lines, c.producao}, c.params);
        // With no rows col gives an empty string, which is what the last case expects.
        EXPECT_EQ(col(rows, "CAIXA"), QString::fromLatin1(c.boxes)) << c.what;
    }
}

TEST_F(ReportQueriesTest, SlaughterLotSummary)
{
    QStringList sql = shippingSql(QStringLiteral("resumo_abate.sql"));
    // The summary does not go through compose: its condition has to stand between the opening text
    // and the closing one, so the order of these appends matters.
    sql << QStringLiteral("  AND V.SEQUENCIAL_ROMANEIO = :SEQ_ROM") << shippingSql(QStringLiteral("resumo_abate_fim.sql"));
    std::vector<QString> dates;
    const auto rows = runQuery(path, QStringLiteral("VE"), sql, {{"SEQ_ROM", num(100)}}, &dates);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(col(rows, "NUMERO_LOTE"), "501,502");
    EXPECT_EQ(col(rows, "ORIGEM"), "Fazenda A,Fazenda B");
    EXPECT_EQ(col(rows, "DATA_PRODUCAO"), "06/12/2025 00:00:00,06/12/2025 00:00:00");
    EXPECT_EQ(col(rows, "DATA_ABATE"), "05/12/2025 00:00:00,03/12/2025 00:00:00");
    EXPECT_EQ(col(rows, "MENOR_DATA_VALIDADE"), "24/12/2025 00:00:00,24/12/2025 00:00:00");
    EXPECT_EQ(col(rows, "MAIOR_DATA_VALIDADE"), "25/12/2025 00:00:00,25/12/2025 00:00:00");
    for (const char *c : {"DATA_PRODUCAO", "DATA_ABATE", "MENOR_DATA_VALIDADE", "MAIOR_DATA_VALIDADE"})
        EXPECT_NE(std::find(dates.begin(), dates.end(), QString::fromLatin1(c)), dates.end()) << c;
}

} // namespace
