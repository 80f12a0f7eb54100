/*
 * Describes the embedded host database in C++ lists and builds it in SQLite from them. relations()
 * holds the tables and the view under their Oracle names; createSchema turns them into CREATE
 * statements under the names sqliteName gives, and catalog() hands the same list, with that of
 * routines(), to the dialect bridge, so both work from one source. A new database goes through
 * createSchema, then the bulk load, then createIndexes. All their SQL runs through exec, which
 * turns a SQLite failure into db::DatabaseError.
 */
#include "hostdb/core/schema.h"

#include "db/driver_support.h"
#include "db/error.h"
#include "db/sqlite_files.h"

#include <sqlite3.h>

namespace hostdb {

namespace {

// Yields one row per box, entry lot and quartering record: a box whose entry lot has two
// quartering records comes out twice, so sums over the view must allow for that. The inner joins
// drop a box when a link is missing, and both the ordered product and the entry lot's product need
// their line, whichever is shown. EXIBE_PROD_EXPEDICAO = 1 shows the entry lot's product; 0, NULL
// or a company without a parameters row shows the ordered one. A lot without a production table
// item stays, with ID_TABELA_PCP null.
const char *kViewLoteAbateRomaneio =
    "SELECT IPL.ID_ITEM_PEDIDO_LOTE      AS ID_ITEM_PEDIDO_LOTE,\n"
    "       PED.SEQUENCIAL_PEDIDO        AS SEQUENCIAL_PEDIDO,\n"
    "       PED.SEQUENCIAL_ROMANEIO      AS SEQUENCIAL_ROMANEIO,\n"
    "       PED.CODIGO_EMPRESA           AS CODIGO_EMPRESA,\n"
    "       PED.SEQUENCIAL_REGIAO_VENDA  AS SEQUENCIAL_REGIAO_VENDA,\n"
    "       PED.ID_EQUIPE_VENDA          AS ID_EQUIPE_VENDA,\n"
    "       PED.CODIGO_REPRESENTANTE     AS CODIGO_REPRESENTANTE,\n"
    "       PED.CODIGO_CLIENTE           AS CODIGO_CLIENTE,\n"
    "       PED.DATA_FATURAMENTO         AS DATA_FATURAMENTO,\n"
    "       CASE WHEN IFNULL(PRM.EXIBE_PROD_EXPEDICAO, 0) = 1 THEN PRD_EXP.CODIGO_PRODUTO\n"
    "            ELSE PRD_PED.CODIGO_PRODUTO END AS CODIGO_PRODUTO,\n"
    "       CASE WHEN IFNULL(PRM.EXIBE_PROD_EXPEDICAO, 0) = 1 THEN LIN_EXP.CODIGO_LINHA\n"
    "            ELSE LIN.CODIGO_LINHA END AS CODIGO_LINHA,\n"
    "       IPL.NUMERO_CAIXA             AS NUMERO_CAIXA,\n"
    "       IPL.DATA_MOVIMENTACAO        AS DATA_MOVIMENTACAO,\n"
    "       LE.ID_LOTE_ENTRADA           AS ID_LOTE_ENTRADA,\n"
    "       LE.DATA_PRODUCAO             AS DATA_PRODUCAO,\n"
    "       IFNULL(LE.DATA_IMPRESSA, LE.DATA_PRODUCAO) AS DATA_IMPRESSA,\n"
    "       LE.DATA_ETIQUETA             AS DATA_ETIQUETA,\n"
    "       LE.DATA_VALIDADE             AS DATA_VALIDADE,\n"
    "       IFNULL(LE.DATA_ABATE, R.DATA_ABATE) AS DATA_ABATE_LOTE_ENTRADA,\n"
    "       LA.NUMERO_LOTE               AS NUMERO_LOTE,\n"
    "       LA.ORIGEM                    AS ORIGEM,\n"
    "       ITPCP.ID_TABELA_PCP          AS ID_TABELA_PCP\n"
    "  FROM korva_ven__item_pedido_lote IPL\n"
    "  JOIN korva_ven__item_pedido ITP ON ITP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO\n"
    "  JOIN korva_ven__pedido PED ON PED.SEQUENCIAL_PEDIDO = ITP.SEQUENCIAL_PEDIDO\n"
    "  JOIN korva_pcp__lote_entrada LE ON LE.ID_ITEM_PEDIDO_LOTE = IPL.ID_ITEM_PEDIDO_LOTE\n"
    "  JOIN korva_pcp__quarteio Q ON Q.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA\n"
    "  JOIN korva_pec__registro_abate R ON R.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE\n"
    "  JOIN korva_pec__lote_abate LA ON LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE\n"
    "  JOIN korva_ven__produto PRD_PED ON PRD_PED.SEQUENCIAL_PRODUTO = ITP.SEQUENCIAL_PRODUTO\n"
    "  JOIN korva_ven__linha LIN ON LIN.SEQUENCIAL_LINHA = PRD_PED.SEQUENCIAL_LINHA\n"
    "  JOIN korva_ven__produto PRD_EXP ON PRD_EXP.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO\n"
    "  JOIN korva_ven__linha LIN_EXP ON LIN_EXP.SEQUENCIAL_LINHA = PRD_EXP.SEQUENCIAL_LINHA\n"
    "  LEFT JOIN korva_ven__parametros PRM ON PRM.CODIGO_EMPRESA = PED.CODIGO_EMPRESA\n"
    "  LEFT JOIN korva_pcp__item_tabela_pcp ITPCP ON ITPCP.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP";

// A table's declared type is used twice: createSchema writes it into the CREATE TABLE text, and
// catalog() maps it to a field type. SQLite takes only an affinity from it: VARCHAR2(30) becomes
// TEXT because it contains CHAR, NUMBER and DATE become NUMERIC, and the length 30 is not
// enforced. INTEGER PRIMARY KEY must keep that wording, since it makes the column the rowid, and
// joins by that id then need no separate index. No foreign keys are declared, so the tables accept
// a row pointing nowhere.
std::vector<RelationSpec> buildRelations()
{
    // An entry with two members is a table, as viewSelect then stays nullptr; the last one passes
    // the SELECT and becomes a view. Its columns must match the SELECT in number and position,
    // because the list names them: swapping DATA_PRODUCAO and DATA_IMPRESSA in the list alone
    // would exchange their values without an error. The types given for the view reach only
    // catalog().
    return {
        {"DUAL", {{"DUMMY", "VARCHAR2(1)"}}},
        // Hand-over table the host fills before lending its connection.
        {"KORVA.KORVA_SESSION", {{"NAME", "VARCHAR2(100)"}, {"C_VALUE", "VARCHAR2(4000)"}, {"N_VALUE", "NUMBER"}}},
        // Database accounts, their company grants, role passwords and error messages.
        {"KORVA.USUARIO", {{"USERNAME", "VARCHAR2(30) PRIMARY KEY"}, {"NOME", "VARCHAR2(60)"}}},
        {"KORVA.USUARIO_EMPRESA", {{"USERNAME", "VARCHAR2(30)"}, {"CODIGO_EMPRESA", "INTEGER"}}},
        {"KORVA.ROLE_SENHA", {{"ROLE", "VARCHAR2(30) PRIMARY KEY"}, {"SENHA_HASH", "VARCHAR2(200)"}}},
        {"KORVA.MENSAGEM_ERRO", {{"CODIGO_ERRO", "VARCHAR2(9) PRIMARY KEY"}, {"MENSAGEM", "VARCHAR2(2000)"}}},
        // The same messages in the other session languages (2 Spanish, 3 English).
        {"KORVA.MENSAGEM_ERRO_IDIOMA",
         {{"CODIGO_ERRO", "VARCHAR2(9)"}, {"IDIOMA", "INTEGER"}, {"MENSAGEM", "VARCHAR2(2000)"}}},

        {"KORVA_FIS.EMPRESA", {{"CODIGO_EMPRESA", "INTEGER PRIMARY KEY"}, {"RAZAO_SOCIAL", "VARCHAR2(60)"},
                               {"CNPJ", "VARCHAR2(18)"}, {"CIDADE", "VARCHAR2(40)"}, {"UF", "VARCHAR2(2)"},
                               {"SIF", "NUMBER"}, {"LOGOTIPO", "BLOB"}}},
        {"KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO",
         {{"CODIGO_EMPRESA", "INTEGER"}, {"DATA", "DATE"}, {"CHAVE", "NUMBER"}, {"ESPECIE", "VARCHAR2(30)"},
          {"DOCUMENTO", "VARCHAR2(30)"}, {"DESCRICAO_ERRO", "VARCHAR2(4000)"}}},

        {"KORVA_VEN.PARAMETROS", {{"CODIGO_EMPRESA", "INTEGER PRIMARY KEY"}, {"FILTRO_DIGITACAO_PEDIDO", "VARCHAR2(1)"},
                                  {"EXIBE_PROD_EXPEDICAO", "NUMBER"}}},
        {"KORVA_VEN.LINHA", {{"SEQUENCIAL_LINHA", "INTEGER PRIMARY KEY"}, {"CODIGO_LINHA", "INTEGER"},
                             {"DESCRICAO", "VARCHAR2(40)"}, {"SIGLA", "VARCHAR2(5)"}}},
        {"KORVA_VEN.PRODUTO", {{"SEQUENCIAL_PRODUTO", "INTEGER PRIMARY KEY"}, {"CODIGO_PRODUTO", "INTEGER"},
                               {"DESCRICAO", "VARCHAR2(60)"}, {"SEQUENCIAL_LINHA", "INTEGER"},
                               {"TIPO_PECA", "NUMBER"}, {"TIPO_CLASSIFICACAO", "VARCHAR2(3)"}}},
        {"KORVA_VEN.EQUIPE_VENDA", {{"ID_EQUIPE_VENDA", "INTEGER PRIMARY KEY"}, {"DESCRICAO", "VARCHAR2(60)"},
                                    {"CODIGO_EMPRESA", "INTEGER"}}},
        {"KORVA_VEN.EQUIPE_VENDA_USUARIO", {{"ID_EQUIPE_VENDA", "INTEGER"}, {"USERNAME", "VARCHAR2(30)"}}},
        {"KORVA_VEN.ROMANEIO", {{"SEQUENCIAL_ROMANEIO", "INTEGER PRIMARY KEY"}, {"CODIGO_EMPRESA", "INTEGER"},
                                {"DATA", "DATE"}, {"PLACA_VEICULO", "VARCHAR2(8)"}, {"NUMERO_LACRE", "VARCHAR2(20)"},
                                {"SEQUENCIAL_REGIAO_VENDA", "INTEGER"}, {"CODIGO_MOTORISTA", "INTEGER"},
                                {"NUMERO_CONTAINER", "VARCHAR2(15)"}}},
        {"KORVA_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", "INTEGER PRIMARY KEY"}, {"CODIGO_EMPRESA", "INTEGER"},
                              {"SEQUENCIAL_ROMANEIO", "INTEGER"}, {"DATA_EMISSAO", "DATE"},
                              {"DATA_FATURAMENTO", "DATE"}, {"CODIGO_CLIENTE", "INTEGER"},
                              {"CODIGO_REPRESENTANTE", "INTEGER"}, {"SEQUENCIAL_REGIAO_VENDA", "INTEGER"},
                              {"ID_EQUIPE_VENDA", "INTEGER"}, {"OBSERVACAO", "VARCHAR2(2000)"}}},
        {"KORVA_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", "INTEGER PRIMARY KEY"}, {"SEQUENCIAL_PEDIDO", "INTEGER"},
                                   {"SEQUENCIAL_PRODUTO", "INTEGER"}, {"QUANTIDADE", "NUMBER"}}},
        {"KORVA_VEN.ITEM_PEDIDO_LOTE", {{"ID_ITEM_PEDIDO_LOTE", "INTEGER PRIMARY KEY"},
                                        {"SEQUENCIAL_ITEM_PEDIDO", "INTEGER"}, {"SEQUENCIAL_PRODUTO", "INTEGER"},
                                        {"NUMERO_CAIXA", "VARCHAR2(20)"}, {"PESO", "NUMBER"},
                                        {"QUANTIDADE", "NUMBER"}, {"DATA_MOVIMENTACAO", "DATE"},
                                        {"ID_ITEM_PRATELEIRA", "INTEGER"}}},

        {"KORVA_FIN.CLIENTE", {{"CODIGO_CLIENTE", "INTEGER PRIMARY KEY"}, {"RAZAO_SOCIAL", "VARCHAR2(60)"},
                               {"CIDADE", "VARCHAR2(40)"}, {"UF", "VARCHAR2(2)"}}},
        {"KORVA_FIN.REPRESENTANTE", {{"CODIGO_REPRESENTANTE", "INTEGER PRIMARY KEY"},
                                     {"RAZAO_SOCIAL", "VARCHAR2(60)"}}},
        {"KORVA_FIN.REGIAO_VENDA", {{"SEQUENCIAL_REGIAO_VENDA", "INTEGER PRIMARY KEY"}, {"NOME", "VARCHAR2(40)"}}},
        {"KORVA_FIN.REGIAO_USUARIO", {{"SEQUENCIAL_REGIAO_VENDA", "INTEGER"}, {"USUARIO", "VARCHAR2(30)"}}},

        {"KORVA_PCP.TABELA_PCP", {{"ID_TABELA_PCP", "INTEGER PRIMARY KEY"}, {"CODIGO_EMPRESA", "INTEGER"},
                                  {"DESCRICAO", "VARCHAR2(60)"}, {"DATA", "DATE"}}},
        {"KORVA_PCP.ITEM_TABELA_PCP", {{"ID_ITEM_TABELA_PCP", "INTEGER PRIMARY KEY"}, {"ID_TABELA_PCP", "INTEGER"},
                                       {"RASTREABILIDADE", "VARCHAR2(30)"}, {"DATA_ABATE", "DATE"}}},
        {"KORVA_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", "INTEGER PRIMARY KEY"}, {"ID_ITEM_PEDIDO_LOTE", "INTEGER"},
                                    {"SEQUENCIAL_PRODUTO", "INTEGER"}, {"ID_ITEM_TABELA_PCP", "INTEGER"},
                                    {"ORIGEM", "VARCHAR2(1)"}, {"DATA_PRODUCAO", "DATE"}, {"DATA_IMPRESSA", "DATE"},
                                    {"DATA_ETIQUETA", "DATE"}, {"DATA_VALIDADE", "DATE"}, {"DATA_ABATE", "DATE"},
                                    {"CODIGO_SIF", "NUMBER"}, {"PESO", "NUMBER"}, {"PESO_PADRAO_REAL", "NUMBER"},
                                    {"TARA_TOTAL", "NUMBER"}, {"QUANTIDADE", "NUMBER"}}},
        {"KORVA_PCP.QUARTEIO", {{"ID_QUARTEIO", "INTEGER PRIMARY KEY"}, {"ID_LOTE_ENTRADA", "INTEGER"},
                                {"ID_REGISTRO_ABATE", "INTEGER"}, {"SEQUENCIAL_PRODUTO", "INTEGER"}}},
        {"KORVA_PCP.PRATELEIRA", {{"ID_PRATELEIRA", "INTEGER PRIMARY KEY"}, {"CORREDOR", "VARCHAR2(5)"},
                                  {"NUMERO_PRATELEIRA", "NUMBER"}}},
        {"KORVA_PCP.ITEM_PRATELEIRA", {{"ID_ITEM_PRATELEIRA", "INTEGER PRIMARY KEY"}, {"ID_PRATELEIRA", "INTEGER"},
                                       {"NIVEL", "NUMBER"}, {"POSICAO", "NUMBER"}}},

        {"KORVA_PEC.LOTE_ABATE", {{"ID_LOTE_ABATE", "INTEGER PRIMARY KEY"}, {"CODIGO_EMPRESA", "INTEGER"},
                                  {"NUMERO_LOTE", "NUMBER"}, {"DATA_ABATE", "DATE"}, {"RASTREADO", "NUMBER"},
                                  {"ORIGEM", "VARCHAR2(100)"}}},
        {"KORVA_PEC.REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", "INTEGER PRIMARY KEY"}, {"ID_LOTE_ABATE", "INTEGER"},
                                      {"DATA_ABATE", "DATE"}, {"NUMERO_ANIMAL", "NUMBER"}}},

        {"KORVA_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", "INTEGER PRIMARY KEY"}, {"NOME", "VARCHAR2(60)"},
                                  {"USERNAME", "VARCHAR2(30)"}, {"VISUALIZAR_REGIOES", "NUMBER"}}},
        {"KORVA_MAT.NOTA_SAIDA", {{"ID_NOTA_SAIDA", "INTEGER PRIMARY KEY"}, {"SEQUENCIAL_PEDIDO", "INTEGER"},
                                  {"NOTA_SAIDA", "INTEGER"}, {"SERIE", "VARCHAR2(3)"}, {"DATA_EMISSAO", "DATE"}}},

        {"KORVA_VEN.V_LOTE_ABATE_ROMANEIO",
         {{"ID_ITEM_PEDIDO_LOTE", "INTEGER"}, {"SEQUENCIAL_PEDIDO", "INTEGER"}, {"SEQUENCIAL_ROMANEIO", "INTEGER"},
          {"CODIGO_EMPRESA", "INTEGER"}, {"SEQUENCIAL_REGIAO_VENDA", "INTEGER"}, {"ID_EQUIPE_VENDA", "INTEGER"},
          {"CODIGO_REPRESENTANTE", "INTEGER"}, {"CODIGO_CLIENTE", "INTEGER"}, {"DATA_FATURAMENTO", "DATE"},
          {"CODIGO_PRODUTO", "INTEGER"}, {"CODIGO_LINHA", "INTEGER"}, {"NUMERO_CAIXA", "VARCHAR2(20)"},
          {"DATA_MOVIMENTACAO", "DATE"}, {"ID_LOTE_ENTRADA", "INTEGER"}, {"DATA_PRODUCAO", "DATE"},
          {"DATA_IMPRESSA", "DATE"}, {"DATA_ETIQUETA", "DATE"}, {"DATA_VALIDADE", "DATE"},
          {"DATA_ABATE_LOTE_ENTRADA", "DATE"}, {"NUMERO_LOTE", "NUMBER"}, {"ORIGEM", "VARCHAR2(100)"},
          {"ID_TABELA_PCP", "INTEGER"}},
         kViewLoteAbateRomaneio},
    };
}

// There is no IF NOT EXISTS, so a second run fails at the first name. In a pair of columns the
// order counts: ix_usuario_empresa serves a search by username, alone or with codigo_empresa, but
// is no direct way in by codigo_empresa alone. The view's joins from box to entry lot to
// quartering can use ix_lote_entrada_ipl and ix_quarteio_lote, since the joined columns are not
// keys of those tables.
const char *kIndexes =
    "CREATE INDEX ix_korva_session_name ON korva__korva_session(name);\n"
    "CREATE INDEX ix_usuario_empresa ON korva__usuario_empresa(username, codigo_empresa);\n"
    "CREATE INDEX ix_equipe_venda_usuario ON korva_ven__equipe_venda_usuario(id_equipe_venda, username);\n"
    "CREATE INDEX ix_regiao_usuario ON korva_fin__regiao_usuario(sequencial_regiao_venda, usuario);\n"
    "CREATE INDEX ix_funcionario_username ON korva_rh__funcionario(username);\n"
    "CREATE INDEX ix_romaneio_empresa ON korva_ven__romaneio(codigo_empresa, sequencial_regiao_venda);\n"
    "CREATE INDEX ix_pedido_romaneio ON korva_ven__pedido(sequencial_romaneio);\n"
    "CREATE INDEX ix_pedido_empresa ON korva_ven__pedido(codigo_empresa, sequencial_regiao_venda);\n"
    "CREATE INDEX ix_pedido_equipe ON korva_ven__pedido(id_equipe_venda);\n"
    "CREATE INDEX ix_pedido_cliente ON korva_ven__pedido(codigo_cliente);\n"
    "CREATE INDEX ix_pedido_representante ON korva_ven__pedido(codigo_representante);\n"
    "CREATE INDEX ix_pedido_faturamento ON korva_ven__pedido(data_faturamento);\n"
    "CREATE INDEX ix_item_pedido_pedido ON korva_ven__item_pedido(sequencial_pedido);\n"
    "CREATE INDEX ix_item_pedido_lote_item ON korva_ven__item_pedido_lote(sequencial_item_pedido);\n"
    "CREATE INDEX ix_item_pedido_lote_mov ON korva_ven__item_pedido_lote(data_movimentacao);\n"
    "CREATE INDEX ix_item_pedido_lote_caixa ON korva_ven__item_pedido_lote(numero_caixa);\n"
    "CREATE INDEX ix_produto_codigo ON korva_ven__produto(codigo_produto);\n"
    "CREATE INDEX ix_lote_entrada_ipl ON korva_pcp__lote_entrada(id_item_pedido_lote);\n"
    "CREATE INDEX ix_lote_entrada_etiqueta ON korva_pcp__lote_entrada(data_etiqueta);\n"
    // The recall trace walks the chain backwards: slaughter lot (by number or date) -> records ->
    // quartering -> entry lot -> box, and finds entry lots by production day and by production
    // table item. (Covering forms of these, with the box, made the shipping report's synthetic month
    // at 1,000,000 boxes 4x slower through the planner's choice: single columns kept.)
    "CREATE INDEX ix_lote_entrada_producao ON korva_pcp__lote_entrada(data_producao);\n"
    "CREATE INDEX ix_lote_entrada_item_tabela ON korva_pcp__lote_entrada(id_item_tabela_pcp);\n"
    "CREATE INDEX ix_item_tabela_pcp_tabela ON korva_pcp__item_tabela_pcp(id_tabela_pcp);\n"
    "CREATE INDEX ix_tabela_pcp_empresa ON korva_pcp__tabela_pcp(codigo_empresa);\n"
    "CREATE INDEX ix_quarteio_lote ON korva_pcp__quarteio(id_lote_entrada);\n"
    "CREATE INDEX ix_quarteio_registro ON korva_pcp__quarteio(id_registro_abate);\n"
    "CREATE INDEX ix_lote_abate_numero ON korva_pec__lote_abate(numero_lote);\n"
    "CREATE INDEX ix_lote_abate_data ON korva_pec__lote_abate(data_abate);\n"
    "CREATE INDEX ix_registro_abate_lote ON korva_pec__registro_abate(id_lote_abate);\n"
    "CREATE INDEX ix_nota_saida_pedido ON korva_mat__nota_saida(sequencial_pedido);\n"
    // The trace's day links (the entry lot's and the production-order item's slaughter day), a
    // traceability code as printed (the production-order item's code) and an invoice number.
    "CREATE INDEX ix_lote_entrada_abate ON korva_pcp__lote_entrada(data_abate);\n"
    "CREATE INDEX ix_item_tabela_pcp_abate ON korva_pcp__item_tabela_pcp(data_abate);\n"
    "CREATE INDEX ix_item_tabela_pcp_rastreabilidade ON korva_pcp__item_tabela_pcp(rastreabilidade);\n"
    "CREATE INDEX ix_nota_saida_numero ON korva_mat__nota_saida(nota_saida);\n";

} // namespace

// The dot has to go because SQLite reads the part before it as the name of a database. Two
// underscores keep the border between schema and object visible: KORVA.KORVA_SESSION becomes
// korva__korva_session. kIndexes and the view's SELECT spell these names out by hand, so a change
// of the rule must be made there as well.
QString sqliteName(const QString &oracleName)
{
    QString s = oracleName.toLower();
    s.replace(QLatin1Char('.'), QStringLiteral("__"));
    return s;
}

const std::vector<RelationSpec> &relations()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // C++ runs the initialisation of a local static once even when two threads arrive together.
    static const std::vector<RelationSpec> all = buildRelations();
    return all;
}

// Only describes the routines to the bridge; a row here creates no SQLite function. Procedures
// carry FieldType::Unknown because they return no value, while functions name the type of their
// result. A routine that is renamed or returns another type needs its row changed too.
const std::vector<RoutineSpec> &routines()
{
    using db::FieldType;
    static const std::vector<RoutineSpec> all = {
        {"KORVA.PKG_KORVA.GET_EMPRESA", FieldType::Float, false},
        {"KORVA.PKG_KORVA.SET_EMPRESA", FieldType::Unknown, true},
        {"KORVA.SET_NLS_PARAMETERS", FieldType::Unknown, true},
        {"KORVA.PERMISSAO_EMPRESA", FieldType::Float, false},
        {"KORVA.SET_ROLE", FieldType::Unknown, true},
        {"KORVA.PKG_ERRO.MENSAGEM_ERRO", FieldType::String, false},
        {"KORVA_PCP.PKG_PARAMETROS.REFORMATA_COD_RASTREABILIDADE", FieldType::String, false},
        {"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", FieldType::Unknown, true},
        {"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", FieldType::Unknown, true},
        {"KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.ADICIONA", FieldType::Unknown, true},
    };
    return all;
}

// Builds a new catalog at each call. Its keys keep the Oracle spelling, such as KORVA_VEN.PEDIDO,
// and not the form sqliteName gives, so lookups must use the Oracle name.
bridge::Catalog catalog()
{
    bridge::Catalog c;
    for (const RelationSpec &r : relations()) {
        std::vector<bridge::ColumnDef> cols;
        // The type comes from the list and not from SQLite, which reports no declared type for an
        // expression: the view's CODIGO_PRODUTO is a CASE and its DATA_IMPRESSA an IFNULL, yet
        // both get a type here.
        for (const ColumnSpec &col : r.columns)
            cols.push_back({QString::fromLatin1(col.name), db::fieldTypeOfDeclaration(col.decl)});
        c.relations[QString::fromLatin1(r.oracleName)] = std::move(cols);
    }
    for (const RoutineSpec &p : routines())
        c.routines[QString::fromLatin1(p.oracleName)] = {p.returnType, p.isProcedure};
    return c;
}

// Runs the statements of the text in turn and stops at the first that fails. Those before it keep
// their effect unless a transaction is open, so a failure halfway through kIndexes leaves the
// earlier indexes in place. Result rows are dropped, as no callback is given.
void exec(sqlite3 *db, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        // SQLite allocates err, so its text goes into msg before sqlite3_free releases it, and the
        // release comes before the throw, which would otherwise skip it. err may be null even
        // after a failure, hence the fallback.
        const QString msg = db::sqliteFailureText(db, QString::fromUtf8(err ? err : ""));
        sqlite3_free(err);
        throw db::DatabaseError(msg);
    }
}

// Needs a database without these objects: plain CREATE statements fail on a name that exists, so a
// second call throws at dual, the first entry. No transaction is opened here; a caller who wants
// all or nothing must open one around the call.
void createSchema(sqlite3 *db)
{
    for (const RelationSpec &r : relations()) {
        const QString name = sqliteName(QString::fromLatin1(r.oracleName));
        QString sql;
        if (r.viewSelect) {
            QStringList cols;
            for (const ColumnSpec &c : r.columns)
                cols << QString::fromLatin1(c.name);
            // The multi-argument arg() fills all places in one pass, so a percent sign with a
            // digit inside the SELECT would not be taken for a place, as it could be with chained
            // calls. The names listed here override the SELECT's own aliases.
            sql = QStringLiteral("CREATE VIEW %1(%2) AS\n%3").arg(name, cols.join(QLatin1Char(',')),
                                                                 QString::fromLatin1(r.viewSelect));
        } else {
            QStringList cols;
            for (const ColumnSpec &c : r.columns)
                cols << QStringLiteral("  %1 %2").arg(QString::fromLatin1(c.name), QString::fromLatin1(c.decl));
            sql = QStringLiteral("CREATE TABLE %1 (\n%2\n)").arg(name, cols.join(QStringLiteral(",\n")));
        }
        // The bytes from toUtf8() are a temporary that lives to the end of this statement, long
        // enough for exec. Keeping only the pointer in a variable first would leave it dangling.
        exec(db, sql.toUtf8().constData());
    }
    // Oracle queries select from DUAL to evaluate an expression once. Without this row they would
    // return nothing, and a second row would give the result twice.
    exec(db, "INSERT INTO dual(dummy) VALUES ('X')");
}

// Kept apart from createSchema so that a bulk load need not update every index at each inserted
// row. The tables must exist by then.
void createIndexes(sqlite3 *db)
{
    exec(db, kIndexes);
}

} // namespace hostdb
