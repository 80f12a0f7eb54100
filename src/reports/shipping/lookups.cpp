/*
 * Decides where the description of each code row comes from and which SQL its search button opens,
 * then writes the results back into the filter state. It runs no query itself: descriptions are
 * fetched through the caller's function, and lookup SQL is returned as text. A confirmed choice
 * sets the code and then takes the same description path as a typed one.
 */
#include "reports/shipping/lookups.h"

#include "reports/common/company_access.h"
#include "reports/shipping/composition.h"

namespace shipping {

CodeRow &codeRow(FilterState &s, CodeField f)
{
    switch (f) {
    case CodeField::Romaneio: return s.romaneio;
    case CodeField::Pedido: return s.pedido;
    case CodeField::Produto: return s.produto;
    case CodeField::Cliente: return s.cliente;
    case CodeField::Agente: return s.agente;
    case CodeField::Regiao: return s.regiao;
    case CodeField::Op: return s.op;
    }
    // Reached only by a value outside the enum; the reference returned must still name a real row.
    return s.romaneio;
}

const CodeRow &codeRow(const FilterState &s, CodeField f)
{
    // The cast is sound only while the other overload just picks a reference and writes nothing.
    return codeRow(const_cast<FilterState &>(s), f);
}

QString fieldName(CodeField f)
{
    // The number comes from the enum's order: Romaneio is 0 and gives nEdit1, Op is 6 and gives
    // nEdit7. Reordering the enum would rename the fields and break the match with the
    // placeholders in fillLookup().
    return QStringLiteral("nEdit%1").arg(static_cast<int>(f) + 1);
}

DescriptionLookup descriptionLookup(const FilterState &s, CodeField f)
{
    DescriptionLookup d;
    const qint64 code = codeRow(s, f).code;
    auto q = [&](const char *table, const char *column, const char *key, const QString &cond = {}) {
        d.query = true;
        d.table = QString::fromUtf8(table);
        d.column = QString::fromUtf8(column);
        d.key = QString::fromUtf8(key);
        d.condition = cond;
    };
    // Zero means no code entered, so nothing is queried: the region row gets todasText(), Op a
    // single blank, the others an empty text.
    if (code == 0) {
        d.otherwise = f == CodeField::Regiao ? todasText() : f == CodeField::Op ? QStringLiteral(" ") : QString();
        return d;
    }
    switch (f) {
    case CodeField::Regiao:
        if (s.regionMode())
            q("KORVA_FIN.REGIAO_VENDA", "NOME", "SEQUENCIAL_REGIAO_VENDA");
        else
            q("KORVA_VEN.EQUIPE_VENDA", "DESCRICAO", "ID_EQUIPE_VENDA");
        break;
    case CodeField::Romaneio: {
        // The region restriction applies in region mode only: in team mode the row holds a team id.
        QString cond;
        // With region 7 chosen the condition becomes "SEQUENCIAL_REGIAO_VENDA = 7"; with code 0 it
        // stays empty and no region is imposed.
        if (s.regionMode() && s.regiao.code > 0)
            cond = QStringLiteral("SEQUENCIAL_REGIAO_VENDA = ") + QString::number(s.regiao.code);
        q("KORVA_VEN.ROMANEIO", "PLACA_VEICULO ||' - ' || TO_DATE(DATA, 'DD/MM/YYYY')", "SEQUENCIAL_ROMANEIO", cond);
        break;
    }
    case CodeField::Pedido:
        // Two tables share the table argument, so the condition has to carry their join; without
        // it an order would pair with every region.
        q("KORVA_VEN.PEDIDO PED, KORVA_FIN.REGIAO_VENDA REG", "REG.NOME", "SEQUENCIAL_PEDIDO",
          QStringLiteral("PED.SEQUENCIAL_REGIAO_VENDA = REG.SEQUENCIAL_REGIAO_VENDA"));
        break;
    case CodeField::Agente:
        // The join goes through the orders, so an agent is found only if some order names it.
        // Clients below work the same way.
        q("KORVA_VEN.PEDIDO PED, KORVA_FIN.REPRESENTANTE REP", "REP.RAZAO_SOCIAL", "REP.CODIGO_REPRESENTANTE",
          QStringLiteral("PED.CODIGO_REPRESENTANTE = REP.CODIGO_REPRESENTANTE"));
        break;
    case CodeField::Cliente:
        q("KORVA_VEN.PEDIDO PED, KORVA_FIN.CLIENTE CLI", "CLI.RAZAO_SOCIAL", "CLI.CODIGO_CLIENTE",
          QStringLiteral("PED.CODIGO_CLIENTE = CLI.CODIGO_CLIENTE"));
        break;
    case CodeField::Produto:
        q("KORVA_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO");
        break;
    case CodeField::Op:
        q("KORVA_PCP.TABELA_PCP", "DESCRICAO", "ID_TABELA_PCP");
        break;
    }
    return d;
}

void atualizaDescricao(FilterState &s, CodeField f, const BuscaValorFn &buscaValor)
{
    const DescriptionLookup d = descriptionLookup(s, f);
    CodeRow &row = codeRow(s, f);
    if (!d.query) {
        row.description = d.otherwise;
        return;
    }
    // The key travels as a double, exact for whole numbers up to 2^53. If the call throws, the old
    // description stays.
    const db::Value v = buscaValor(d.table, d.column, d.key, d.condition, db::Value::floating(double(row.code)));
    row.description = v.toText();
}

namespace {

// Pieces joined with nothing between them; a placeholder line takes the value as decimal text.
QString fillLookup(const QString &resource, const FilterState &s)
{
    QString out;
    for (const QString &piece : sqlLines(resource)) {
        // The whole piece must equal the placeholder; one with extra blanks or other text on its
        // line is copied as it stands. An empty code is written as 0.
        if (piece == QLatin1String("{nEdit1}")) out += QString::number(s.romaneio.code);
        else if (piece == QLatin1String("{nEdit2}")) out += QString::number(s.pedido.code);
        else if (piece == QLatin1String("{nEdit5}")) out += QString::number(s.agente.code);
        else if (piece == QLatin1String("{nEdit6}")) out += QString::number(s.regiao.code);
        else if (piece == QLatin1String("{company}")) out += QString::number(s.company.code);
        else out += piece;
    }
    return out;
}

} // namespace

LookupRequest lookupRequest(const FilterState &s, CodeField f)
{
    LookupRequest r;
    r.target = f;
    // The suffix picks the resource, for example lookup_romaneio_regiao or lookup_romaneio_equipe,
    // so both variants must exist for the five fields that use it.
    const QString mode = s.regionMode() ? QStringLiteral("regiao") : QStringLiteral("equipe");
    switch (f) {
    case CodeField::Romaneio:
        r.sql = fillLookup(QStringLiteral("lookup_romaneio_") + mode, s);
        r.defaultField = 3; r.defaultOperator = 1;
        break;
    case CodeField::Pedido:
        r.sql = fillLookup(QStringLiteral("lookup_pedido_") + mode, s);
        r.defaultField = 3; r.defaultOperator = 1;
        break;
    case CodeField::Produto:
        r.sql = fillLookup(QStringLiteral("lookup_produto_") + mode, s);
        r.defaultField = 2; r.defaultOperator = 1;
        break;
    case CodeField::Cliente:
        r.sql = fillLookup(QStringLiteral("lookup_cliente_") + mode, s);
        r.defaultField = 2; r.defaultOperator = 3;
        break;
    case CodeField::Agente:
        r.sql = fillLookup(QStringLiteral("lookup_agente_") + mode, s);
        r.defaultField = 2; r.defaultOperator = 3;
        break;
    case CodeField::Regiao:
        // Team mode is tested first, so visualizarRegioes counts in region mode alone.
        if (!s.regionMode())
            r.sql = sqlText(QStringLiteral("lookup_regiao_equipe"));
        else if (s.visualizarRegioes == 1)
            r.sql = sqlText(QStringLiteral("lookup_regiao_todas"));
        else
            r.sql = sqlText(QStringLiteral("lookup_regiao_usuario"));
        r.defaultField = 2; r.defaultOperator = 2;
        break;
    case CodeField::Op:
        // The company code is appended as the last thing in the statement, so the resource must
        // end right where a number belongs.
        r.sql = sqlText(QStringLiteral("lookup_op")) + QString::number(s.company.code);
        r.defaultField = 2; r.defaultOperator = 3;
        break;
    }
    return r;
}

void aplicaResultadoLookup(FilterState &s, CodeField f, const db::Value &result, const BuscaValorFn &buscaValor)
{
    // A null result leaves both code and description untouched.
    if (result.isNull())
        return;
    // The code goes in first because atualizaDescricao() reads it from the state; the other order
    // would describe the previous code.
    codeRow(s, f).code = result.toInt();
    atualizaDescricao(s, f, buscaValor);
}

// This and the next function only forward to the shared company-access code, so a change there
// also reaches this report.
QStringList filtroDigitacaoPedidoSql()
{
    return reports::filtroDigitacaoPedidoSql();
}

QString filtroDigitacaoPedidoFrom(const std::optional<db::Value> &row)
{
    return reports::filtroDigitacaoPedidoFrom(row);
}

} // namespace shipping
