/*
 * Checks the SQL text and the parameters that composeRun builds from a FilterState, without
 * executing anything. The composition tests fill a state, pass it through run, and compare the
 * result line by line in its fixed order: base text, filter conditions, closing line, grouping,
 * sorting. Positions are counted from the length of the base text as sqlLines returns it, while
 * the first test pins those lengths separately. Trailing blanks in the expected lines are part of
 * the comparison. User input has to show up among the bindings and never in the text.
 */
#include "reports/shipping/composition.h"

#include "data/helpers.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace shipping;
using db::FieldType;

namespace {

// Dates are counted in days as a double, so a time of day can be added as a fraction: + 0.25 is
// 06:00 and + 0.75 is 18:00.
double day(int y, int m, int d) { return db::toDays(QDate(y, m, d)); }

QStringList names(const ComposedQuery &q)
{
    QStringList r;
    for (const Binding &b : q.params)
        r << b.name;
    // Sorted so that a test compares which names are bound, not the order in which they were
    // added.
    r.sort(Qt::CaseInsensitive);
    return r;
}

// Checks type as well as value, because a moment can be bound as Date or as DateTime with the same
// number. The ASSERT leaves only this helper, which is enough to avoid reading through a null
// pointer; the calling test carries on.
void expectBinding(const ComposedQuery &q, const char *name, FieldType type, const db::Value &v)
{
    const Binding *b = q.find(QString::fromLatin1(name));
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(b->type, type) << name;
    EXPECT_EQ(b->value, v) << name;
}

// Applies the layout choice before composing. The state is taken by value, so changes made here do
// not reach the caller, and a test can alter its own state and run it again.
RunPlan run(FilterState s)
{
    aplicaEscolhaLayout(s);
    return composeRun(s);
}

// Closes the inner query and names it T. Whatever follows this line can refer only to T's columns.
const QString kClose = QStringLiteral(") T                                             ");
// In the main query the production period is filtered outside the inner query, on T, so it comes
// after kClose as a WHERE and not among the AND conditions.
const QString kProd = QStringLiteral(" WHERE T.\"PRODUCAO_ORIGEM\" between :DT_PROD_INI and :DT_PROD_FIM");

} // namespace

// Guards the stored texts against accidental edits. Other tests address lines by number, so a line
// added or removed in a base text would shift what they look at.
TEST(ShippingSqlTexts, BaseTextsKeepTheirBytes)
{
    struct Case { const char *name; int lines; const char *last; };
    const Case cases[] = {
        {"analitico", 130, "                                                    AND RU.USUARIO = USER)) OR (FU.VISUALIZAR_REGIOES = 1))"},
        {"analitico_equipe", 124, "                 AND EU.USERNAME = USER)"},
        {"sintetico", 92, "                                                    AND RU.USUARIO = USER)) OR (FU.VISUALIZAR_REGIOES = 1))"},
        {"sintetico_rast", 103, "  AND LE.ID_LOTE_ENTRADA = CCO.ID_LOTE_ENTRADA(+) "},
        {"sintetico_equipe", 94, "                 AND EU.USERNAME = USER)"},
        {"sintetico_equipe_rast", 102, "  AND LE.ID_LOTE_ENTRADA = CCO.ID_LOTE_ENTRADA(+)"},
    };
    for (const Case &c : cases) {
        const QStringList l = sqlLines(QString::fromLatin1(c.name));
        EXPECT_EQ(l.size(), c.lines) << c.name;
        EXPECT_EQ(l.last(), QString::fromUtf8(c.last)) << c.name;
    }
    const QStringList a = sqlLines(QStringLiteral("analitico"));
    // Indexes start at zero and the trailing blanks must survive, so this is the sixth line
    // exactly as stored.
    EXPECT_EQ(a[5], QStringLiteral("       ,T.\"CAIXA\"    "));
    EXPECT_EQ(a[32], QString());   // the blank line after FROM(
    EXPECT_TRUE(sqlText(QStringLiteral("analitico")).contains(QStringLiteral("'ØØØØ'")));
    // This marker line is where the order detail columns go; SyntheticOrderAddsDetailColumns
    // expects the replacement at the same index.
    EXPECT_EQ(sqlLines(QStringLiteral("sintetico"))[17], QStringLiteral("      /*DETALHES*/"));
    // An unknown name raises an error instead of yielding an empty statement.
    EXPECT_THROW(sqlText(QStringLiteral("nao_existe")), db::DatabaseError);
}

TEST(ShippingComposition, ManifestOnlyAnalyticRegion)
{
    // Only the codes are set because the manifest filter is ticked in a default state.
    FilterState s;
    s.company.code = 1;
    s.romaneio.code = 1234;
    const RunPlan p = run(s);
    EXPECT_EQ(p.base, BaseText::Analitico);
    const QStringList base = sqlLines(QStringLiteral("analitico"));
    const QStringList &l = p.main.sql;
    // After the base text come one condition, the closing line, 29 grouping lines and 4 sorting
    // lines, 35 in all. Grouping therefore runs from base + 2 to base + 30, and sorting starts at
    // base + 31.
    ASSERT_EQ(l.size(), base.size() + 1 + 1 + 29 + 4);
    EXPECT_EQ(l.mid(0, base.size()), base);
    EXPECT_EQ(l[base.size()], QStringLiteral("  AND PED.SEQUENCIAL_ROMANEIO = :SEQ_ROM"));
    EXPECT_EQ(l[base.size() + 1], kClose);
    EXPECT_EQ(l[base.size() + 2], QStringLiteral(" GROUP BY                                       "));
    EXPECT_EQ(l[base.size() + 30], QStringLiteral("       ,T.NOTA_SAIDA                            "));
    EXPECT_EQ(l[base.size() + 31], QStringLiteral("ORDER BY T.\"NUMERO_PEDIDO\"                      "));
    EXPECT_EQ(l.last(), QStringLiteral("       , TO_CHAR(T.\"COD_PRODUTO\" ,'999999')   "));
    EXPECT_EQ(names(p.main), (QStringList{"EMPRESA", "SEQ_ROM"}));
    expectBinding(p.main, "SEQ_ROM", FieldType::Float, db::Value::floating(1234));
    expectBinding(p.main, "EMPRESA", FieldType::Float, db::Value::floating(1));
    EXPECT_FALSE(p.orderDetail);
    EXPECT_FALSE(p.manifestNotes);
}

TEST(ShippingComposition, TraceabilityAddsOnlyTheLastSortLine)
{
    FilterState s;
    const RunPlan plain = run(s);
    s.codRastreabilidade = true;
    const RunPlan rast = run(s);
    EXPECT_EQ(rast.base, BaseText::Analitico);
    // Exactly one line more, and the next check shows that everything before it is unchanged, so
    // the flag neither switches the base text nor touches the grouping in this layout.
    ASSERT_EQ(rast.main.sql.size(), plain.main.sql.size() + 1);
    EXPECT_EQ(rast.main.sql.mid(0, plain.main.sql.size()), plain.main.sql);
    EXPECT_EQ(rast.main.sql.last(), QStringLiteral("    , T.RASTREABILIDADE "));
}

TEST(ShippingComposition, SyntheticBreakByOrder)
{
    FilterState s;
    s.layout = Layout::Sintetico;
    s.quebra = Quebra::Pedido;
    s.romaneio.code = 77;
    const RunPlan p = run(s);
    EXPECT_EQ(p.base, BaseText::Sintetico);
    const QStringList base = sqlLines(QStringLiteral("sintetico"));
    const QStringList &l = p.main.sql;
    // Without an order filter the marker stays in the text, where it is just an SQL comment.
    EXPECT_TRUE(l.contains(QStringLiteral("      /*DETALHES*/")));
    // One condition, the closing line, 13 grouping lines and 3 sorting lines: grouping ends at
    // base + 14 and sorting starts at base + 15.
    ASSERT_EQ(l.size(), base.size() + 1 + 1 + 13 + 3);
    EXPECT_EQ(l[base.size() + 1], kClose);
    EXPECT_EQ(l[base.size() + 2], QStringLiteral(" GROUP BY T.\"COD_PRODUTO\"      "));
    EXPECT_EQ(l[base.size() + 14], QStringLiteral("         ,T.NOTA_SAIDA         "));
    EXPECT_EQ(l[base.size() + 15], QStringLiteral("ORDER BY  T.QUEBRA_REL "));
    EXPECT_EQ(l.last(), QStringLiteral("        , to_date(T.\"PRODUCAO_ORIGEM\") "));
    expectBinding(p.main, "QUEBRA", FieldType::Float, db::Value::floating(1));
    // Set here for a manifest in the synthetic layout; the analytic run with the same filter
    // leaves it off, and so does the synthetic run by order.
    EXPECT_TRUE(p.manifestNotes);
    EXPECT_FALSE(p.orderDetail);
    s.quebra = Quebra::Linha;
    // The break travels as a parameter, 1 for Pedido and 0 for Linha, so the same text serves
    // both.
    expectBinding(run(s).main, "QUEBRA", FieldType::Float, db::Value::floating(0));
}

TEST(ShippingComposition, SyntheticOrderAddsDetailColumns)
{
    FilterState s;
    // "E" selects the team variant of the base text. Together with the layout and the traceability
    // flag it leads to SinteticoEquipeRast.
    s.filtroDigitacaoPedido = QStringLiteral("E");
    s.layout = Layout::Sintetico;
    s.codRastreabilidade = true;
    s.romaneio.ticked = false;
    s.pedido = {true, 9001, {}};
    const RunPlan p = run(s);
    EXPECT_EQ(p.base, BaseText::SinteticoEquipeRast);
    const QStringList &l = p.main.sql;
    EXPECT_FALSE(p.main.text().contains(QStringLiteral("/*DETALHES*/")));
    // The eight detail columns take the marker's place on a single line, so the lines after it
    // keep their positions.
    EXPECT_EQ(l[17], QStringLiteral("      , T.CODIGO_CLIENTE , T.RAZAO_CLIENTE , T.CODIGO_MOTORISTA , T.MOTORISTA , T.CODIGO_AGENTE , T.\"DESCRIÇÃO_AGENTE\" , T.PLACA , T.NUMERO_CONTAINER"));
    // Finds the last regular grouping line. The eight detail columns have to follow it, from g + 1
    // to g + 8, since plain columns in the select list must also be grouped; sorting then starts
    // at g + 9.
    const int g = l.indexOf(QStringLiteral("         ,T.NOTA_SAIDA         "));
    // indexOf returns -1 when the line is missing, which would make the offsets below point at
    // unrelated lines.
    ASSERT_GT(g, 0);
    EXPECT_EQ(l[g + 1], QStringLiteral(", T.CODIGO_CLIENTE "));
    EXPECT_EQ(l[g + 6], QStringLiteral(", T.\"DESCRIÇÃO_AGENTE\" "));
    EXPECT_EQ(l[g + 8], QStringLiteral(", T.NUMERO_CONTAINER "));
    EXPECT_EQ(l[g + 9], QStringLiteral("ORDER BY  T.QUEBRA_REL "));
    EXPECT_EQ(l.last(), QStringLiteral("     , T.RASTREABILIDADE "));
    EXPECT_TRUE(p.orderDetail);
    EXPECT_FALSE(p.manifestNotes);
}

// Ticks every kind of filter at once to fix the order of the conditions, their parameter names and
// the types they are bound with, first for the main query and then for the summary.
TEST(ShippingComposition, EveryFilterInOrderWithTypes)
{
    FilterState s;
    s.company.code = 2;
    s.filtroDigitacaoPedido = QStringLiteral("E");
    s.regiao = {true, 5, {}};
    s.pedido = {true, 10, {}};
    s.agente = {true, 11, {}};
    s.cliente = {true, 12, {}};
    s.produto = {true, 13, {}};
    s.linhas = {true, QStringLiteral("3, 7,12")};
    s.caixa = {true, QStringLiteral("x' OR '1'='1")};
    s.op = {true, 15, {}};
    s.producao = {true, day(2026, 7, 1), day(2026, 7, 2)};
    s.etiqueta = {true, day(2026, 7, 3), day(2026, 7, 4)};
    s.movimento = {true, day(2026, 7, 5) + 0.25, day(2026, 7, 6) + 0.75};
    s.faturamento = {true, day(2026, 7, 7), day(2026, 7, 8)};
    s.unidadeFabril = {true, QStringLiteral("01'")};
    const RunPlan p = run(s);
    const QStringList base = sqlLines(QStringLiteral("analitico_equipe"));
    // Thirteen conditions, the closing line and the production period make 15 lines. The manifest
    // is among them because it is ticked by default, with code 0.
    const QStringList added = p.main.sql.mid(base.size(), 15);
    // The list of lines gets one parameter per code, so "3, 7,12" gives three. Adding 0.99999 to
    // the last label date takes in that day up to 23:59:59, while the movement period is compared
    // as given because its ends carry a time.
    const QStringList expected = {
        "  AND PED.ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA",
        "  AND PED.SEQUENCIAL_ROMANEIO = :SEQ_ROM",
        "  AND PED.SEQUENCIAL_PEDIDO = :SEQ_PED",
        "  AND rep.codigo_representante = :cod_rep",
        "  AND CLI.CODIGO_CLIENTE = :COD_CLI",
        "  AND DECODE(PRM.EXIBE_PROD_EXPEDICAO, 1, PRD_EXP.CODIGO_PRODUTO, PRD_PED.CODIGO_PRODUTO) = :COD_PROD",
        "  AND LIN.CODIGO_LINHA IN (:LINHA_1, :LINHA_2, :LINHA_3)",
        "  AND IPL.NUMERO_CAIXA = :CAIXA",
        "  AND LE.DATA_ETIQUETA between :DT_ETQ_INI and :DT_ETQ_FIM + 0.99999",
        "  AND IPL.DATA_MOVIMENTACAO between :DT_MOVIM_INI and :DT_MOVIM_FIM",
        "  AND PED.DATA_FATURAMENTO between :DT_FATURA_INI and :DT_FATURA_FIM",
        "  AND SUBSTR(IPL.NUMERO_CAIXA,(LENGTH(IPL.NUMERO_CAIXA) - 2), 3) = :UNID_FABRIL",
        "  AND ITPCP.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP,0, ITPCP.ID_TABELA_PCP,:ID_TABELA_PCP)",
        kClose,
        kProd,
    };
    EXPECT_EQ(added, expected);
    // Values never enter the text.
    EXPECT_FALSE(p.main.text().contains(QStringLiteral("1'='1")));
    expectBinding(p.main, "ID_EQUIPE_VENDA", FieldType::Float, db::Value::floating(5));
    expectBinding(p.main, "SEQ_ROM", FieldType::Float, db::Value::floating(0));
    expectBinding(p.main, "cod_rep", FieldType::Float, db::Value::floating(11));
    expectBinding(p.main, "COD_PROD", FieldType::Float, db::Value::floating(13));
    // Line codes are bound as text without the blanks around them, although they look like
    // numbers.
    expectBinding(p.main, "LINHA_1", FieldType::String, db::Value::text("3"));
    expectBinding(p.main, "LINHA_2", FieldType::String, db::Value::text("7"));
    expectBinding(p.main, "LINHA_3", FieldType::String, db::Value::text("12"));
    expectBinding(p.main, "CAIXA", FieldType::String, db::Value::text("x' OR '1'='1"));
    expectBinding(p.main, "DT_ETQ_INI", FieldType::Date, db::Value::dateTime(day(2026, 7, 3)));
    expectBinding(p.main, "DT_MOVIM_FIM", FieldType::DateTime, db::Value::dateTime(day(2026, 7, 6) + 0.75));
    expectBinding(p.main, "DT_FATURA_INI", FieldType::DateTime, db::Value::dateTime(day(2026, 7, 7)));
    expectBinding(p.main, "UNID_FABRIL", FieldType::String, db::Value::text("01'"));
    expectBinding(p.main, "ID_TABELA_PCP", FieldType::Float, db::Value::floating(15));
    expectBinding(p.main, "DT_PROD_FIM", FieldType::Date, db::Value::dateTime(day(2026, 7, 2)));
    expectBinding(p.main, "EMPRESA", FieldType::Float, db::Value::floating(2));
    // The break parameter belongs to the synthetic texts, so an analytic run must not bind it.
    EXPECT_EQ(p.main.find(QStringLiteral("QUEBRA")), nullptr);

    // The summary: same names and values, on the view, no company.
    const ComposedQuery &r = p.summary;
    const QStringList rb = sqlLines(QStringLiteral("resumo_abate"));
    EXPECT_EQ(r.sql.mid(0, rb.size()), rb);
    // Fourteen conditions and the first grouping line. The summary has no inner query to close, so
    // the production period stands here as an ordinary condition between the box and the label
    // date.
    const QStringList rexpected = {
        "  AND V.ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA",
        "  AND V.SEQUENCIAL_ROMANEIO = :SEQ_ROM",
        "  AND V.SEQUENCIAL_PEDIDO = :SEQ_PED",
        "  AND V.codigo_representante = :cod_rep",
        "  AND V.CODIGO_CLIENTE = :COD_CLI",
        "  AND V.CODIGO_PRODUTO = :COD_PROD",
        "  AND V.CODIGO_LINHA IN (:LINHA_1, :LINHA_2, :LINHA_3)",
        "  AND V.NUMERO_CAIXA = :CAIXA",
        "  AND V.DATA_PRODUCAO between :DT_PROD_INI and :DT_PROD_FIM",
        "  AND V.DATA_ETIQUETA between :DT_ETQ_INI and :DT_ETQ_FIM + 0.99999",
        "  AND V.DATA_MOVIMENTACAO between :DT_MOVIM_INI and :DT_MOVIM_FIM",
        "  AND V.DATA_FATURAMENTO between :DT_FATURA_INI and :DT_FATURA_FIM",
        "  AND SUBSTR(V.NUMERO_CAIXA,(LENGTH(V.NUMERO_CAIXA) - 2), 3) = :UNID_FABRIL",
        "  AND V.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP,0, V.ID_TABELA_PCP,:ID_TABELA_PCP)",
        "  GROUP BY v.data_impressa,           ",
    };
    EXPECT_EQ(r.sql.mid(rb.size(), 15), rexpected);
    EXPECT_EQ(r.sql.last(), QStringLiteral("  ORDER BY v.numero_lote              "));
    EXPECT_EQ(r.find(QStringLiteral("EMPRESA")), nullptr);
    expectBinding(r, "DT_PROD_INI", FieldType::Date, db::Value::dateTime(day(2026, 7, 1)));
    expectBinding(r, "LINHA_2", FieldType::String, db::Value::text("7"));
}

TEST(ShippingComposition, ProductionOrderZeroAddsNoCondition)
{
    FilterState s;
    s.op = {true, 0, {}};
    const RunPlan p = run(s);
    // The search text includes the equals sign, so other mentions of the column in the base text
    // do not count as a condition.
    EXPECT_FALSE(p.main.text().contains(QStringLiteral("ID_TABELA_PCP =")));
    EXPECT_EQ(p.main.find(QStringLiteral("ID_TABELA_PCP")), nullptr);
    EXPECT_EQ(p.summary.find(QStringLiteral("ID_TABELA_PCP")), nullptr);
}

TEST(ShippingComposition, SyntheticRunDropsBoxNumber)
{
    FilterState s;
    s.romaneio.ticked = false;
    s.layout = Layout::Sintetico;
    s.caixa = {true, QStringLiteral("ABC")};
    // The box counts as a chosen filter for the check, yet the synthetic run leaves it out of both
    // queries. The names below show that no filter parameter remains, only the company and the
    // break. On the command line this combination is already refused by the parser.
    ASSERT_FALSE(checkFilter(s).has_value());
    const RunPlan p = run(s);
    EXPECT_FALSE(p.main.text().contains(QStringLiteral(":CAIXA")));
    EXPECT_FALSE(p.summary.text().contains(QStringLiteral(":CAIXA")));
    EXPECT_EQ(names(p.main), (QStringList{"EMPRESA", "QUEBRA"}));
}

TEST(ShippingComposition, ReplacementIsNotRescanned)
{
    QStringList l{QStringLiteral("aab"), QStringLiteral("b")};
    // In "aab" the "ab" at index 1 becomes "a", which leaves "aa". The "b" of the next line is not
    // joined to it, so no match spans two lines.
    data::SubstituiNasLinhas(l, QStringLiteral("ab"), QStringLiteral("a"));
    EXPECT_EQ(l, (QStringList{"aa", "b"}));
    // An empty search text leaves the lines as they are instead of matching at every position.
    data::SubstituiNasLinhas(l, QString(), QStringLiteral("z"));
    EXPECT_EQ(l, (QStringList{"aa", "b"}));
}
