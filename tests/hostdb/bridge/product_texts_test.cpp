// Every SQL text the product sends translates against the host database's catalog and runs on
// its schema.

#include "sqlite_fixture.h"

#include "db/error.h"
#include "hostdb/core/schema.h"
#include "reports/common/company_access.h"
#include "reports/shipping/composition.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace bridgetest;
using hostdb::bridge::OracleTranslator;

namespace {

// Takes a resource file name, drops the .sql suffix and picks the source by base name: empresas,
// permissao and filtro_digitacao_pedido come as line lists from the reports' common texts and are
// joined with line breaks, and any other name goes to shipping::sqlText.
QString readSql(const QString &name)
{
    const QString base = QString(name).remove(QStringLiteral(".sql"));
    if (base == QLatin1String("empresas") || base == QLatin1String("permissao") || base == QLatin1String("filtro_digitacao_pedido"))
        return reports::commonSqlLines(base).join(u'\n');
    return shipping::sqlText(base);
}

// Gives the text line by line, so that lookupText can compare a whole line with a placeholder. The
// split removes the line breaks from the pieces.
QStringList lines(const QString &name)
{
    return readSql(name).split(u'\n');
}

// A filter state with either the manifest row alone or every row the layout allows ticked.
shipping::FilterState reportState(const QString &base, bool allFilters, bool production, bool rast, bool details)
{
    using namespace shipping;
    // Layout, order-entry mode and traceability are read off the base text's name, because
    // reportText later checks that the composer picks that same text for this state.
    // sintetico_equipe_rast.sql, for example, gives Sintetico, E and traceability on, whatever
    // rast says.
    FilterState s;
    s.company.code = 1;
    s.layout = base.startsWith(QLatin1String("sintetico")) ? Layout::Sintetico : Layout::Analitico;
    s.filtroDigitacaoPedido = base.contains(QLatin1String("equipe")) ? QStringLiteral("E") : QStringLiteral("R");
    // The synthetic layout's traceability option is its base text.
    s.codRastreabilidade = s.layout == Layout::Sintetico ? base.contains(QLatin1String("_rast")) : rast;
    // The manifest row is ticked in every state; with all filters off it is the filter behind the
    // SEQ_ROM parameter that the column test expects.
    s.romaneio = {true, 1, {}};
    if (allFilters) {
        s.regiao = s.agente = s.cliente = s.produto = {true, 1, {}};
        s.linhas = {true, QStringLiteral("1,2")};
        s.etiqueta = s.movimento = s.faturamento = {true, 1, 2};
        s.unidadeFabril = {true, QStringLiteral("001")};
        // The synthetic layout never filters by box number, and the production-order row forces
        // the analytic layout.
        if (s.layout == Layout::Analitico) {
            s.caixa = {true, QStringLiteral("1")};
            s.op = {true, 1, {}};
        }
    }
    // In the synthetic layout the order row brings the detail columns.
    if (allFilters || details)
        s.pedido = {s.layout == Layout::Analitico || details, 1, {}};
    // Independent of allFilters, so the production dates can be tested alone. They add the
    // DT_PROD_INI and DT_PROD_FIM parameters to the text.
    if (production)
        s.producao = {true, 1, 2};
    return s;
}

// The report's main query as the report composes it.
QString reportText(const QString &base, bool allFilters, bool production, bool rast, bool details)
{
    // The name goes in and the composer's choice comes out: the check below catches a state that
    // leads to another base text, which would otherwise leave the named one untested. It is an
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    const shipping::RunPlan plan = shipping::composeRun(reportState(base, allFilters, production, rast, details));
    EXPECT_EQ(shipping::baseTextResource(plan.base) + QStringLiteral(".sql"), base);
    return plan.main.text();
}

// Fills the placeholders with literal digits instead of parameters. A placeholder is recognised
// only when it is the whole line, with no blanks around it; any other line is copied as it stands.
// The pieces are appended with no line break between them.
QString lookupText(const QString &file)
{
    QString out;
    for (const QString &piece : lines(file)) {
        if (piece == u"{nEdit1}" || piece == u"{nEdit2}" || piece == u"{nEdit5}")
            out += QStringLiteral("0");
        else if (piece == u"{nEdit6}")
            out += QStringLiteral("3");
        else if (piece == u"{company}")
            out += QStringLiteral("1");
        else
            out += piece;
    }
    // For this text a value also goes after the last line, not just in place of placeholders.
    if (file == u"lookup_op.sql")
        out += QStringLiteral("1");
    return out;
}

// Each test gets a new fixture object, so the schema is built again and the deletes some texts
// carry out cannot affect another test.
class ProductTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostdb::createSchema(db.handle());
        // SQLite finds a function by name and argument count, so each routine is stubbed once for
        // each count from 0 to 3. A product text that calls a routine with more arguments needs
        // this range widened.
        for (const auto &r : hostdb::routines()) {
            const QString fn = hostdb::sqliteName(QString::fromLatin1(r.oracleName));
            for (int n = 0; n <= 3; ++n)
                db.stubFunction(fn, n);
        }
        // SET ROLE name IDENTIFIED BY word is translated to a call of this function with the role
        // and the word as its two arguments, so it needs a stub of its own.
        db.stubFunction(QStringLiteral("korva__set_role"), 2);
    }

    // Passes when the text both translates and executes; the rows are not looked at. The two steps
    // have separate handlers so a failure tells which side refused the text, and the second one
    // also prints the SQL produced. FAIL returns from this helper only, so the caller's loop goes
    // on to the next text.
    void runs(const QString &sql)
    {
        SCOPED_TRACE(sql.toStdString());
        db::TranslatedSql t;
        try {
            t = translator.translate(sql);
        } catch (const db::DatabaseError &e) {
            FAIL() << "translation failed: " << e.message().toStdString();
        }
        try {
            db.run(t);
        } catch (const db::DatabaseError &e) {
            FAIL() << "SQLite refused: " << e.message().toStdString() << "\n" << t.sql.toStdString();
        }
    }

    // The catalog must describe the same tables that createSchema builds: names are resolved
    // against the first and executed against the second.
    OracleTranslator translator{hostdb::catalog()};
    MemoryDb db;
};

// Covers 48 combinations: two analytic texts and four synthetic ones, each with three independent
// switches, so 2 x 8 + 4 x 8.
TEST_F(ProductTexts, ReportTextsWithEveryTailTranslateAndRun)
{
    // Details stays false here, since the analytic layout ticks the order row through allFilters.
    for (const char *base : {"analitico.sql", "analitico_equipe.sql"})
        for (bool all : {false, true})
            for (bool prod : {false, true})
                for (bool rast : {false, true})
                    runs(reportText(QString::fromLatin1(base), all, prod, rast, false));
    // The rast argument has no effect on these, as the state takes traceability from the name.
    // With all on and details off, the order row holds a value but is not ticked.
    for (const char *base : {"sintetico.sql", "sintetico_equipe.sql", "sintetico_rast.sql", "sintetico_equipe_rast.sql"})
        for (bool all : {false, true})
            for (bool prod : {false, true})
                for (bool details : {false, true})
                    runs(reportText(QString::fromLatin1(base), all, prod, true, details));
}

TEST_F(ProductTexts, ReportColumnsKeepOracleNamesAndDateTypes)
{
    // Filters off and production on keeps the parameter list short enough to check in full.
    const auto t = translator.translate(reportText(QStringLiteral("analitico.sql"), false, true, true, false));
    db.run(t);
    // Fatal, because the indexes below would run past the end of a shorter list. The column names
    // are those of the run just made.
    ASSERT_EQ(db.lastColumns.size(), 31);
    EXPECT_EQ(db.lastColumns[0], QStringLiteral("NUMERO_PEDIDO"));
    EXPECT_EQ(db.lastColumns[11], QStringLiteral("MOVIMENTACAO"));
    // A quoted alias keeps its case and accents, while the unquoted names come back in upper case.
    EXPECT_EQ(db.lastColumns[14], QStringLiteral("Descrição_Agente"));
    EXPECT_EQ(db.lastColumns[15], QStringLiteral("OBSERVACAO"));
    EXPECT_EQ(t.columnTypes[2], db::FieldType::DateTime);    // DATA_PEDIDO
    EXPECT_EQ(t.columnTypes[11], db::FieldType::DateTime);   // MAX of a date
    EXPECT_EQ(t.columnTypes[6], db::FieldType::String);      // TO_CHAR
    // Names are listed without the colon, the two production dates after the company and the
    // manifest.
    EXPECT_EQ(t.paramNames, (QStringList{"EMPRESA", "SEQ_ROM", "DT_PROD_INI", "DT_PROD_FIM"}));
}

// Runs each lookup bare and then as an inline view under two kinds of search condition, so its
// column aliases must be usable from an outer select.
TEST_F(ProductTexts, LookupTextsRunBareAndInsideTheSearchWrappers)
{
    // Captures the first double-quoted name in the text, which the wrappers use as the column to
    // filter and sort by. A lookup must therefore have a quoted alias before any other quoted
    // name.
    static const QRegularExpression firstAlias(QStringLiteral("\"([^\"]+)\""));
    for (const char *f : {"lookup_agente_equipe.sql", "lookup_agente_regiao.sql", "lookup_cliente_equipe.sql",
                          "lookup_cliente_regiao.sql", "lookup_op.sql", "lookup_pedido_equipe.sql",
                          "lookup_pedido_regiao.sql", "lookup_produto_equipe.sql", "lookup_produto_regiao.sql",
                          "lookup_regiao_equipe.sql", "lookup_regiao_todas.sql", "lookup_regiao_usuario.sql",
                          "lookup_romaneio_equipe.sql", "lookup_romaneio_regiao.sql"}) {
        const QString sql = lookupText(QString::fromLatin1(f));
        runs(sql);
        const QString col = firstAlias.match(sql).captured(1);
        runs(QStringLiteral("SELECT * FROM (\n%1\n)\n/* Clausula WHERE */\nWHERE Upper(\"%2\") LIKE '%1%' \n"
                            "/* Clausula ORDER BY */\nORDER BY \"%2\"")
                 .arg(sql, col));
        // Compares the column with a text value, and ends in a comment with no ORDER BY after it,
        // which the translator must accept.
        runs(QStringLiteral("SELECT T.*  FROM (\n%1\n) T \n/* Clausula WHERE */\nWHERE \"%2\" >= '1' \n"
                            "/* Clausula ORDER BY */")
                 .arg(sql, col));
    }
}

// Cuts the fullest analytic text at lengths 1, 6, 11 and so on, so the end falls inside words,
// literals and parentheses alike. A prefix that happens to translate is accepted; an exception of
// another type escapes the handler and fails the test.
TEST_F(ProductTexts, TruncatedTextsFailWithAMessageNeverACrash)
{
    const QString full = reportText(QStringLiteral("analitico.sql"), true, true, true, false);
    for (int cut = 1; cut < full.size(); cut += 5) {
        try {
            translator.translate(full.left(cut));
        } catch (const db::DatabaseError &e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-"))) << e.message().toStdString();
        }
    }
}

TEST_F(ProductTexts, HelperAndFormTextsTranslateAndRun)
{
    // A sparse state with five rows ticked and the company and layout left at their defaults; the
    // second call composes the same summary from a state with all the analytic rows.
    shipping::FilterState s;
    s.romaneio = {true, 1, {}};
    s.linhas = {true, QStringLiteral("1")};
    s.etiqueta = {true, 1, 2};
    s.unidadeFabril = {true, QStringLiteral("001")};
    s.op = {true, 1, {}};
    runs(shipping::composeResumoAbate(s).text());
    runs(shipping::composeResumoAbate(reportState(QStringLiteral("analitico.sql"), true, true, true, false)).text());
    for (const char *f : {"empresas.sql", "permissao.sql", "filtro_digitacao_pedido.sql", "observacoes_romaneio.sql"})
        runs(readSql(QString::fromLatin1(f)));
    // These run in order on one database, so the deletes come before later selects; that does no
    // harm because only execution is checked. They mix blocks, DELETE without FROM, named and
    // numbered parameters and reserved words as quoted aliases.
    const char *const texts[] = {
        "select * from korva.korva_session where name like '*BDE*%' order by n_value",
        "delete korva.korva_session where name like '*BDE*%'",
        "BEGIN KORVA.SET_NLS_PARAMETERS; END;",
        "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;",
        "select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
        "SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA",
        "select user \"USER\" from dual",
        "select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual",
        "SELECT SYSDATE \"Data\" FROM DUAL",
        "SELECT NOME FROM KORVA_FIN.REGIAO_VENDA WHERE SEQUENCIAL_REGIAO_VENDA = :1",
        "SELECT DESCRICAO FROM KORVA_VEN.EQUIPE_VENDA WHERE ID_EQUIPE_VENDA = :1",
        "SELECT PLACA_VEICULO ||' - ' || TO_DATE(DATA, 'DD/MM/YYYY') FROM KORVA_VEN.ROMANEIO WHERE SEQUENCIAL_ROMANEIO = :1\n"
        "AND (SEQUENCIAL_REGIAO_VENDA = 3)",
        "SELECT REG.NOME FROM KORVA_VEN.PEDIDO PED, KORVA_FIN.REGIAO_VENDA REG WHERE SEQUENCIAL_PEDIDO = :1\n"
        "AND (PED.SEQUENCIAL_REGIAO_VENDA = REG.SEQUENCIAL_REGIAO_VENDA)",
        "SELECT REP.RAZAO_SOCIAL FROM KORVA_VEN.PEDIDO PED, KORVA_FIN.REPRESENTANTE REP WHERE REP.CODIGO_REPRESENTANTE = :1\n"
        "AND (PED.CODIGO_REPRESENTANTE = REP.CODIGO_REPRESENTANTE)",
        "SELECT CLI.RAZAO_SOCIAL FROM KORVA_VEN.PEDIDO PED, KORVA_FIN.CLIENTE CLI WHERE CLI.CODIGO_CLIENTE = :1\n"
        "AND (PED.CODIGO_CLIENTE = CLI.CODIGO_CLIENTE)",
        "SELECT DESCRICAO FROM KORVA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :1",
        "SELECT DESCRICAO FROM KORVA_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :1",
        "SELECT L.CODIGO_LINHA\n     , L.DESCRICAO\n     , L.SIGLA\n  FROM KORVA_VEN.LINHA L\nORDER BY L.DESCRICAO",
        "BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;",
        "BEGIN  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
        "select korva.pkg_erro.mensagem_erro(:1) mensagem from dual",
        "select i.*,\n       substr(i.descricao_erro, 1, 250) descricao\n  from korva_fis.inconsistencia_contabilizacao i\n"
        "order by i.data,\n         i.especie\n ",
        "SET ROLE KORVA_USER IDENTIFIED BY ABC123",
    };
    for (const char *t : texts)
        runs(QString::fromUtf8(t));
}

} // namespace
