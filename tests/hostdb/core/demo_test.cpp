// Demo database generator: determinism and coverage of the cases the reports must handle.

#include "hostdb/core/hostdb.h"
#include "../../support/raw_sql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using hostdb::test::RawDb;

namespace {

// Generates one database for the whole suite, because building it for each test would repeat the
// same work. Tests read the shared file at path and put the databases they create themselves under
// other names in the same temporary directory, so they don't depend on the order they run in.
class DemoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        path = dir->filePath(QStringLiteral("demo.db"));
        hostdb::DemoOptions o;
        o.boxes = 6000;
        o.seed = 7;
        // The databases compared with this one are created without setting a role password.
        // contentDigest leaves the table korva__role_senha out, so its contents can't make equal
        // seeds look different.
        o.rolePassword = QStringLiteral("DEMOROLEPASSWORD");
        stats = hostdb::createDatabase(path, o);
    }
    // Deleting the QTemporaryDir also removes the directory from disk, with the databases that the
    // tests added to it.
    static void TearDownTestSuite() { delete dir; }

    static QTemporaryDir *dir;
    static QString path;
    static hostdb::DemoStats stats;
};
// Static members need these definitions outside the class; they stay empty until SetUpTestSuite
// fills them.
QTemporaryDir *DemoTest::dir = nullptr;
QString DemoTest::path;
hostdb::DemoStats DemoTest::stats;

// A digest of every row of every table, in key order.
QByteArray contentDigest(const QString &file)
{
    RawDb db(file);
    QCryptographicHash h(QCryptographicHash::Sha256);
    // The hash depends on order, so the tables are sorted by name. Names starting with sqlite are
    // SQLite's own bookkeeping tables, and the type filter drops views and indexes, whose content
    // derives from the tables.
    const QStringList tables = db.rows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%' AND name <> 'korva__role_senha' ORDER BY name"));
    // The table name goes in front of each row, so the same row moved to another table gives
    // another digest. A table without rows adds nothing, which means that creating an empty one
    // leaves the digest as it was.
    for (const QString &t : tables)
        for (const QString &row : db.rows(QStringLiteral("SELECT * FROM %1").arg(t)))
            h.addData((t + row).toUtf8());
    return h.result();
}

// Compares the suite's database with two more of the same size: one with the same seed, which must
// have an equal digest, and one that differs only in its seed, which must not. The second
// comparison also shows that the digest reacts to the data at all.
TEST_F(DemoTest, SameSeedSameDatabaseOtherSeedOtherData)
{
    // The count the generator reports and the rows really stored are checked separately, as either
    // could be wrong alone. One box is one row of korva_ven__item_pedido_lote.
    EXPECT_EQ(stats.boxes, 6000);
    RawDb db(path);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM korva_ven__item_pedido_lote")), QStringLiteral("6000"));

    const QString again = dir->filePath(QStringLiteral("again.db"));
    const QString other = dir->filePath(QStringLiteral("other.db"));
    hostdb::DemoOptions o;
    o.boxes = 6000;
    o.seed = 7;
    hostdb::createDatabase(again, o);
    // The options object is reused, so the seed is the single difference between the two new
    // databases.
    o.seed = 8;
    hostdb::createDatabase(other, o);
    const QByteArray d = contentDigest(path);
    EXPECT_EQ(d, contentDigest(again));
    EXPECT_NE(d, contentDigest(other));
}

// The data of a seed does not depend on the compiler that built the generator (the order in which
// arguments are evaluated differs between gcc and clang). This is the digest of seed 7 as the
// generator has always made it; it changes only when the generator is changed on purpose (last: the
// error messages in three languages; then plant-shaped data: boxes of several carcasses and lots,
// sold and not shipped, in stock, returned and shipped again, a region no user is granted; then
// production-order items without a code naming no slaughter day).
TEST_F(DemoTest, SeedGivesTheSameDataWhateverTheCompiler)
{
    const QString file = dir->filePath(QStringLiteral("fixed.db"));
    hostdb::DemoOptions o;
    // The size is part of what the expected digest stands for: another number of boxes means other
    // rows, and so another digest, even with the same seed.
    o.boxes = 3000;
    o.customers = 500;   // the long customer list has its own random stream
    o.seed = 7;
    hostdb::createDatabase(file, o);
    // Compared as hexadecimal text so that a failure prints the new digest in a form that can be
    // read and pasted.
    EXPECT_EQ(contentDigest(file).toHex().toStdString(), "34c9fad41e194404c962277d182c8d1a9dbc152405399342e6094b1761806bcc");
}

// Walks one file through three steps: creation over it is refused, its bytes are found unchanged,
// and then creation succeeds once overwrite is set. The file is not a database on purpose, so its
// content shows any write at once.
TEST_F(DemoTest, ExistingFileIsKeptUnlessOverwriteIsAsked)
{
    const QString file = dir->filePath(QStringLiteral("keep.db"));
    {
        // The inner block closes the file, and so flushes it, before createDatabase looks at the
        // same path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    hostdb::DemoOptions o;
    o.boxes = 50;
    // Overwrite is not set here, so this also pins down that the default is to refuse.
    EXPECT_THROW(hostdb::createDatabase(file, o), db::DatabaseError);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("precious"));
    // Closed before the overwrite, because some platforms, Windows among them, don't let an open
    // file be replaced or removed.
    f.close();
    o.overwrite = true;
    EXPECT_EQ(hostdb::createDatabase(file, o).boxes, 50);
    // Overwrite is still on, so the exception can't come from an existing file: a missing parent
    // directory has to be an error, not something the generator creates.
    EXPECT_THROW(hostdb::createDatabase(dir->filePath(QStringLiteral("no/such/dir/x.db")), o), db::DatabaseError);
}

// Each case the reports must meet is present in the generated data.
TEST_F(DemoTest, CoversEveryEdgeCase)
{
    // Uses the suite's database of 6000 boxes and seed 7. A change to the generator or to those
    // options can make a rare case vanish, and this test then names the one that is gone.
    RawDb db(path);
    // To cover a new case, add one entry: a label, printed when the check fails, and a query
    // returning a single count.
    struct Case {
        const char *what;
        const char *sql;   // a count that must be positive
    } cases[] = {
        {"region-mode company", "SELECT count(*) FROM korva_ven__parametros WHERE filtro_digitacao_pedido = 'R'"},
        {"team-mode company", "SELECT count(*) FROM korva_ven__parametros WHERE filtro_digitacao_pedido <> 'R'"},
        {"company without PARAMETROS with orders",
         "SELECT count(*) FROM korva_ven__pedido p WHERE NOT EXISTS (SELECT 1 FROM korva_ven__parametros m WHERE m.codigo_empresa = p.codigo_empresa)"},
        {"EXIBE_PROD_EXPEDICAO = 1", "SELECT count(*) FROM korva_ven__parametros WHERE exibe_prod_expedicao = 1"},
        {"lot product differs from ordered product (EXIBE=1 company)",
         "SELECT count(*) FROM korva_ven__item_pedido_lote i JOIN korva_pcp__lote_entrada l ON l.id_item_pedido_lote = i.id_item_pedido_lote"
         " JOIN korva_ven__item_pedido ip ON ip.sequencial_item_pedido = i.sequencial_item_pedido JOIN korva_ven__pedido p ON p.sequencial_pedido = ip.sequencial_pedido"
         " JOIN korva_ven__parametros m ON m.codigo_empresa = p.codigo_empresa WHERE m.exibe_prod_expedicao = 1 AND l.sequencial_produto <> ip.sequencial_produto"},
        {"user VISUALIZAR_REGIOES 0 with regions",
         "SELECT count(*) FROM korva_rh__funcionario f WHERE visualizar_regioes = 0 AND EXISTS (SELECT 1 FROM korva_fin__regiao_usuario r WHERE r.usuario = f.username)"},
        {"user VISUALIZAR_REGIOES 0 without regions",
         "SELECT count(*) FROM korva_rh__funcionario f WHERE visualizar_regioes = 0 AND username IS NOT NULL AND NOT EXISTS (SELECT 1 FROM korva_fin__regiao_usuario r WHERE r.usuario = f.username)"},
        {"user VISUALIZAR_REGIOES 1", "SELECT count(*) FROM korva_rh__funcionario WHERE visualizar_regioes = 1"},
        {"user without employee row",
         "SELECT count(*) FROM korva__usuario u WHERE NOT EXISTS (SELECT 1 FROM korva_rh__funcionario f WHERE f.username = u.username)"},
        {"sales-team grants", "SELECT count(*) FROM korva_ven__equipe_venda_usuario"},
        {"team orders not granted to DEMO",
         "SELECT count(*) FROM korva_ven__pedido p WHERE p.codigo_empresa = 2 AND NOT EXISTS (SELECT 1 FROM korva_ven__equipe_venda_usuario e WHERE e.id_equipe_venda = p.id_equipe_venda AND e.username = 'DEMO')"},
        {"order without manifest", "SELECT count(*) FROM korva_ven__pedido WHERE sequencial_romaneio IS NULL"},
        {"manifest without container", "SELECT count(*) FROM korva_ven__romaneio WHERE numero_container IS NULL"},
        {"manifest with container", "SELECT count(*) FROM korva_ven__romaneio WHERE numero_container IS NOT NULL"},
        {"manifest without driver", "SELECT count(*) FROM korva_ven__romaneio WHERE codigo_motorista IS NULL"},
        {"manifest without plate", "SELECT count(*) FROM korva_ven__romaneio WHERE placa_veiculo IS NULL"},
        {"box without shelf", "SELECT count(*) FROM korva_ven__item_pedido_lote WHERE id_item_prateleira IS NULL"},
        {"box with shelf", "SELECT count(*) FROM korva_ven__item_pedido_lote WHERE id_item_prateleira IS NOT NULL"},
        {"box without entry lot",
         "SELECT count(*) FROM korva_ven__item_pedido_lote i WHERE NOT EXISTS (SELECT 1 FROM korva_pcp__lote_entrada l WHERE l.id_item_pedido_lote = i.id_item_pedido_lote)"},
        {"piece type 4 with 18-character box numbers",
         "SELECT count(*) FROM korva_ven__item_pedido_lote i JOIN korva_ven__produto p ON p.sequencial_produto = i.sequencial_produto WHERE p.tipo_peca = 4 AND length(i.numero_caixa) = 18"},
        {"other piece types keep shorter numbers",
         "SELECT count(*) FROM korva_ven__item_pedido_lote i JOIN korva_ven__produto p ON p.sequencial_produto = i.sequencial_produto WHERE p.tipo_peca <> 4 AND length(i.numero_caixa) = 16"},
        {"lot with production-table code",
         "SELECT count(*) FROM korva_pcp__lote_entrada l JOIN korva_pcp__item_tabela_pcp t ON t.id_item_tabela_pcp = l.id_item_tabela_pcp WHERE t.rastreabilidade IS NOT NULL"},
        {"lot with production-table item without code",
         "SELECT count(*) FROM korva_pcp__lote_entrada l JOIN korva_pcp__item_tabela_pcp t ON t.id_item_tabela_pcp = l.id_item_tabela_pcp WHERE t.rastreabilidade IS NULL"},
        {"lot without production table", "SELECT count(*) FROM korva_pcp__lote_entrada WHERE id_item_tabela_pcp IS NULL"},
        {"lot with slaughter date and no production table",
         "SELECT count(*) FROM korva_pcp__lote_entrada WHERE data_abate IS NOT NULL AND id_item_tabela_pcp IS NULL"},
        {"lot with its own inspection number", "SELECT count(*) FROM korva_pcp__lote_entrada WHERE codigo_sif IS NOT NULL"},
        {"lot without printed date", "SELECT count(*) FROM korva_pcp__lote_entrada WHERE data_impressa IS NULL"},
        {"lot of origin E with its own weight",
         "SELECT count(*) FROM korva_pcp__lote_entrada l JOIN korva_ven__item_pedido_lote i ON i.id_item_pedido_lote = l.id_item_pedido_lote WHERE l.origem = 'E' AND l.peso <> i.peso"},
        {"standard-weight lot", "SELECT count(*) FROM korva_pcp__lote_entrada WHERE peso_padrao_real IS NOT NULL"},
        {"lot without tare", "SELECT count(*) FROM korva_pcp__lote_entrada WHERE tara_total IS NULL"},
        {"lot without pieces", "SELECT count(*) FROM korva_pcp__lote_entrada WHERE quantidade IS NULL"},
        {"quartered carcass of a traced slaughter lot",
         "SELECT count(*) FROM korva_pcp__quarteio q JOIN korva_pec__registro_abate r ON r.id_registro_abate = q.id_registro_abate JOIN korva_pec__lote_abate la ON la.id_lote_abate = r.id_lote_abate JOIN korva_ven__produto p ON p.sequencial_produto = q.sequencial_produto WHERE la.rastreado = 1 AND p.tipo_classificacao = 'CCO'"},
        {"quartered carcass of an untraced slaughter lot",
         "SELECT count(*) FROM korva_pcp__quarteio q JOIN korva_pec__registro_abate r ON r.id_registro_abate = q.id_registro_abate JOIN korva_pec__lote_abate la ON la.id_lote_abate = r.id_lote_abate WHERE la.rastreado = 0"},
        {"slaughter-lot view rows", "SELECT count(*) FROM korva_ven__v_lote_abate_romaneio WHERE numero_lote IS NOT NULL AND origem IS NOT NULL"},
        {"invoices", "SELECT count(*) FROM korva_mat__nota_saida"},
        {"orders not invoiced", "SELECT count(*) FROM korva_ven__pedido WHERE data_faturamento IS NULL"},
        {"bitmap logo", "SELECT count(*) FROM korva_fis__empresa WHERE hex(substr(logotipo,1,2)) = '424D' AND length(logotipo) > 1000"},
        {"corrupt logo", "SELECT count(*) FROM korva_fis__empresa WHERE logotipo IS NOT NULL AND length(logotipo) < 100"},
        {"company without logo", "SELECT count(*) FROM korva_fis__empresa WHERE logotipo IS NULL"},
        {"order notes over 100 characters with leading blanks",
         "SELECT count(*) FROM korva_ven__pedido WHERE length(observacao) > 100 AND observacao LIKE ' %'"},
        {"company name with accented lower-case letter",
         "SELECT count(*) FROM korva_fis__empresa WHERE razao_social LIKE '%í%' OR razao_social LIKE '%ê%'"},
        {"accounting inconsistency over 250 characters",
         "SELECT count(*) FROM korva_fis__inconsistencia_contabilizacao WHERE length(descricao_erro) > 250"},
        {"product lines", "SELECT count(*) FROM korva_ven__linha"},
        {"production tables", "SELECT count(*) FROM korva_pcp__tabela_pcp"},
    };
    // EXPECT rather than ASSERT, so one run lists all the missing cases. The text is decoded as
    // UTF-8 because some queries contain accented letters, and a result that isn't a number
    // converts to 0 and fails too.
    for (const Case &c : cases)
        EXPECT_GT(db.scalar(QString::fromUtf8(c.sql)).toLongLong(), 0) << c.what;

    // The valid logos are Windows bitmaps whose size field matches the blob.
    const QStringList sizes = db.rows(QStringLiteral(
        "SELECT length(logotipo), hex(substr(logotipo,3,4))"
        " FROM korva_fis__empresa WHERE length(logotipo) > 1000"));
    // The length limit keeps out the corrupt logo, which is under 100 bytes, and companies without
    // one, since a NULL length doesn't pass the comparison. A fixed count stops the loop below
    // from passing with nothing to check.
    ASSERT_EQ(sizes.size(), 2);
    for (const QString &s : sizes) {
        // Each row arrives as one string with its columns joined by a bar: the blob length, then
        // the four size bytes in hexadecimal.
        const QStringList p = s.split(QLatin1Char('|'));
        const QByteArray le = QByteArray::fromHex(p[1].toLatin1());
        // The size field is little-endian, so the bytes are taken from last to first. For example,
        // 36100000 gives 0, 0, 16 and then 16 * 256 + 54 = 4150. Without the unsigned cast, bytes
        // from 0x80 up could count as negative.
        qint64 declared = 0;
        for (int i = 3; i >= 0; --i)
            declared = declared * 256 + static_cast<unsigned char>(le[i]);
        EXPECT_EQ(p[0].toLongLong(), declared);
    }
    // A production-order item names a slaughter day only with its traceability code: a box linked
    // to a slaughter through its item prints that slaughter's code, never an empty one.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM korva_pcp__item_tabela_pcp WHERE data_abate IS NOT NULL"
                                       " AND rastreabilidade IS NULL")),
              QStringLiteral("0"));
    // Makes the check above mean something: with no slaughter dates at all, its count of 0 would
    // hold trivially.
    EXPECT_GT(db.scalar(QStringLiteral("SELECT count(*) FROM korva_pcp__item_tabela_pcp WHERE data_abate IS NOT NULL"))
                  .toLongLong(),
              0);
    // Dates are stored as day numbers; a box has no movement only when its order left on no manifest.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM korva_ven__item_pedido_lote WHERE typeof(data_movimentacao) NOT IN ('real','integer','null')")),
              QStringLiteral("0"));
    // IS NULL yields 0 or 1, so the inequality counts boxes where just one of the two is missing.
    // A movement date without a manifest compares 0 with 1 and is counted; so is a manifest
    // without a movement date. Both present or both absent compare equal.
    EXPECT_EQ(db.scalar(QStringLiteral(
                  "SELECT count(*) FROM korva_ven__item_pedido_lote i JOIN korva_ven__item_pedido t"
                  " ON t.sequencial_item_pedido = i.sequencial_item_pedido JOIN korva_ven__pedido p"
                  " ON p.sequencial_pedido = t.sequencial_pedido"
                  " WHERE (i.data_movimentacao IS NULL) <> (p.sequencial_romaneio IS NULL)")),
              QStringLiteral("0"));
}

} // namespace
