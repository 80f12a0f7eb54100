// expedicao-report as a user runs it: options, messages, exit codes and the files it writes.
#include "hostdb/core/hostdb.h"
#include "reports/shipping/command_line.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace shipping;

namespace {

struct Result {
    int code = -1;
    QString err;
};

class ExpedicaoReport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        hostdb::DemoOptions o;
        o.boxes = 2000;
        o.seed = 3;
        hostdb::createDatabase(dir->filePath(QStringLiteral("demo.db")), o);
    }
    static void TearDownTestSuite() { delete dir; }

    static Result run(QStringList args, bool withDb = true)
    {
        if (withDb)
            args << QStringLiteral("--db") << dir->filePath(QStringLiteral("demo.db"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVA_DEMO_DB"), dir->filePath(QStringLiteral("default/demo.db")));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir->path());
        p.start(QStringLiteral(KORVA_BINARY_DIR "/bin/expedicao-report"), args);
        p.waitForFinished(120000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
    }
    static QString file(const char *name) { return dir->filePath(QString::fromLatin1(name)); }

    static QTemporaryDir *dir;
};
QTemporaryDir *ExpedicaoReport::dir = nullptr;

} // namespace

TEST(ExpedicaoReportOptions, BadInputNamesTheOption)
{
    struct Case { QStringList args; const char *fragment; };
    const Case cases[] = {
        {{"--romaneio", "12a"}, "--romaneio: \"12a\" não é um código numérico"},
        {{"--cliente", "1; DROP TABLE x"}, "--cliente"},
        {{"--producao", "31/02/2026..01/03/2026"}, "--producao: data inexistente"},
        {{"--faturamento", "01/03/2026"}, "--faturamento: use DD/MM/AAAA..DD/MM/AAAA"},
        {{"--movimento", "01/03/2026 25:00..02/03/2026 10:00"}, "--movimento: data inexistente"},
        {{"--linhas", " , "}, "--linhas: informe ao menos um código"},
        {{"--linhas", "3,x"}, "--linhas: \"x\""},
        {{"--quebra", "produto"}, "--quebra: use linha ou pedido"},
        {{"--op", "5", "--sintetico"}, "--op:"},
        {{"--sintetico", "--caixa", "0001"}, "--caixa:"},
        {{"--pedido"}, "--pedido: falta o valor"},
        {{"--cor", "azul"}, "opção desconhecida: --cor"},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_FALSE(parseCommandLine(c.args, error).has_value()) << c.args.join(' ').toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.fragment))) << error.toStdString();
    }
}

TEST(ExpedicaoReportOptions, OptionsFillTheFilterState)
{
    QString error;
    const auto cl = parseCommandLine({"--romaneio", "1001", "--linhas", "3, 7,12", "--unidade-fabril", "x'--",
                                      "--movimento", "01/07/2026 08:00..02/07/2026 17:30", "--sintetico",
                                      "--quebra", "pedido", "--rastreabilidade", "--xlsx", "a.xlsx"},
                                     error);
    ASSERT_TRUE(cl.has_value()) << error.toStdString();
    const FilterState &s = cl->state;
    EXPECT_TRUE(s.romaneio.ticked);
    EXPECT_EQ(s.romaneio.code, 1001);
    EXPECT_FALSE(s.pedido.ticked);
    EXPECT_EQ(s.linhas.text, QStringLiteral("3,7,12"));
    EXPECT_EQ(s.unidadeFabril.text, QStringLiteral("x'--"));
    EXPECT_TRUE(s.movimento.ticked);
    EXPECT_NEAR(s.movimento.end - s.movimento.start, 1 + 9.5 / 24, 1e-9);
    EXPECT_EQ(s.layout, Layout::Sintetico);
    EXPECT_EQ(s.quebra, Quebra::Pedido);
    EXPECT_EQ(s.nomeRelatorio, kNomeSintetico);
    EXPECT_TRUE(cl->pdf.isEmpty());
    const auto plain = parseCommandLine({"--pedido", "5", "--caixa", "x'--"}, error);
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->state.caixa.ticked);
    EXPECT_EQ(plain->state.caixa.text, QStringLiteral("x'--"));
    EXPECT_EQ(plain->pdf, QStringLiteral("expedicao.pdf"));
}

TEST_F(ExpedicaoReport, ChecksNoRowsAndOutputs)
{
    Result r = run({});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("É Necessário escolher uma das opções!!!"))) << r.err.toStdString();

    r = run({"--producao", "10/07/2026..09/07/2026"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Data de Produção Inválida!!!")));

    r = run({"--op", "0"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Ordem de Produção!!!")));

    // The form's code range: twelve digits at most, refused with the form's message.
    r = run({"--romaneio", "1234567890123"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Código inválido!!!"))) << r.err.toStdString();

    r = run({"--romaneio", "999999", "--pdf", file("nada.pdf")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Não há nada para Imprimir!!!")));
    EXPECT_FALSE(QFile::exists(file("nada.pdf")));

    r = run({"--caixa", "x' OR '1'='1", "--pdf", file("inj.pdf")});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    r = run({"--unidade-fabril", "1' OR '1'='1", "--pdf", file("inj.pdf")});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();

    r = run({"--empresa", "99"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--empresa")));

    // Without --db the demo database is built on first use.
    r = run({"--romaneio", "1"}, false);
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(file("default/demo.db")));
    r = run({"--romaneio", "1", "--db", file("nao-existe.db")}, false);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--db")));

    r = run({"--faturamento", "01/01/2000..31/12/2099", "--sintetico", "--pdf", file("s.pdf"), "--xlsx",
             file("s.xlsx"), "--csv", file("s.csv"), "--xlsx-texto", file("t.xlsx")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    for (const char *f : {"s.pdf", "s.xlsx", "s.csv", "t.xlsx"})
        EXPECT_GT(QFileInfo(file(f)).size(), 0) << f;
    auto workbook = [&](const char *f) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file(f), QStringLiteral("xl/workbook.xml")});
        unzip.waitForFinished();
        return unzip.readAllStandardOutput();
    };
    EXPECT_TRUE(workbook("s.xlsx").contains("Relatório"));
    // The text-typed spreadsheet: one worksheet only.
    EXPECT_EQ(workbook("t.xlsx").count("<sheet "), 1);
    QFile csv(file("s.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readLine().startsWith("COD_PRODUTO;DESC_PRODUTO;CODIGO_LINHA"));
    csv.seek(0);
    const QByteArray withPdf = csv.readAll();

    // The CSV written alone is the one written after the PDF and the spreadsheet (same weights' format).
    r = run({"--faturamento", "01/01/2000..31/12/2099", "--sintetico", "--csv", file("so.csv")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile alone(file("so.csv"));
    ASSERT_TRUE(alone.open(QIODevice::ReadOnly));
    EXPECT_TRUE(alone.readAll() == withPdf);
}
