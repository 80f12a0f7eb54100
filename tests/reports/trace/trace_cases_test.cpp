// The recall trace's rules, each on fixture rows of its own and with its expected values written
// out: a box reached through each of the three links (quartering record, the entry lot's own
// slaughter day at its plant, the production-order item's day), a box of two carcasses and of two
// lots counted once, boxes sold and not shipped listed apart, boxes outside the user's grants
// counted without names, a returned box, the origin without accents, codes as printed, the widening.
#include "trace_fixture.h"

#include "../../support/raw_sql.h"
#include "db/calendar.h"

#include <memory>
#include <set>

using namespace tracetest;
using trace::TraceJob;

namespace {

QTemporaryDir *gDir = nullptr;

QString fixturePath() { return gDir->filePath(QStringLiteral("casos.db")); }

const double kAbate = db::daysFromCivil(QDate(2026, 11, 2));

// Company 1 (region mode, inspection number 1234) slaughtered lots 500 ("Fazenda Santa Fé", two
// records) and 501 ("Sítio Naviraí") on 02/11/2026 and lot 600 the day after. Company 2 is in team
// mode (2517). The boxes, one rule each:
//   CX01 two carcasses of lot 500        CX02 carcasses of lots 500 and 501
//   CX03 entry lot slaughtered 02/11, no number of its own (the company's plant)
//   CX04 entry lot slaughtered 02/11 at plant 4455 (no link)
//   CX05 production-order item slaughtered 02/11 (code BR1234-021126-01)
//   CX06 lot 500, order without manifest      CX07 lot 500, on a manifest, never moved out
//   CX08 lot 500, region 2 (hidden from REG)  CX09 lot 500 shipped by company 2, team 1, from stock
//   CX10 lot 501, company 2, team 2 (hidden from REG)
//   CX11 lot 501, shipped to 10001, returned, shipped again to 10002 (two deliveries)
//   CX13 production-order item slaughtered 04/11   CX14 no link to any slaughter
//   a box of lot 500 in stock, never sold; an entry lot of lot 500 whose sale item (999) is gone.
void buildFixture()
{
    hostdb::createEmptyDatabase(fixturePath(), QString());
    hostdb::test::RawDb db(fixturePath());
    const QString a = QString::number(kAbate, 'f', 0);
    const QStringList sql = {
        "INSERT INTO korva_fis__empresa VALUES (1, 'Frigorifico Um Ltda', NULL, 'Cuiaba', 'MT', 1234, NULL)",
        "INSERT INTO korva_fis__empresa VALUES (2, 'Frigorifico Dois S/A', NULL, 'Goiania', 'GO', 2517, NULL)",
        "INSERT INTO korva_ven__parametros VALUES (1, 'R', 0), (2, 'E', 0)",
        "INSERT INTO korva__usuario VALUES ('TODAS', 'Ve todas'), ('REG', 'Regiao 1 e equipe 1'), ('SEMFUNC', 'Sem funcionario')",
        "INSERT INTO korva__usuario_empresa VALUES ('TODAS', 1), ('TODAS', 2), ('REG', 1), ('REG', 2), ('SEMFUNC', 1)",
        "INSERT INTO korva_rh__funcionario VALUES (1, 'Ve todas', 'TODAS', 1), (2, 'Regiao 1', 'REG', 0)",
        "INSERT INTO korva_fin__regiao_venda VALUES (1, 'Norte'), (2, 'Sul')",
        "INSERT INTO korva_fin__regiao_usuario VALUES (1, 'REG')",
        "INSERT INTO korva_ven__equipe_venda VALUES (1, 'Varejo', 2), (2, 'Atacado', 2)",
        "INSERT INTO korva_ven__equipe_venda_usuario VALUES (1, 'TODAS'), (2, 'TODAS'), (1, 'REG')",
        "INSERT INTO korva_fin__cliente VALUES (10001, 'Acougue Alfa Ltda', 'Belem', 'PA'), "
        "(10002, 'Mercado Beta S/A', 'Porto Alegre', 'RS'), (10003, 'Casa de Carnes Gama', 'Anapolis', 'GO'), "
        "(10004, 'Atacadao Delta', 'Brasilia', 'DF'), (10005, 'Emporio Epsilon', 'Maraba', 'PA')",
        "INSERT INTO korva_fin__representante VALUES (301, 'Representante')",
        "INSERT INTO korva_ven__linha VALUES (1, 1, 'Bovinos', 'BOV')",
        "INSERT INTO korva_ven__produto VALUES (1, 4001, 'Quarto Traseiro Bovino', 1, 1, 'CCO'), "
        "(2, 4002, 'Picanha Bovina', 1, 1, 'DES')",
        "INSERT INTO korva_pec__lote_abate VALUES (1, 1, 500, {a}, 1, 'Fazenda Santa Fé'), "
        "(2, 1, 501, {a}, 1, 'Sítio Naviraí'), (3, 1, 600, {a} + 1, 1, 'Fazenda Boa Vista')",
        "INSERT INTO korva_pec__registro_abate VALUES (1, 1, {a}, 1), (2, 1, {a}, 2), (3, 2, {a}, 1), (4, 3, {a} + 1, 1)",
        "INSERT INTO korva_ven__romaneio VALUES (900, 1, {a} + 3, 'ABC1D23', NULL, 1, NULL, NULL), "
        "(901, 2, {a} + 3, 'ABC1D24', NULL, 1, NULL, NULL), (902, 1, {a} + 7, 'ABC1D25', NULL, 2, NULL, NULL)",
        // Orders: (order, company, manifest, issued, invoiced, customer, agent, region, team, notes).
        "INSERT INTO korva_ven__pedido VALUES (50001, 1, 900, {a} + 2, {a} + 3, 10001, 301, 1, NULL, NULL), "
        "(50002, 1, 900, {a} + 2, {a} + 3, 10002, 301, 2, NULL, NULL), "
        "(50003, 1, NULL, {a} + 2, NULL, 10005, 301, 1, NULL, NULL), "
        "(50004, 2, 901, {a} + 2, {a} + 3, 10003, 301, 1, 1, NULL), "
        "(50005, 2, 901, {a} + 2, {a} + 3, 10004, 301, 1, 2, NULL), "
        "(50006, 1, 902, {a} + 6, {a} + 7, 10002, 301, 2, NULL, NULL)",
        "INSERT INTO korva_mat__nota_saida VALUES (1, 50001, 100001, '1', {a} + 3), (2, 50002, 100002, '1', {a} + 3), "
        "(3, 50006, 100006, '1', {a} + 7)",
        "INSERT INTO korva_ven__item_pedido VALUES (1, 50001, 1, 4), (2, 50002, 1, 2), (3, 50003, 1, 1), "
        "(4, 50004, 1, 1), (5, 50005, 1, 1), (6, 50006, 1, 1), (7, 50001, 2, 1), (8, 50002, 2, 2)",
        "INSERT INTO korva_pcp__tabela_pcp VALUES (1, 1, 'OP 1 - Desossa', {a} + 1)",
        "INSERT INTO korva_pcp__item_tabela_pcp VALUES (1, 1, 'BR1234-021126-01', {a}), (2, 1, NULL, {a} + 2)",
        // Boxes: (id, item, product, number, weight, quantity, moved, shelf).
        "INSERT INTO korva_ven__item_pedido_lote VALUES "
        "(1, 1, 1, 'CX01', 10, 1, {a} + 3.4, NULL), (2, 1, 1, 'CX02', 20, 1, {a} + 3.4, NULL), "
        "(3, 1, 1, 'CX03', 30, 1, {a} + 3.4, NULL), (4, 2, 1, 'CX04', 40, 1, {a} + 3.4, NULL), "
        "(5, 7, 2, 'CX05', 50, 1, {a} + 3.4, NULL), (6, 3, 1, 'CX06', 60, 1, NULL, NULL), "
        "(7, 1, 1, 'CX07', 70, 1, NULL, NULL), (8, 2, 1, 'CX08', 80, 1, {a} + 3.4, NULL), "
        "(9, 4, 1, 'CX09', 90, 1, {a} + 3.5, NULL), (10, 5, 1, 'CX10', 100, 1, {a} + 3.5, NULL), "
        "(11, 1, 1, 'CX11', 110, 1, {a} + 3.4, NULL), (12, 6, 1, 'CX11', 110, 1, {a} + 7.4, NULL), "
        "(13, 8, 2, 'CX13', 130, 1, {a} + 3.4, NULL), (14, 8, 2, 'CX14', 140, 1, {a} + 3.4, NULL)",
        // Entry lots: (id, box, product, pcp item, origin, produced, printed, label, expiry, slaughter,
        // plant, weight, standard weight, tare, pieces).
        "INSERT INTO korva_pcp__lote_entrada VALUES "
        "(1, 1, 1, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, NULL, NULL, 10, NULL, 1, 2), "
        "(2, 2, 1, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, NULL, NULL, 20, NULL, 1, 2), "
        "(3, 3, 1, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, {a}, NULL, 30, NULL, 1, 3), "
        "(4, 4, 1, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, {a}, 4455, 40, NULL, 1, 4), "
        "(5, 5, 2, 1, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, NULL, NULL, 50, NULL, 1, 5), "
        "(6, 6, 1, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, NULL, NULL, 60, NULL, 1, 6), "
        "(7, 7, 1, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, NULL, NULL, 70, NULL, 1, 7), "
        "(8, 8, 1, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, NULL, NULL, 80, NULL, 1, 8), "
        "(9, 9, 1, NULL, 'E', {a} + 1, NULL, {a} + 1.5, {a} + 60, NULL, NULL, 89.5, NULL, 1, 9), "
        "(10, 10, 1, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, NULL, NULL, 100, NULL, 1, 10), "
        "(11, 11, 1, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, NULL, NULL, 110, NULL, 1, 11), "
        "(12, 12, 1, NULL, 'E', {a} + 1, NULL, {a} + 1.5, {a} + 60, NULL, NULL, 109, NULL, 1, 11), "
        "(13, 13, 2, 2, 'P', {a} + 3, NULL, {a} + 3.5, {a} + 60, NULL, NULL, 130, NULL, 1, 13), "
        "(14, 14, 2, NULL, 'P', {a} + 3, NULL, {a} + 3.5, {a} + 60, NULL, NULL, 140, NULL, 1, 14), "
        "(15, NULL, 1, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, NULL, NULL, 150, NULL, 1, 15), "
        "(16, 999, 2, NULL, 'P', {a} + 1, NULL, {a} + 1.5, {a} + 60, NULL, NULL, 16.5, NULL, 1, 1)",
        // Quartering: (id, entry lot, slaughter record, product).
        "INSERT INTO korva_pcp__quarteio VALUES (1, 1, 1, 1), (2, 1, 2, 1), (3, 2, 1, 1), (4, 2, 3, 1), (5, 6, 1, 1), "
        "(6, 7, 2, 1), (7, 8, 1, 1), (8, 9, 1, 1), (9, 10, 3, 1), (10, 11, 3, 1), (11, 12, 3, 1), (12, 15, 1, 1), "
        "(13, 16, 1, 2)",
    };
    for (QString s : sql)
        db.exec(s.replace(QStringLiteral("{a}"), a));
}

using Figures = TraceJob::Figures;

struct Expected {
    qint64 customers, boxes;
    double net;
};

void expectFigures(const Figures &got, const Expected &want, const std::string &what)
{
    EXPECT_EQ(got.customers, want.customers) << what << ": customers";
    EXPECT_EQ(got.boxes, want.boxes) << what << ": boxes";
    EXPECT_NEAR(got.net, want.net, 1e-9) << what << ": kg";
}

// What a run must say: delivered in all and per link (Lote, Data de abate, Ordem de produção),
// not shipped, hidden.
struct Case {
    const char *name;
    const char *user;
    std::function<void(trace::TraceFilter &)> set;
    Expected all, lote, data, ordem, naoExpedidas, ocultas;
};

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

    // The box numbers of the delivered (or the not shipped) rows of a box-by-box run.
    static std::multiset<QString> boxes(TraceJob &job, bool shipped)
    {
        std::multiset<QString> out;
        for (db::Query &q = job.rows(); !q.eof(); q.next())
            if ((q.fieldByName(QStringLiteral("EXPEDIDA")).asInteger() == 1) == shipped)
                out.insert(q.fieldByName(QStringLiteral("CAIXA")).asString());
        return out;
    }
};

TEST_F(TraceCases, EveryLinkEachBoxOnceShippedApartHiddenCounted)
{
    const Expected none{0, 0, 0};
    const Case cases[] = {
        // Lot 500: CX01 (two carcasses) once, CX02, CX08 by the lot; CX03 by its entry lot's day at
        // the company's plant (CX04's plant is another); CX05 by its production-order item's day.
        {"lot 500", "TODAS", [](auto &f) { f.empresa = 1; f.lotes = {500}; },
         {2, 5, 190}, {2, 3, 110}, {1, 1, 30}, {1, 1, 50}, {2, 2, 130}, none},
        // Two lots: CX02 (both) once; CX11 delivered twice (returned and shipped again).
        {"lots 500 and 501", "TODAS", [](auto &f) { f.empresa = 1; f.lotes = {500, 501}; },
         {2, 7, 410}, {2, 5, 330}, {1, 1, 30}, {1, 1, 50}, {2, 2, 130}, none},
        {"slaughter day", "TODAS", [](auto &f) { f.empresa = 1; f.abate = {true, kAbate, kAbate}; },
         {2, 7, 410}, {2, 5, 330}, {1, 1, 30}, {1, 1, 50}, {2, 2, 130}, none},
        {"origin without accents", "TODAS", [](auto &f) { f.empresa = 1; f.origem = QStringLiteral("santa fe"); },
         {2, 5, 190}, {2, 3, 110}, {1, 1, 30}, {1, 1, 50}, {2, 2, 130}, none},
        {"origin in capitals", "TODAS", [](auto &f) { f.empresa = 1; f.origem = QStringLiteral("NAVIRAI"); },
         {2, 5, 320}, {2, 3, 240}, {1, 1, 30}, {1, 1, 50}, none, none},
        // Region 1 only: CX08 (region 2) counted, not named.
        {"region user", "REG", [](auto &f) { f.empresa = 1; f.lotes = {500}; },
         {1, 4, 110}, {1, 2, 30}, {1, 1, 30}, {1, 1, 50}, {2, 2, 130}, {1, 1, 80}},
        // Company 2 in team mode: a box from stock weighs its entry lot; team 2 hidden from REG.
        {"team mode", "TODAS", [](auto &f) { f.empresa = 2; f.lotes = {500, 501}; },
         {2, 2, 189.5}, {2, 2, 189.5}, none, none, none, none},
        {"team user", "REG", [](auto &f) { f.empresa = 2; f.lotes = {500, 501}; },
         {1, 1, 89.5}, {1, 1, 89.5}, none, none, none, {1, 1, 100}},
        // The plant code of 02/11 is printed on the entry lot's and the quartered boxes alike.
        {"plant code", "TODAS", [](auto &f) { f.empresa = 1; f.rastreabilidade = QStringLiteral("1234021126ØØØØ"); },
         {2, 6, 360}, {2, 5, 330}, {1, 1, 30}, none, {2, 2, 130}, none},
        {"production-order code", "TODAS",
         [](auto &f) { f.empresa = 1; f.rastreabilidade = QStringLiteral("BR1234-021126-01"); },
         {1, 1, 50}, none, none, {1, 1, 50}, none, none},
        // One step back from a box of both lots: the same as tracing the two lots.
        {"widened from CX02", "TODAS", [](auto &f) { f.empresa = 1; f.caixa = QStringLiteral("CX02"); f.ampliar = true; },
         {2, 7, 410}, {2, 5, 330}, {1, 1, 30}, {1, 1, 50}, {2, 2, 130}, none},
        // From a box known only by its production-order item's day (04/11): that day's boxes.
        {"widened from CX13", "TODAS", [](auto &f) { f.empresa = 1; f.caixa = QStringLiteral("CX13"); f.ampliar = true; },
         {1, 1, 130}, none, none, {1, 1, 130}, none, none},
        {"invoice", "TODAS", [](auto &f) { f.empresa = 1; f.nota = 100006; },
         {1, 1, 110}, {1, 1, 110}, none, none, none, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        logIn(c.user);
        TraceJob job;
        c.set(job.filter());
        const TraceJob::Result &r = job.execute();
        ASSERT_EQ(r.outcome, TraceJob::Outcome::Ready) << r.message.toStdString();
        const TraceJob::Totals &t = r.totals;
        expectFigures(t, c.all, "delivered");
        expectFigures(t.byLink[0], c.lote, "Lote");
        expectFigures(t.byLink[1], c.data, "Data de abate");
        expectFigures(t.byLink[2], c.ordem, "Ordem de produção");
        expectFigures(t.naoExpedidas, c.naoExpedidas, "not shipped");
        expectFigures(t.ocultas, c.ocultas, "hidden");
        // The listing's rows add up to the same delivered figures.
        qint64 boxes = 0;
        double net = 0;
        for (db::Query &q = job.rows(); !q.eof(); q.next())
            if (q.fieldByName(QStringLiteral("EXPEDIDA")).asInteger() == 1) {
                boxes += q.fieldByName(QStringLiteral("CAIXAS")).asInteger();
                net += q.fieldByName(QStringLiteral("PESO")).asFloat();
            }
        EXPECT_EQ(boxes, c.all.boxes);
        EXPECT_NEAR(net, c.all.net, 1e-9);
    }
}

// Box by box: each delivered box on a row of its own with its link; the not shipped ones apart.
TEST_F(TraceCases, BoxByBoxRowsAndLinks)
{
    logIn("TODAS");
    TraceJob job;
    job.filter().empresa = 1;
    job.filter().lotes = {500, 501};
    job.filter().porCaixa = true;
    ASSERT_EQ(job.execute().outcome, TraceJob::Outcome::Ready);
    EXPECT_EQ(boxes(job, true),
              (std::multiset<QString>{"CX01", "CX02", "CX03", "CX05", "CX08", "CX11", "CX11"}));
    EXPECT_EQ(boxes(job, false), (std::multiset<QString>{"CX06", "CX07"}));
    std::map<QString, std::pair<QString, QString>> links;   // box -> (link, lots)
    for (db::Query &q = job.rows(); !q.eof(); q.next())
        links[q.fieldByName(QStringLiteral("CAIXA")).asString()] = {q.fieldByName(QStringLiteral("TIPO_LIGACAO")).asString(),
                                                                    q.fieldByName(QStringLiteral("NUMERO_LOTE")).asString()};
    EXPECT_EQ(links[QStringLiteral("CX01")], std::make_pair(QStringLiteral("Lote"), QStringLiteral("500")));
    EXPECT_EQ(links[QStringLiteral("CX02")], std::make_pair(QStringLiteral("Lote"), QStringLiteral("500, 501")));
    EXPECT_EQ(links[QStringLiteral("CX03")], std::make_pair(QStringLiteral("Data de abate"), QStringLiteral("-")));
    EXPECT_EQ(links[QStringLiteral("CX05")], std::make_pair(QStringLiteral("Ordem de produção"), QStringLiteral("-")));

    // --caixa CX02 --ampliar lists the boxes --lotes 500,501 lists.
    TraceJob widened;
    widened.filter().empresa = 1;
    widened.filter().caixa = QStringLiteral("CX02");
    widened.filter().ampliar = true;
    widened.filter().porCaixa = true;
    ASSERT_EQ(widened.execute().outcome, TraceJob::Outcome::Ready);
    EXPECT_EQ(boxes(widened, true), boxes(job, true));
    EXPECT_EQ(boxes(widened, false), boxes(job, false));
    EXPECT_EQ(widened.tracedFilter().lotes, (QList<qint64>{500, 501}));
}

// What cannot be traced says why; nothing is reported as found.
TEST_F(TraceCases, NothingToTraceIsSaid)
{
    struct Bad {
        const char *user;
        std::function<void(trace::TraceFilter &)> set;
        TraceJob::Outcome outcome;
        QString message;
    };
    const Bad cases[] = {
        {"TODAS", [](auto &f) { f.empresa = 1; f.lotes = {600}; }, TraceJob::Outcome::Empty,
         QStringLiteral("Nenhuma caixa expedida encontrada para Lote de abate: 600.")},
        {"TODAS", [](auto &f) { f.empresa = 1; f.caixa = QStringLiteral("NAOEXISTE"); f.ampliar = true; },
         TraceJob::Outcome::Empty, QStringLiteral("Nenhuma caixa encontrada para Caixa: NAOEXISTE; Ampliado para o abate de origem.")},
        {"TODAS", [](auto &f) { f.empresa = 1; f.caixa = QStringLiteral("CX14"); f.ampliar = true; }, TraceJob::Outcome::Empty,
         QStringLiteral("Sem ligação com nenhum abate (sem quarteio, sem data de abate no lote de entrada nem na ordem de "
                        "produção): nada a ampliar para Caixa: CX14; Ampliado para o abate de origem.")},
        {"TODAS", [](auto &f) { f.empresa = 1; f.rastreabilidade = QStringLiteral("1234311299ØØØØ"); }, TraceJob::Outcome::Empty,
         QStringLiteral("Nenhuma caixa expedida encontrada para Rastreabilidade: 1234311299ØØØØ.")},
        {"TODAS", [](auto &f) { f.empresa = 1; f.origem = QStringLiteral("fé"); }, TraceJob::Outcome::Refused,
         QStringLiteral("Origem: informe ao menos 3 letras do nome da fazenda!!!")},
        {"TODAS", [](auto &f) { f.empresa = 1; f.ampliar = true; }, TraceJob::Outcome::Refused,
         QStringLiteral("Informe ao menos um filtro além da empresa: lote, data de abate, origem, data de produção, "
                        "rastreabilidade, ordem de produção, caixa, pedido ou nota fiscal.")},
        // Everything outside the user's access: said, with the count and no names.
        {"SEMFUNC", [](auto &f) { f.empresa = 1; f.lotes = {500}; }, TraceJob::Outcome::Empty,
         QStringLiteral("Nenhuma caixa expedida encontrada para Lote de abate: 500. Fora do seu acesso: 3 clientes, "
                        "7 caixas, 320.000 kg (sem nomes); a lista está incompleta: peça o rastreio a quem vê todas as "
                        "regiões e equipes de venda.")},
    };
    for (const Bad &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        logIn(c.user);
        TraceJob job;
        c.set(job.filter());
        const TraceJob::Result &r = job.execute();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
    }
}

// Counts in the right number on the first page.
TEST_F(TraceCases, SingularAndPluralTexts)
{
    EXPECT_EQ(TraceJob::counted(1, QStringLiteral("caixa"), QStringLiteral("caixas")), QStringLiteral("1 caixa"));
    EXPECT_EQ(TraceJob::counted(2, QStringLiteral("caixa"), QStringLiteral("caixas")), QStringLiteral("2 caixas"));
    EXPECT_EQ(TraceJob::counted(0, QStringLiteral("peça"), QStringLiteral("peças")), QStringLiteral("0 peças"));
    logIn("TODAS");
    TraceJob job;
    job.filter().empresa = 1;
    job.filter().nota = 100006;
    ASSERT_EQ(job.execute().outcome, TraceJob::Outcome::Ready);
    EXPECT_EQ(TraceJob::summaryLines(job.result().totals),
              QStringList{QStringLiteral("Por ligação (Lote: certa; Data de abate e Ordem de produção: mesmo dia de abate, "
                                         "possível): Lote: 1 cliente, 1 caixa, 110.000 kg")});
}

} // namespace

// Lot 500's mass balance, the values worked out by hand from the fixture: certain (quartering of
// lot 500) entry lots 1, 2, 6, 7, 8, 9, 15 and 16; possible: 3 (entry lot slaughtered that day at
// the company's plant) and 5 (production-order item of that day). Hidden boxes and company 2's
// order count like the others; the entry lot whose sale item is gone is listed, not dropped.
TEST_F(TraceCases, MassBalanceOfALotPlacesEveryKilogram)
{
    logIn("REG");
    TraceJob job;
    job.filter().empresa = 1;
    job.filter().lotes = {500};
    const TraceJob::Result &r = job.execute();
    ASSERT_EQ(r.outcome, TraceJob::Outcome::Ready) << r.message.toStdString();
    const trace::Balance &b = r.balance;
    ASSERT_TRUE(b.computed);
    struct Want {
        const char *what;
        const trace::BalanceLine *got;
        qint64 boxes[5];   // produced, shipped, sold not shipped, not sold, unplaced
        double kg[5];
    };
    ASSERT_EQ(b.certain.products.size(), 2);
    ASSERT_EQ(b.possible.products.size(), 2);
    const trace::BalanceLine total = b.total();
    const Want wants[] = {
        {"certain 4001", &b.certain.products[0], {7, 4, 2, 1, 0}, {479.5, 199.5, 130, 150, 0}},
        {"certain 4002", &b.certain.products[1], {1, 0, 0, 0, 1}, {16.5, 0, 0, 0, 16.5}},
        {"certain", &b.certain.all, {8, 4, 2, 1, 1}, {496, 199.5, 130, 150, 16.5}},
        {"possible 4001", &b.possible.products[0], {1, 1, 0, 0, 0}, {30, 30, 0, 0, 0}},
        {"possible 4002", &b.possible.products[1], {1, 1, 0, 0, 0}, {50, 50, 0, 0, 0}},
        {"all", &total, {10, 6, 2, 1, 1}, {576, 279.5, 130, 150, 16.5}},
    };
    for (const Want &w : wants) {
        const trace::Mass *m[5] = {&w.got->produced, &w.got->shipped, &w.got->soldNotShipped, &w.got->notSold,
                                   &w.got->unplaced};
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(m[k]->boxes, w.boxes[k]) << w.what << " figure " << k;
            EXPECT_NEAR(m[k]->kg, w.kg[k], 1e-9) << w.what << " figure " << k;
        }
    }
    EXPECT_EQ(b.certain.products[0].produto.toStdString(), "4001 Quarto Traseiro Bovino");
    EXPECT_NEAR(b.certain.all.share(), 479.5 / 496, 1e-12);
    ASSERT_EQ(b.unplaced.size(), 1);
    EXPECT_EQ(b.unplaced[0].entryLot, 16);
    EXPECT_EQ(b.unplaced[0].saleItem, 999);
    EXPECT_TRUE(b.unplaced[0].certain);
    const QStringList lines = trace::balanceLines(b);
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "  Sem destino: lote de entrada 16, caixa -, 4002 Picanha Bovina, 16.500 kg (Lote; item de venda 999 inexistente)")))
        << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "  Total: produzido 8 caixas, 496.000 kg; expedido 4 caixas, 199.500 kg; vendido não expedido 2 caixas, 130.000 kg; "
        "não vendido (na planta) 1 caixa, 150.000 kg; sem destino 1 caixa, 16.500 kg; contabilizado 96.7%")))
        << lines.join(QLatin1Char('\n')).toStdString();

    // A trace from a box alone names no slaughter: no balance, said so.
    TraceJob box;
    box.filter().empresa = 1;
    box.filter().caixa = QStringLiteral("CX01");
    ASSERT_EQ(box.execute().outcome, TraceJob::Outcome::Ready);
    EXPECT_FALSE(box.result().balance.computed);
}
