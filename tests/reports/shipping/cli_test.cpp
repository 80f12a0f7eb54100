// expedicao-report as a user runs it: options, messages, exit codes and the files it writes.
#include "hostdb/core/hostdb.h"
#include "reports/shipping/command_line.h"
#include "../../support/small_disk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace shipping;

namespace {

// The code starts at -1, so a Result that was never filled in cannot pass for a successful run.
// Only standard error is kept, because every message these tests look for is expected there.
struct Result {
    int code = -1;
    QString err;
};

// All tests of this fixture share one temporary directory and one demo database. A file written by
// one test is still there for the next, so tests that check for a missing file depend on no other
// test having created it under the same name.
class ExpedicaoReport : public ::testing::Test {
protected:
    // Runs once for the whole suite. The fixed box count and seed are passed so that every test
    // queries the same database, and the directory has to exist before the database path can be
    // formed from it.
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        hostdb::DemoOptions o;
        o.boxes = 2000;
        o.seed = 3;
        hostdb::createDatabase(dir->filePath(QStringLiteral("demo.db")), o);
    }
    // Deleting the QTemporaryDir also removes the directory on disk with the database and every
    // output left in it.
    static void TearDownTestSuite() { delete dir; }

    // Starts the real program in a controlled environment and waits for it to end. With withDb the
    // shared database is added to the arguments; a fileLimit above zero caps the size of the files
    // the process may write, and zero leaves it uncapped.
    static Result run(QStringList args, bool withDb = true, qint64 fileLimit = 0)
    {
        // The option goes last, after the caller's arguments, so a test that passes its own --db
        // has to switch withDb off or the option would be given twice.
        if (withDb)
            args << QStringLiteral("--db") << dir->filePath(QStringLiteral("demo.db"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the default database into the temporary directory, so a run without --db builds
        // its file there and not in the place the user's environment names.
        env.insert(QStringLiteral("KORVA_DEMO_DB"), dir->filePath(QStringLiteral("default/demo.db")));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));   // as under cron or CI
        p.setProcessEnvironment(env);
        if (fileLimit > 0)
            korvatest::limitFileSize(p, fileLimit);
        // Relative output names, such as the default expedicao.pdf, resolve against this
        // directory, which is where the tests look for them.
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

// Calls the parser directly, with no process and no database. Each fragment starts with the
// option's name or contains it, so a message that fails to say which option was wrong does not
// pass. The pairs with --sintetico show that a clash is reported under the filter's name, whether
// the filter comes before or after the layout.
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
        {{"--db", ""}, "--db: o nome do arquivo está vazio"},
        {{"--pdf", ""}, "--pdf: o nome do arquivo está vazio"},
        {{"--xlsx", ""}, "--xlsx: o nome do arquivo está vazio"},
        {{"--xlsx-texto", ""}, "--xlsx-texto: o nome do arquivo está vazio"},
        {{"--csv", ""}, "--csv: o nome do arquivo está vazio"},
    };
    for (const Case &c : cases) {
        // Declared inside the loop so that the message of one case cannot satisfy the check of the
        // next.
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
    // The blank after the first comma is dropped: "3, 7,12" is stored as "3,7,12".
    EXPECT_EQ(s.linhas.text, QStringLiteral("3,7,12"));
    EXPECT_EQ(s.unidadeFabril.text, QStringLiteral("x'--"));
    EXPECT_TRUE(s.movimento.ticked);
    // Moments are held as days, with the time of day as the fraction. From 08:00 on one day to
    // 17:30 on the next is one day plus 9.5 hours, hence 1 + 9.5 / 24, compared with a tolerance
    // because the values are floating point.
    EXPECT_NEAR(s.movimento.end - s.movimento.start, 1 + 9.5 / 24, 1e-9);
    EXPECT_EQ(s.layout, Layout::Sintetico);
    EXPECT_EQ(s.quebra, Quebra::Pedido);
    EXPECT_EQ(s.nomeRelatorio, kNomeSintetico);
    // Naming any output, here --xlsx, switches off the default PDF. The second command line below
    // names none and therefore gets expedicao.pdf.
    EXPECT_TRUE(cl->pdf.isEmpty());
    const auto plain = parseCommandLine({"--pedido", "5", "--caixa", "x'--"}, error);
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->state.caixa.ticked);
    EXPECT_EQ(plain->state.caixa.text, QStringLiteral("x'--"));
    EXPECT_EQ(plain->pdf, QStringLiteral("expedicao.pdf"));
}

// Walks through the exit codes: 2 for a request that is refused, 1 when the filter finds nothing
// to print, 0 when the outputs are written.
TEST_F(ExpedicaoReport, ChecksNoRowsAndOutputs)
{
    Result r = run({});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("É Necessário escolher uma das opções!!!"))) << r.err.toStdString();

    // Both dates exist, so what is refused here is their order: the range starts one day after it
    // ends.
    r = run({"--producao", "10/07/2026..09/07/2026"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Data de Produção Inválida!!!")));

    // Zero is a valid number but not a valid production order. composeRun adds no condition for
    // it, so letting it through would give a report not narrowed by order at all.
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

    // The quotes must stay part of the value. Spliced into the SQL, the OR '1'='1' would match
    // rows and the run would end with 0; code 1 shows that the whole text was compared and matched
    // nothing.
    r = run({"--caixa", "x' OR '1'='1", "--pdf", file("inj.pdf")});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    r = run({"--unidade-fabril", "1' OR '1'='1", "--pdf", file("inj.pdf")});
    EXPECT_EQ(r.code, 1) << r.err.toStdString();

    r = run({"--empresa", "99"});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--empresa")));

    // Without --db the demo database is built on first use.
    r = run({"--romaneio", "1"}, false);
    // Code 1, not 2: the database was built and queried, and only the manifest was not found.
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(file("default/demo.db")));
    // Unlike the default database, a file named with --db is not created when it is missing; the
    // run is refused.
    r = run({"--romaneio", "1", "--db", file("nao-existe.db")}, false);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--db")));

    r = run({"--faturamento", "01/01/2000..31/12/2099", "--sintetico", "--pdf", file("s.pdf"), "--xlsx",
             file("s.xlsx"), "--csv", file("s.csv"), "--xlsx-texto", file("t.xlsx")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    for (const char *f : {"s.pdf", "s.xlsx", "s.csv", "t.xlsx"})
        EXPECT_GT(QFileInfo(file(f)).size(), 0) << f;
    // An xlsx file is a zip archive, so unzip -p can print its workbook part to standard output.
    // Without the unzip tool the result is empty and the checks fail. The blank in "<sheet " keeps
    // the enclosing <sheets> element out of the count.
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
    // readLine has moved past the header, so the position goes back to the start before the full
    // content is taken for the comparison below.
    csv.seek(0);
    const QByteArray withPdf = csv.readAll();

    // The CSV written alone is the one written after the PDF and the spreadsheet (same weights' format).
    r = run({"--faturamento", "01/01/2000..31/12/2099", "--sintetico", "--csv", file("so.csv")});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    QFile alone(file("so.csv"));
    ASSERT_TRUE(alone.open(QIODevice::ReadOnly));
    EXPECT_TRUE(alone.readAll() == withPdf);
}

namespace {

// Names no output, so each caller has to add one, or the run falls back to writing expedicao.pdf.
const QStringList kWholeHistory = {"--faturamento", "01/01/2000..31/12/2099", "--sintetico"};

// Returns an empty array when the file cannot be opened, so two missing files compare as equal.
// Callers that compare two outputs need a separate check that something was written.
QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Dot files are listed only when QDir::Hidden is set, and QDir::Files leaves out the . and ..
// entries.
QStringList hiddenFiles(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
}

// The "-" makes pdftotext write to standard output. If the tool is not installed the text is
// empty.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Outputs that would destroy something are refused before the report runs, naming the options.
TEST_F(ExpedicaoReport, OutputsThatWouldReplaceSomethingAreRefused)
{
    const QString db = file("demo.db");
    const QByteArray dbBefore = digest(db);
    const QString locked = file("protegido.csv");
    {
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mês passado\n");
    }
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The link gives the database a second name, so comparing paths as text would not notice the
    // clash; the files themselves have to be compared.
    QFile::link(db, file("atalho.db"));
    // Code 2 stands for options that contradict each other, 3 for a target that cannot be written.
    // The path with "/./" names the same file as the plain one although neither exists yet, so the
    // comparison cannot rely on finding the file on disk.
    struct Case {
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {{"--csv", db}, 2, "--db e --csv são o mesmo arquivo"},
        {{"--xlsx", file("atalho.db")}, 2, "--db e --xlsx são o mesmo arquivo"},
        {{"--pdf", file("mesmo.out"), "--csv", file("mesmo.out")}, 2, "--pdf e --csv são o mesmo arquivo"},
        {{"--pdf", file("mesmo.out"), "--csv", dir->path() + "/./mesmo.out"}, 2, "--pdf e --csv são o mesmo arquivo"},
        {{"--pdf", "/dev/null"}, 3, "não é um arquivo comum"},
        {{"--csv", "/dev/full"}, 3, "não é um arquivo comum"},
        {{"--csv", locked}, 3, "protegido contra gravação"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = run(kWholeHistory + c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_EQ(digest(db), dbBefore);
    EXPECT_FALSE(QFile::exists(file("mesmo.out")));
    EXPECT_FALSE(QFile::exists(file("expedicao.pdf")));
    // An output written by renaming a new file over the target would turn the device into an
    // ordinary file, so the devices are checked afterwards.
    for (const char *device : {"/dev/null", "/dev/full"})
        EXPECT_FALSE(QFileInfo(QString::fromLatin1(device)).isFile()) << device;
    EXPECT_EQ(digest(locked), QCryptographicHash::hash("mês passado\n", QCryptographicHash::Sha256));
    // Gives the owner write permission again and clears the file and the link away, since later
    // tests use the same directory.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(locked);
    QFile::remove(file("atalho.db"));
}

// A value is ours even when it looks like one of Qt's options.
TEST_F(ExpedicaoReport, ValuesThatLookLikeQtOptionsStayOurs)
{
    for (const char *name : {"-platform", "-qwindowtitle", "-style"}) {
        SCOPED_TRACE(name);
        const QString pdf = file("titulo.pdf");
        // Removes the PDF of the previous pass, so the text read below can only come from this
        // run.
        QFile::remove(pdf);
        const Result r = run(kWholeHistory + QStringList{"--nome", name, "--pdf", pdf});
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(pdfText(pdf).contains(QString::fromLatin1(name)));
        EXPECT_FALSE(QFile::exists(file("expedicao.pdf")));
        // Quiet: nothing but our own lines, with XDG_RUNTIME_DIR unset.
        EXPECT_FALSE(r.err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("QStandardPaths"))) << r.err.toStdString();
    }
}

// A write that fails (past the file-size limit, as on a full disk) exits with 3 and says so; the
// previous file is intact and no temporary file is left.
TEST_F(ExpedicaoReport, AFailedWriteExitsWith3AndKeepsThePreviousFile)
{
    for (const char *option : {"--pdf", "--xlsx", "--xlsx-texto", "--csv"}) {
        SCOPED_TRACE(option);
        const QString out = file("anterior.out");
        {
            // Rewrites the known content on every pass, so each writer starts from the same
            // previous file.
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("o relatório anterior\n");
        }
        // 64 kB: room for the database's own shared-memory file (32 kB), far less than any output.
        const Result r = run({"--faturamento", "01/01/2000..31/12/2099", QString::fromLatin1(option), out}, true,
                             64 * 1024);
        EXPECT_EQ(r.code, 3) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(out)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("arquivo maior que o limite permitido"))) << r.err.toStdString();
        // The stem matches gravado, gravada and their plurals, so a failed run may not report
        // anything as written.
        EXPECT_FALSE(r.err.contains(QStringLiteral("gravad"))) << r.err.toStdString();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("o relatório anterior\n"));
        // A temporary file left beside the target under a dot name would show up here.
        EXPECT_TRUE(hiddenFiles(dir->path()).isEmpty()) << hiddenFiles(dir->path()).join(' ').toStdString();
    }
}

// Many product lines are bound at once (one parameter each) and filter as a few do.
TEST_F(ExpedicaoReport, ManyProductLinesFilterAsFewDo)
{
    QStringList codes;
    for (int i = 1; i <= 8; ++i)
        codes << QString::number(i);
    // Adds 20000 codes to the eight real ones, 20008 in all. The extra ones must select no rows,
    // or the two CSV files would differ.
    for (int i = 1000; i < 21000; ++i)
        codes << QString::number(i);
    const Result few = run(kWholeHistory + QStringList{"--linhas", "1,2,3,4,5,6,7,8", "--csv", file("poucas.csv")});
    ASSERT_EQ(few.code, 0) << few.err.toStdString();
    const Result many = run(kWholeHistory + QStringList{"--linhas", codes.join(','), "--csv", file("muitas.csv")});
    ASSERT_EQ(many.code, 0) << many.err.toStdString();
    EXPECT_EQ(digest(file("poucas.csv")), digest(file("muitas.csv")));
    // Equal digests alone would also hold for two missing files or two with only a header; the
    // size shows that rows were written.
    EXPECT_GT(QFileInfo(file("muitas.csv")).size(), 200);
}
