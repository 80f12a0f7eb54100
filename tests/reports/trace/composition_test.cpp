// The trace's composition: which texts and conditions a filter sends, and that user values travel
// only as bound parameters.
#include "reports/trace/composition.h"

#include "db/calendar.h"

#include <gtest/gtest.h>

using namespace trace;
using reports::ComposedQuery;

namespace {

// Checks the query built from a TraceFilter by reading its text and parameters, without running
// it. A test fills in a filter, passes it to composeTrace or composeTotals with a company number,
// an access mode and sometimes a list of slaughter days, then looks at the ComposedQuery that
// comes back. SQL is matched as whole lines, as runs of lines taken from a named piece, or as a
// substring of the joined text; values are looked up by parameter name. The expected lines are
// compared to the last blank, so a change of layout in the SQL pieces shows up here too.
bool hasLine(const ComposedQuery &q, const QString &line) { return q.sql.contains(line); }

// Slides a window as long as the piece over the query's lines. The piece has to appear unbroken
// and in order; the same lines scattered about the query do not count.
bool hasLines(const ComposedQuery &q, const QString &file)
{
    const QStringList piece = sqlLines(file);
    // The bound keeps the window inside the query: with 10 lines and a piece of 3, the starts run
    // from 0 to 7. A piece longer than the query gives no start at all, hence false.
    for (qsizetype i = 0; i + piece.size() <= q.sql.size(); ++i)
        if (q.sql.mid(i, piece.size()) == piece)
            return true;
    return false;
}

TEST(TraceComposition, UserTextOnlyAsParameters)
{
    TraceFilter f;
    // The quote and the semicolon would end the literal and the statement if the text were pasted
    // into the SQL, so its absence from the text matters.
    f.origem = QStringLiteral("x' OR '1'='1'; DROP TABLE korva_ven.pedido; --");
    f.caixa = QStringLiteral("12'34");
    f.rastreabilidade = QStringLiteral("BR' --");
    f.pedido = 50001;
    const ComposedQuery q = composeTrace(f, 1, AccessMode::Region);
    for (const QString &v : {f.origem, f.caixa, f.rastreabilidade})
        EXPECT_FALSE(q.text().contains(v));
    // An ASSERT, because the next check dereferences the pointer that find returns.
    ASSERT_NE(q.find(QStringLiteral("ORIGEM")), nullptr);
    // The origin is compared in capitals without accents, on both sides.
    EXPECT_EQ(q.find(QStringLiteral("ORIGEM"))->value.toText(), QStringLiteral("X' OR '1'='1'; DROP TABLE KORVA_VEN.PEDIDO; --"));
    EXPECT_TRUE(q.text().contains(QStringLiteral("INSTR(UPPER(TRANSLATE(LA.ORIGEM, '")));
    EXPECT_EQ(q.find(QStringLiteral("CAIXA"))->value.toText(), f.caixa);
    EXPECT_EQ(q.find(QStringLiteral("RASTREABILIDADE"))->value.toText(), f.rastreabilidade);
    EXPECT_EQ(q.find(QStringLiteral("PEDIDO"))->value.toDouble(), 50001.0);
    EXPECT_EQ(q.find(QStringLiteral("EMPRESA"))->value.toDouble(), 1.0);
    // Folding both drops the accents and raises the case: í becomes I.
    EXPECT_EQ(foldedText(QStringLiteral("Sítio Naviraí")), QStringLiteral("SITIO NAVIRAI"));
}

TEST(TraceComposition, LotListBindsOneParameterPerLot)
{
    TraceFilter f;
    // The lots are deliberately out of numeric order. Numbering starts at 1 and follows the list,
    // so 3251 goes to LOTE_1 and 17, the smallest, to LOTE_3.
    f.lotes = {3251, 3261, 17};
    const ComposedQuery q = composeTrace(f, 2, AccessMode::Team);
    EXPECT_TRUE(hasLine(q, QStringLiteral("    AND LA.NUMERO_LOTE IN (:LOTE_1, :LOTE_2, :LOTE_3)")));
    EXPECT_EQ(q.find(QStringLiteral("LOTE_1"))->value.toDouble(), 3251.0);
    EXPECT_EQ(q.find(QStringLiteral("LOTE_3"))->value.toDouble(), 17.0);
    EXPECT_EQ(q.find(QStringLiteral("LOTE_1"))->type, db::FieldType::Float);
}

// A slaughter filter finds boxes through the three links; box-side filters name the boxes.
TEST(TraceComposition, ThreeLinksForTheSlaughterSideOneBranchForTheBoxSide)
{
    // One filter and the side it belongs to. The edit works on an empty TraceFilter, so the links
    // found in the query come from that filter alone.
    struct Case {
        const char *what;
        std::function<void(TraceFilter &)> edit;
        bool lotSide;
    };
    const Case cases[] = {
        {"lot", [](TraceFilter &f) { f.lotes = {1}; }, true},
        {"slaughter date", [](TraceFilter &f) { f.abate = {true, 46000, 46001}; }, true},
        {"origin", [](TraceFilter &f) { f.origem = QStringLiteral("Boa"); }, true},
        {"production date", [](TraceFilter &f) { f.producao = {true, 46000, 46001}; }, false},
        {"production order", [](TraceFilter &f) { f.ordemProducao = 3; }, false},
        {"box", [](TraceFilter &f) { f.caixa = QStringLiteral("1"); }, false},
        {"code", [](TraceFilter &f) { f.rastreabilidade = QStringLiteral("1"); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TraceFilter f;
        c.edit(f);
        // The same slaughter day is passed in for box-side cases as well, which shows that having
        // days at hand does not bring in the slaughter links.
        const ComposedQuery q = composeTrace(f, 1, AccessMode::Region, {{46000, 1234.0, 1}});
        // Comparing with lotSide tests both directions: the three links must be there for a
        // slaughter filter and absent for a box filter.
        for (const char *link : {"ligacao_lote", "ligacao_data_abate", "ligacao_ordem_producao"})
            EXPECT_EQ(hasLines(q, QString::fromLatin1(link)), c.lotSide) << link;
        EXPECT_EQ(hasLines(q, QStringLiteral("ligacao_caixa")), !c.lotSide);
        EXPECT_TRUE(hasLines(q, QStringLiteral("ligacoes_inicio")));   // each box once, whatever its links
    }
}

TEST(TraceComposition, AccessClauseOfTheCompanysMode)
{
    TraceFilter f;
    f.lotes = {1};
    // Both modes get the same lot filter, so the tables named differ by mode. Checking that the
    // other mode's table is absent catches a query that carries both clauses.
    const QString region = composeTrace(f, 1, AccessMode::Region).text();
    const QString team = composeTrace(f, 2, AccessMode::Team).text();
    EXPECT_TRUE(region.contains(QStringLiteral("KORVA_FIN.REGIAO_USUARIO")));
    EXPECT_TRUE(region.contains(QStringLiteral("VISUALIZAR_REGIOES")));
    EXPECT_FALSE(region.contains(QStringLiteral("EQUIPE_VENDA_USUARIO")));
    EXPECT_TRUE(team.contains(QStringLiteral("KORVA_VEN.EQUIPE_VENDA_USUARIO")));
    EXPECT_FALSE(team.contains(QStringLiteral("REGIAO_USUARIO")));
    EXPECT_EQ(accessModeOf(QStringLiteral("R")), AccessMode::Region);
    EXPECT_EQ(accessModeOf(QStringLiteral("E")), AccessMode::Team);
}

TEST(TraceComposition, DateRangesBindWholeDays)
{
    TraceFilter f;
    // The fractions are times of day. They are cut, not rounded: 46000.75 binds as 46000 and
    // 46002.25 as 46002. The SQL then adds 0.99999 to the end, so the range reaches 46002.99999
    // and takes in the whole last day.
    f.abate = {true, 46000.75, 46002.25};
    // With equal ends the added 0.99999 is what lets boxes produced later on day 46010 match.
    f.producao = {true, 46010, 46010};
    const ComposedQuery q = composeTrace(f, 1, AccessMode::Region);
    EXPECT_TRUE(hasLine(q, QStringLiteral("    AND LA.DATA_ABATE BETWEEN :DT_ABATE_INI AND :DT_ABATE_FIM + 0.99999")));
    EXPECT_TRUE(hasLine(q, QStringLiteral("    AND IPL.ID_ITEM_PEDIDO_LOTE IN (SELECT LEP.ID_ITEM_PEDIDO_LOTE FROM "
                                          "KORVA_PCP.LOTE_ENTRADA LEP WHERE LEP.DATA_PRODUCAO BETWEEN :DT_PROD_INI "
                                          "AND :DT_PROD_FIM + 0.99999)")));
    EXPECT_EQ(q.find(QStringLiteral("DT_ABATE_INI"))->value.toDouble(), 46000.0);
    EXPECT_EQ(q.find(QStringLiteral("DT_ABATE_FIM"))->value.toDouble(), 46002.0);
    EXPECT_EQ(q.find(QStringLiteral("DT_PROD_FIM"))->type, db::FieldType::Date);
    // The day links look at the same days.
    EXPECT_EQ(q.find(QStringLiteral("DIA_LE_INI"))->value.toDouble(), 46000.0);
    EXPECT_EQ(q.find(QStringLiteral("DIA_OP_FIM"))->value.toDouble(), 46002.0);
}

// The first page's totals count the same boxes the main query lists: the same box rows and
// parameters between their heads and tails.
TEST(TraceComposition, TotalsWrapTheMainRows)
{
    TraceFilter f;
    f.lotes = {1, 2};
    f.producao = {true, 46000, 46003};
    // The second day has no SIF value but still takes number 2, so its company, 3, is bound as
    // EMP_2.
    const QList<SlaughterDay> days{{46000, 1234.0, 1}, {46001, std::nullopt, 3}};
    const ComposedQuery main = composeTrace(f, 1, AccessMode::Region, days);
    const ComposedQuery totals = composeTotals(f, 1, AccessMode::Region, days);
    const QStringList head = sqlLines(QStringLiteral("totais_inicio")), tail = sqlLines(QStringLiteral("totais_fim")),
                      mainHead = sqlLines(QStringLiteral("agrupado_inicio"));
    // What remains of the totals between head and tail is the box rows. The same number of lines
    // is read from the main query after its own head, which may differ in length; whatever follows
    // them there is not compared.
    const qsizetype rows = totals.sql.size() - head.size() - tail.size();
    EXPECT_EQ(totals.sql.mid(0, head.size()), head);
    EXPECT_EQ(totals.sql.mid(head.size(), rows), main.sql.mid(mainHead.size(), rows));
    EXPECT_EQ(totals.sql.mid(totals.sql.size() - tail.size()), tail);
    EXPECT_EQ(main.find(QStringLiteral("SIF_1"))->value.toDouble(), 1234.0);
    EXPECT_EQ(main.find(QStringLiteral("EMP_2"))->value.toDouble(), 3.0);
    // An ASSERT, since the loop below indexes the totals' parameters by the main query's count.
    ASSERT_EQ(totals.params.size(), main.params.size());
    for (size_t i = 0; i < main.params.size(); ++i) {
        EXPECT_EQ(totals.params[i].name, main.params[i].name);
        EXPECT_EQ(totals.params[i].value.toText(), main.params[i].value.toText());
    }
}

} // namespace
