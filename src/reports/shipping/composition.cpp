/*
 * Builds the SQL lines and typed parameters of one report run from a filter state. One table holds
 * each filter row's conditions for both queries; composeRun and composeResumoAbate walk it in the
 * same order, and bindRow turns each row that applies into a condition line plus its parameters.
 * Apart from one marker replaced in place, text is only appended, so the order of the steps is the
 * order of the SQL clauses. Filter values travel as parameters, and the state is read but not
 * changed.
 */
#include "reports/shipping/composition.h"

#include "data/helpers.h"
#include "reports/common/sql_texts.h"

// Stays outside the namespace because Q_INIT_RESOURCE declares a function and does not work inside
// one.
static void initShippingResources()
{
    Q_INIT_RESOURCE(shipping);
}

namespace shipping {

QString sqlText(const QString &name)
{
    // A local static is initialised once, on the first call, so the resource is registered before
    // the first text is read and not again.
    static const bool once = (initShippingResources(), true);
    (void)once;
    return reports::sqlText(QStringLiteral(":/shipping/sql"), name);
}

QStringList sqlLines(const QString &name)
{
    // split keeps empty parts by default, so a text that ends in a line feed gives a last, empty
    // entry.
    return sqlText(name).split(QLatin1Char('\n'));
}

namespace {

// Codes are bound as floating point; a double holds whole numbers exactly up to 2^53.
Binding number(const QString &name, double v) { return {name, db::FieldType::Float, db::Value::floating(v)}; }
Binding text(const QString &name, const QString &v) { return {name, db::FieldType::String, db::Value::text(v)}; }

// When a row's condition applies besides the row being ticked.
enum class When { Ticked, RegionMode, TeamMode, PositiveCode };

// One filter row: its condition in the main query's WHERE list and in the slaughter summary, and
// what it binds. A code row binds `parameter` as a number, a text row as text (the lines row: one
// text parameter `parameter`_n per listed code, the condition's %1 being their list), a date row
// `parameter`_INI and `parameter`_FIM with `type`.
struct FilterRow {
    const char *control;
    // RegionMode and TeamMode exclude each other, so at most one of the two cbRegiao rows applies,
    // although both read the same code.
    When when;
    const char *mainCondition;      // null: not in the main query's list (the tail holds it)
    const char *summaryCondition;
    const char *parameter;
    db::FieldType type;
    // Exactly one of code, text and range is set per row. ticked and bindRow tell the kind of row
    // by the pointer that is not null and use the last kind without a test.
    CodeRow FilterState::*code;
    TextRow FilterState::*text;
    DateRow FilterState::*range;
    bool lineList = false;
};

constexpr CodeRow FilterState::*kNoCode = nullptr;
constexpr TextRow FilterState::*kNoText = nullptr;
constexpr DateRow FilterState::*kNoRange = nullptr;
constexpr db::FieldType kNumber = db::FieldType::Float;
constexpr db::FieldType kText = db::FieldType::String;

// In the order the conditions are appended (the summary's order; the main query takes the
// production date in its tail).
const FilterRow kFilterRows[] = {
    {"cbRegiao", When::RegionMode, "  AND PED.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA",
     "  AND V.SEQUENCIAL_REGIAO_VENDA = :SEQUENCIAL_REGIAO_VENDA", "SEQUENCIAL_REGIAO_VENDA", kNumber,
     &FilterState::regiao, kNoText, kNoRange},
    {"cbRegiao", When::TeamMode, "  AND PED.ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA",
     "  AND V.ID_EQUIPE_VENDA = :ID_EQUIPE_VENDA", "ID_EQUIPE_VENDA", kNumber,
     &FilterState::regiao, kNoText, kNoRange},
    {"cbRomaneio", When::Ticked, "  AND PED.SEQUENCIAL_ROMANEIO = :SEQ_ROM",
     "  AND V.SEQUENCIAL_ROMANEIO = :SEQ_ROM", "SEQ_ROM", kNumber, &FilterState::romaneio, kNoText, kNoRange},
    {"cbPedido", When::Ticked, "  AND PED.SEQUENCIAL_PEDIDO = :SEQ_PED",
     "  AND V.SEQUENCIAL_PEDIDO = :SEQ_PED", "SEQ_PED", kNumber, &FilterState::pedido, kNoText, kNoRange},
    {"cbAgente", When::Ticked, "  AND rep.codigo_representante = :cod_rep",
     "  AND V.codigo_representante = :cod_rep", "cod_rep", kNumber, &FilterState::agente, kNoText, kNoRange},
    {"cbCliente", When::Ticked, "  AND CLI.CODIGO_CLIENTE = :COD_CLI",
     "  AND V.CODIGO_CLIENTE = :COD_CLI", "COD_CLI", kNumber, &FilterState::cliente, kNoText, kNoRange},
    {"cbProduto", When::Ticked,
     "  AND DECODE(PRM.EXIBE_PROD_EXPEDICAO, 1, PRD_EXP.CODIGO_PRODUTO, PRD_PED.CODIGO_PRODUTO) = :COD_PROD",
     "  AND V.CODIGO_PRODUTO = :COD_PROD", "COD_PROD", kNumber, &FilterState::produto, kNoText, kNoRange},
    {"cbLinhas", When::Ticked, "  AND LIN.CODIGO_LINHA IN (%1)", "  AND V.CODIGO_LINHA IN (%1)", "LINHA", kText,
     kNoCode, &FilterState::linhas, kNoRange, true},
    {"cbCaixa", When::Ticked, "  AND IPL.NUMERO_CAIXA = :CAIXA", "  AND V.NUMERO_CAIXA = :CAIXA", "CAIXA", kText,
     kNoCode, &FilterState::caixa, kNoRange},
    {"cbProducao", When::Ticked, nullptr, "  AND V.DATA_PRODUCAO between :DT_PROD_INI and :DT_PROD_FIM",
     "DT_PROD", db::FieldType::Date, kNoCode, kNoText, &FilterState::producao},
    {"CbEtiqueta", When::Ticked, "  AND LE.DATA_ETIQUETA between :DT_ETQ_INI and :DT_ETQ_FIM + 0.99999",
     "  AND V.DATA_ETIQUETA between :DT_ETQ_INI and :DT_ETQ_FIM + 0.99999", "DT_ETQ", db::FieldType::Date,
     kNoCode, kNoText, &FilterState::etiqueta},
    {"cbMovimento", When::Ticked, "  AND IPL.DATA_MOVIMENTACAO between :DT_MOVIM_INI and :DT_MOVIM_FIM",
     "  AND V.DATA_MOVIMENTACAO between :DT_MOVIM_INI and :DT_MOVIM_FIM", "DT_MOVIM", db::FieldType::DateTime,
     kNoCode, kNoText, &FilterState::movimento},
    {"cbFaturamento", When::Ticked, "  AND PED.DATA_FATURAMENTO between :DT_FATURA_INI and :DT_FATURA_FIM",
     "  AND V.DATA_FATURAMENTO between :DT_FATURA_INI and :DT_FATURA_FIM", "DT_FATURA", db::FieldType::DateTime,
     kNoCode, kNoText, &FilterState::faturamento},
    {"cbUnidadeFabril", When::Ticked,
     "  AND SUBSTR(IPL.NUMERO_CAIXA,(LENGTH(IPL.NUMERO_CAIXA) - 2), 3) = :UNID_FABRIL",
     "  AND SUBSTR(V.NUMERO_CAIXA,(LENGTH(V.NUMERO_CAIXA) - 2), 3) = :UNID_FABRIL", "UNID_FABRIL", kText,
     kNoCode, &FilterState::unidadeFabril, kNoRange},
    {"cbOp", When::PositiveCode,
     "  AND ITPCP.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP,0, ITPCP.ID_TABELA_PCP,:ID_TABELA_PCP)",
     "  AND V.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP,0, V.ID_TABELA_PCP,:ID_TABELA_PCP)", "ID_TABELA_PCP", kNumber,
     &FilterState::op, kNoText, kNoRange},
};

bool ticked(const FilterRow &r, const FilterState &s)
{
    if (r.code)
        return (s.*r.code).ticked;
    if (r.text)
        return (s.*r.text).ticked;
    return (s.*r.range).ticked;
}

bool applies(const FilterRow &r, const FilterState &s)
{
    if (!ticked(r, s))
        return false;
    switch (r.when) {
    case When::Ticked: return true;
    case When::RegionMode: return s.regionMode();
    case When::TeamMode: return !s.regionMode();
    // A ticked production order row with code 0 adds no condition, with code 15 it adds one. Only
    // a code row may use this case, because r.code is dereferenced.
    case When::PositiveCode: return (s.*r.code).code > 0;
    }
    return false;
}

// Binds the row's parameters; returns the condition with the lines row's list filled in.
QString bindRow(ComposedQuery &q, const FilterRow &r, const char *condition, const FilterState &s)
{
    const QString name = QString::fromLatin1(r.parameter);
    // The condition may be null when only the binding is wanted, as for the production date in
    // composeRun.
    const QString cond = condition ? QString::fromLatin1(condition) : QString();
    if (r.range) {
        const DateRow &d = s.*r.range;
        // DT_ETQ gives DT_ETQ_INI and DT_ETQ_FIM, names the condition texts spell out, so a change
        // to `parameter` must be made there too. The end is bound as it stands; for the label date
        // the SQL adds 0.99999 of a day, so an end at midnight reaches 23:59:59 of that day.
        bind(q, {name + QStringLiteral("_INI"), r.type, db::Value::dateTime(d.start)});
        bind(q, {name + QStringLiteral("_FIM"), r.type, db::Value::dateTime(d.end)});
        return cond;
    }
    if (r.code) {
        bind(q, number(name, double((s.*r.code).code)));
        return cond;
    }
    if (!r.lineList) {
        bind(q, text(name, (s.*r.text).text));
        return cond;
    }
    // ":LINHA_1, :LINHA_2, ..." with one text parameter per listed code.
    const QStringList list = splitLineCodes((s.*r.text).text);
    QStringList names;
    // The text "3,7" binds LINHA_1 to "3" and LINHA_2 to "7", and the condition ends in IN
    // (:LINHA_1, :LINHA_2). An empty list would leave IN (), a state checkFilter refuses.
    for (int i = 0; i < list.size(); ++i) {
        const QString n = QStringLiteral("%1_%2").arg(name).arg(i + 1);
        names << QLatin1Char(':') + n;
        bind(q, text(n, list[i]));
    }
    return cond.arg(names.join(QStringLiteral(", ")));
}

// Finds the row by the member it points to, so its place in the table does not matter. The table
// must keep such a row: reaching Q_UNREACHABLE is undefined behaviour.
const FilterRow &productionDateRow()
{
    for (const FilterRow &r : kFilterRows)
        if (r.range == &FilterState::producao)
            return r;
    Q_UNREACHABLE();
}

} // namespace

RunPlan composeRun(const FilterState &s)
{
    RunPlan plan;
    plan.base = baseTextFor(s);
    plan.layout = s.layout;
    const bool sintetico = s.layout == Layout::Sintetico;
    ComposedQuery &q = plan.main;
    // The base text has to end inside an open WHERE list, because the condition lines added next
    // start with AND.
    q.sql = sqlLines(baseTextResource(plan.base));

    // The production date row is passed over here because its main condition is null; it follows
    // once the inner select is closed.
    for (const FilterRow &r : kFilterRows)
        if (r.mainCondition && applies(r, s))
            q.sql << bindRow(q, r, r.mainCondition, s);
    // Runs before the later texts are appended, so only a marker in the lines so far is replaced.
    // The matching grouping text is added below under the same two conditions; change both
    // together.
    if (sintetico && s.pedido.ticked)
        data::SubstituiNasLinhas(q.sql, QStringLiteral("/*DETALHES*/"), sqlText(QStringLiteral("sintetico_detalhes")));
    bind(q, number(QStringLiteral("EMPRESA"), double(s.company.code)));

    // Close the inner select, the production date on its result, then grouping and sort order.
    q.sql << sqlLines(QStringLiteral("fecha_selecao_interna"));
    if (s.producao.ticked) {
        // Called for the binding alone: the empty line it returns is dropped, and the next text
        // brings the condition that uses DT_PROD_INI and DT_PROD_FIM.
        bindRow(q, productionDateRow(), nullptr, s);
        q.sql << sqlLines(QStringLiteral("filtro_producao_origem"));
    }
    if (sintetico) {
        q.sql << sqlLines(QStringLiteral("sintetico_agrupamento"));
        // Manifest alone sets manifestNotes, the order row with or without the manifest sets
        // orderDetail, so the two flags are not true together.
        plan.manifestNotes = s.romaneio.ticked && !s.pedido.ticked;
        if (s.pedido.ticked) {
            q.sql << sqlLines(QStringLiteral("sintetico_detalhes_agrupamento"));
            plan.orderDetail = true;
        }
        q.sql << sqlLines(QStringLiteral("sintetico_ordem"));
        // In this layout the traceability flag picks the base text as well (baseTextFor); in the
        // analytic layout it only adds the closing text.
        if (s.codRastreabilidade)
            q.sql << sqlLines(QStringLiteral("sintetico_ordem_rastreabilidade"));
        bind(q, number(QStringLiteral("QUEBRA"), s.quebra == Quebra::Pedido ? 1 : 0));
    } else {
        q.sql << sqlLines(QStringLiteral("analitico_agrupamento"));
        if (s.codRastreabilidade)
            q.sql << sqlLines(QStringLiteral("analitico_ordem_rastreabilidade"));
    }

    plan.summary = composeResumoAbate(s);
    return plan;
}

// Unlike the main query, this one takes the production date along with the other rows, since each
// row has a summary condition. Its parameters go into a ComposedQuery of its own, so rows used by
// both queries are bound once in each.
ComposedQuery composeResumoAbate(const FilterState &s)
{
    ComposedQuery q;
    q.sql = sqlLines(QStringLiteral("resumo_abate"));
    for (const FilterRow &r : kFilterRows)
        if (applies(r, s))
            q.sql << bindRow(q, r, r.summaryCondition, s);
    q.sql << sqlLines(QStringLiteral("resumo_abate_fim"));
    return q;
}

} // namespace shipping
