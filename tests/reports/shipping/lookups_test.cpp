/*
 * Pins the SQL texts and search defaults behind the code fields of the shipping filter, without
 * opening a database. Each test fills a FilterState and compares what lookupRequest or
 * descriptionLookup derives from it for a given field. The functions that refresh a label get a
 * callback from the test in place of a query, so it can be seen whether they ask for a value and
 * with which key. Most expectations depend on the mode, "E" for team or "R" for region, which the
 * tests switch on the same state.
 */
#include "reports/shipping/lookups.h"

#include <gtest/gtest.h>

using namespace shipping;

TEST(ShippingLookups, ManifestLookupRegionModeIsOneLineWithValues)
{
    FilterState s;
    s.company.code = 3;
    s.regiao.code = 12;
    const LookupRequest r = lookupRequest(s, CodeField::Romaneio);
    // The whole statement is compared, so even a changed run of blanks fails. The region code goes
    // in twice: DECODE( 12 ,0,column,12) yields 12 and keeps that region only, whereas with code 0
    // it would yield the column itself, which equals itself for any non-null region. The company
    // code 3 goes in once.
    const QString expected = QString::fromUtf8(
        " SELECT /*PRG# 344*/ ROM.SEQUENCIAL_ROMANEIO \"Romaneio\"        ,TRUNC(ROM.DATA) \"Data\"        ,REG.NOME \"Região Venda\"    FROM KORVA_VEN.ROMANEIO ROM        ,KORVA_FIN.REGIAO_VENDA REG        ,(SELECT VISUALIZAR_REGIOES FROM KORVA_RH.FUNCIONARIO WHERE USERNAME = USER) FU   WHERE ROM.SEQUENCIAL_REGIAO_VENDA = REG.SEQUENCIAL_REGIAO_VENDA     AND ROM.SEQUENCIAL_REGIAO_VENDA = DECODE( "
        "12"
        " ,0,ROM.SEQUENCIAL_REGIAO_VENDA,"
        "12"
        ") "
        "    AND ROM.PLACA_VEICULO IS NOT NULL "
        "    AND ROM.NUMERO_LACRE IS NOT NULL "
        "    AND ROM.CODIGO_EMPRESA = "
        "3"
        "    AND (((FU.VISUALIZAR_REGIOES = 0) AND  EXISTS (SELECT 1 "
        "                                                     FROM KORVA_FIN.REGIAO_USUARIO RU "
        "                                                    WHERE RU.SEQUENCIAL_REGIAO_VENDA = ROM.SEQUENCIAL_REGIAO_VENDA "
        "                                                      AND RU.USUARIO = USER)) OR (FU.VISUALIZAR_REGIOES = 1)) "
        " ORDER BY ROM.SEQUENCIAL_ROMANEIO DESC ");
    EXPECT_EQ(r.sql, expected);
    EXPECT_EQ(r.resultField, 1);
    EXPECT_EQ(r.defaultField, 3);
    EXPECT_EQ(r.defaultOperator, 1);
    EXPECT_EQ(r.style, pgWordSearch);
    EXPECT_TRUE(r.orderField.isEmpty());
}

TEST(ShippingLookups, ButtonsInsertTheirValuesAsDecimalText)
{
    // The five codes all differ, so a value inserted in another field's place would be noticed.
    FilterState s;
    s.company.code = 7;
    s.regiao.code = 21;
    s.romaneio.code = 1234;
    s.pedido.code = 98765;
    s.agente.code = 44;
    // One row per field: the mode, the expected default field and operator, fragments that must
    // appear with their exact blanks, and how the statement starts.
    struct Case { CodeField f; const char *mode; int field; int op; QStringList mustContain; const char *start; };
    // The same code 21 is compared with ID_EQUIPE_VENDA in the "E" rows and with
    // SEQUENCIAL_REGIAO_VENDA in the "R" row for orders.
    const Case cases[] = {
        {CodeField::Romaneio, "E", 3, 1, {"PED.ID_EQUIPE_VENDA = DECODE( 21 ,0,PED.ID_EQUIPE_VENDA,21) ", "ROM.CODIGO_EMPRESA = 7    AND EXISTS"}, " SELECT /*PRG# 344*/ DISTINCT ROM."},
        {CodeField::Pedido, "R", 3, 1, {"DECODE(1234 ,0,PED.SEQUENCIAL_ROMANEIO,1234) ", "DECODE( 21 ,0,PED.SEQUENCIAL_REGIAO_VENDA,21) ", "PED.CODIGO_EMPRESA = 7    AND"}, " SELECT /*PRG# 344*/ PED.SEQUENCIAL_PEDIDO \"Pedido\""},
        {CodeField::Produto, "R", 2, 1, {"DECODE( 1234,0,PED.SEQUENCIAL_ROMANEIO,1234) ", "DECODE(98765,0,PED.SEQUENCIAL_PEDIDO,98765) "}, " SELECT /*PRG# 344*/ DISTINCT PRD.CODIGO_PRODUTO"},
        {CodeField::Cliente, "E", 2, 3, {"DECODE(21 ,0,PED.ID_EQUIPE_VENDA, 21) ", "DECODE(44,0,PED.CODIGO_REPRESENTANTE,44) ", "AND EU.USERNAME = USER)   ORDER BY PED.SEQUENCIAL_PEDIDO DESC "}, " SELECT /*PRG# 344*/ DISTINCT CLI.CODIGO_CLIENTE"},
        {CodeField::Agente, "R", 2, 3, {"DECODE (98765,0,PED.SEQUENCIAL_PEDIDO,98765) "}, " SELECT /*PRG# 344*/ DISTINCT PED.CODIGO_REPRESENTANTE"},
        {CodeField::Op, "R", 2, 3, {}, " SELECT /*PRG #7852*/ T.ID_TABELA_PCP"},
    };
    for (const Case &c : cases) {
        // The cases share one state and differ only in the mode set here, so their order does not
        // matter.
        s.filtroDigitacaoPedido = QString::fromLatin1(c.mode);
        const LookupRequest r = lookupRequest(s, c.f);
        EXPECT_EQ(r.target, c.f);
        EXPECT_EQ(r.defaultField, c.field) << fieldName(c.f).toStdString();
        EXPECT_EQ(r.defaultOperator, c.op) << fieldName(c.f).toStdString();
        EXPECT_TRUE(r.sql.startsWith(QString::fromUtf8(c.start))) << r.sql.toStdString();
        EXPECT_FALSE(r.sql.contains(QLatin1Char('\n')));
        EXPECT_FALSE(r.sql.contains(QLatin1Char('{')));
        for (const QString &piece : c.mustContain)
            EXPECT_TRUE(r.sql.contains(piece)) << fieldName(c.f).toStdString() << ": " << piece.toStdString();
    }
    // The table lists no fragments for this field, so its inserted company code is checked here.
    // Matching the end also shows that no further condition follows it.
    EXPECT_TRUE(lookupRequest(s, CodeField::Op).sql.endsWith(QStringLiteral("where T.codigo_empresa = 7")));
}

TEST(ShippingLookups, RegionListByModeAndVisibility)
{
    FilterState s;
    // The state is stepped through three situations: team mode, where the list is tied to the
    // user; region mode with visualizarRegioes 1, where it has no condition at all; and region
    // mode with 0, where it is tied to the user again.
    s.filtroDigitacaoPedido = QStringLiteral("E");
    EXPECT_TRUE(lookupRequest(s, CodeField::Regiao).sql.contains(QStringLiteral("eu.username = user")));
    s.filtroDigitacaoPedido = QStringLiteral("R");
    s.visualizarRegioes = 1;
    EXPECT_EQ(lookupRequest(s, CodeField::Regiao).sql,
              QString::fromUtf8("SELECT /*PRG #6134*/ SEQUENCIAL_REGIAO_VENDA \"Código\", NOME \"Nome\"  FROM KORVA_FIN.REGIAO_VENDA"));
    s.visualizarRegioes = 0;
    const LookupRequest r = lookupRequest(s, CodeField::Regiao);
    EXPECT_TRUE(r.sql.startsWith(QStringLiteral(" select /*PRG #6134*/ ")));
    EXPECT_TRUE(r.sql.contains(QStringLiteral("ru.usuario = user")));
    EXPECT_EQ(r.defaultField, 2);
    EXPECT_EQ(r.defaultOperator, 2);
}

TEST(ShippingLookups, DescriptionLookups)
{
    FilterState s;
    // Every field gets its own code, yet only the region's 5 turns up in an expected condition,
    // the manifest's.
    s.regiao.code = 5;
    s.romaneio.code = 10;
    s.pedido.code = 20;
    s.agente.code = 30;
    s.cliente.code = 40;
    s.produto.code = 50;
    s.op.code = 60;
    struct Case { CodeField f; const char *table; const char *column; const char *key; const char *cond; };
    // Order, agent and customer read from two tables, so their condition is the join between them.
    // The others read one table and have no condition, except the manifest, which is narrowed to
    // the chosen region.
    const Case cases[] = {
        {CodeField::Regiao, "KORVA_FIN.REGIAO_VENDA", "NOME", "SEQUENCIAL_REGIAO_VENDA", ""},
        {CodeField::Romaneio, "KORVA_VEN.ROMANEIO", "PLACA_VEICULO ||' - ' || TO_DATE(DATA, 'DD/MM/YYYY')", "SEQUENCIAL_ROMANEIO", "SEQUENCIAL_REGIAO_VENDA = 5"},
        {CodeField::Pedido, "KORVA_VEN.PEDIDO PED, KORVA_FIN.REGIAO_VENDA REG", "REG.NOME", "SEQUENCIAL_PEDIDO", "PED.SEQUENCIAL_REGIAO_VENDA = REG.SEQUENCIAL_REGIAO_VENDA"},
        {CodeField::Agente, "KORVA_VEN.PEDIDO PED, KORVA_FIN.REPRESENTANTE REP", "REP.RAZAO_SOCIAL", "REP.CODIGO_REPRESENTANTE", "PED.CODIGO_REPRESENTANTE = REP.CODIGO_REPRESENTANTE"},
        {CodeField::Cliente, "KORVA_VEN.PEDIDO PED, KORVA_FIN.CLIENTE CLI", "CLI.RAZAO_SOCIAL", "CLI.CODIGO_CLIENTE", "PED.CODIGO_CLIENTE = CLI.CODIGO_CLIENTE"},
        {CodeField::Produto, "KORVA_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", ""},
        {CodeField::Op, "KORVA_PCP.TABELA_PCP", "DESCRICAO", "ID_TABELA_PCP", ""},
    };
    for (const Case &c : cases) {
        const DescriptionLookup d = descriptionLookup(s, c.f);
        EXPECT_TRUE(d.query);
        EXPECT_EQ(d.table, QString::fromUtf8(c.table));
        EXPECT_EQ(d.column, QString::fromUtf8(c.column));
        EXPECT_EQ(d.key, QString::fromUtf8(c.key));
        EXPECT_EQ(d.condition, QString::fromUtf8(c.cond)) << fieldName(c.f).toStdString();
    }
    // Team mode: the team table, and no region condition on the manifest.
    s.filtroDigitacaoPedido = QStringLiteral("E");
    // Region code 5 is still set, so the manifest's condition disappears because of the mode and
    // not for lack of a code.
    EXPECT_EQ(descriptionLookup(s, CodeField::Regiao).table, QStringLiteral("KORVA_VEN.EQUIPE_VENDA"));
    EXPECT_EQ(descriptionLookup(s, CodeField::Regiao).column, QStringLiteral("DESCRICAO"));
    EXPECT_TRUE(descriptionLookup(s, CodeField::Romaneio).condition.isEmpty());

    // Code 0: no query; region "<Todas>", production order one blank, the rest empty.
    FilterState z;
    // A leftover label, so that the test can see it being cleared.
    z.romaneio.description = QStringLiteral("stale");
    // Accepts any arguments and fails the test if it is called at all. The return type is spelled
    // out because a bare {} gives the lambda nothing to deduce it from.
    const BuscaValorFn never = [](auto &&...) -> db::Value { ADD_FAILURE() << "no query expected"; return {}; };
    atualizaDescricao(z, CodeField::Regiao, never);
    atualizaDescricao(z, CodeField::Op, never);
    atualizaDescricao(z, CodeField::Romaneio, never);
    EXPECT_EQ(z.regiao.description, QStringLiteral("<Todas>"));
    EXPECT_EQ(z.op.description, QStringLiteral(" "));
    EXPECT_EQ(z.romaneio.description, QString());

    // A confirmed lookup sets the code and refreshes the label; Null (cancel) changes nothing.
    QString seenKey;
    // Keeps the key, which is the last argument, so the test can check which code was asked for.
    const BuscaValorFn lookup = [&](const QString &, const QString &, const QString &, const QString &, const db::Value &k) {
        seenKey = k.toText();
        return db::Value();   // nothing found: empty label
    };
    z.produto.description = QStringLiteral("old");
    // The callback finds nothing, so a refresh would have emptied the label; "old" surviving
    // proves that a null result stops before it.
    aplicaResultadoLookup(z, CodeField::Produto, db::Value(), lookup);
    EXPECT_EQ(z.produto.description, QStringLiteral("old"));
    // The dialog's value is a floating one: 321 must arrive as the integer code 321 and be passed
    // on as the key "321", without decimals. The empty answer then replaces "old" with an empty
    // label.
    aplicaResultadoLookup(z, CodeField::Produto, db::Value::floating(321), lookup);
    EXPECT_EQ(z.produto.code, 321);
    EXPECT_EQ(seenKey, QStringLiteral("321"));
    EXPECT_EQ(z.produto.description, QString());
}

TEST(ShippingLookups, OrderEntryModeQuery)
{
    const QStringList l = filtroDigitacaoPedidoSql();
    ASSERT_EQ(l.size(), 3);
    // The trailing blanks belong to the expected lines, and the company stays a bind parameter
    // instead of being written into the text.
    EXPECT_EQ(l[0], QStringLiteral(" select /*PRG #344*/ p.filtro_digitacao_pedido "));
    EXPECT_EQ(l[1], QStringLiteral("   from korva_ven.parametros p                 "));
    EXPECT_EQ(l[2], QStringLiteral("  where p.codigo_empresa = :codigo_empresa     "));
    // With no value the mode falls back to "R"; a value that is present is taken as it is.
    EXPECT_EQ(filtroDigitacaoPedidoFrom(std::nullopt), QStringLiteral("R"));
    EXPECT_EQ(filtroDigitacaoPedidoFrom(db::Value::text("E")), QStringLiteral("E"));
}
