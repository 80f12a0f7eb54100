// rastreio-report as a user runs it: --help from the filter rows, a lot traced to PDF, CSV and
// XLSX against an independent query over the boxes, the bad input of a recall (exit codes and
// messages), outputs that would replace the database or each other.
#include "reports/trace/command_line.h"

#include "hostdb/core/hostdb.h"
#include "reports/trace/filter.h"
#include "reports/trace/job.h"
#include "../../support/raw_sql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The option of the filter row of a form control, as the command line takes it ("--lotes").
QString optionOf(const char *controlName)
{
    for (const trace::TraceFilterRow &row : trace::traceFilterRows())
        if (QString::fromLatin1(row.controlName) == QLatin1String(controlName)) {
            QString o = QString::fromLatin1(row.option);
            while (o.startsWith(QLatin1Char('-')))
                o.remove(0, 1);
            return QStringLiteral("--") + o;
        }
    ADD_FAILURE() << "no filter row for " << controlName;
    return {};
}

// The filter a set of row values gives, parsed by the rows themselves (to ask checkFilter() for
// the message a run must print).
trace::TraceFilter filterOf(const std::vector<std::pair<const char *, QString>> &values)
{
    trace::TraceFilter f;
    for (const auto &[control, value] : values)
        for (const trace::TraceFilterRow &row : trace::traceFilterRows())
            if (QString::fromLatin1(row.controlName) == QLatin1String(control)) {
                const std::optional<QString> bad = row.parse(f, value);
                EXPECT_FALSE(bad.has_value()) << control << ": " << bad.value_or(QString()).toStdString();
            }
    return f;
}

// The message checkFilter() gives a filter (empty when it passes).
QString checkMessage(const trace::TraceFilter &f)
{
    const std::optional<trace::CheckFailure> c = trace::checkFilter(f);
    return c ? c->message : QString();
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString unzipped(const QString &path, const char *member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QString::fromLatin1(member)});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The rows of a workbook's worksheet `sheet` read by openpyxl: each cell's text (numbers as Python
// prints them, kilograms rounded by the test), empty cells as "".
QList<QStringList> sheetRows(const QString &path, const QString &sheet)
{
    QProcess py;
    py.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import json, sys, openpyxl\n"
                             "ws = openpyxl.load_workbook(sys.argv[1])[sys.argv[2]]\n"
                             "print(json.dumps([['' if v is None else str(v) for v in r] for r in ws.iter_rows(values_only=True)]))\n"),
              path, sheet});
    py.waitForFinished(60000);
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    QList<QStringList> rows;
    for (const QJsonValue &r : QJsonDocument::fromJson(py.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &c : r.toArray())
            cells << c.toString();
        rows << cells;
    }
    return rows;
}

struct Result {
    int code = -1;
    QString out, err;
};

// The boxes of one slaughter lot delivered by company 1 through their quartering records, each box
// once, counted straight from the tables: delivered means on a manifest and moved out (company 1
// takes orders by region: a box weighs what its shipping row says, as in the shipping report).
struct LotFacts {
    QString lot;
    qint64 boxes = 0, customers = 0;
    double net = 0;
    QStringList customerNames;
};

class RastreioReport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        hostdb::DemoOptions o;
        o.boxes = 2000;
        o.seed = 3;
        hostdb::createDatabase(database(), o);
        hostdb::test::RawDb db(database());
        // A slaughter lot of company 1 whose records fed no shipped box.
        db.exec(QStringLiteral("INSERT INTO korva_pec__lote_abate VALUES (900001, 1, 777777, 46000, 1, 'Fazenda Sem Caixas')"));
        db.exec(QStringLiteral("INSERT INTO korva_pec__registro_abate VALUES (900001, 900001, 46000, 1)"));
        const QString chain = QStringLiteral(
            "  FROM korva_pec__lote_abate la"
            "  JOIN korva_pec__registro_abate r ON r.id_lote_abate = la.id_lote_abate"
            "  JOIN korva_pcp__quarteio q ON q.id_registro_abate = r.id_registro_abate"
            "  JOIN korva_pcp__lote_entrada le ON le.id_lote_entrada = q.id_lote_entrada"
            "  JOIN korva_ven__item_pedido_lote ipl ON ipl.id_item_pedido_lote = le.id_item_pedido_lote"
            "  JOIN korva_ven__item_pedido itp ON itp.sequencial_item_pedido = ipl.sequencial_item_pedido"
            "  JOIN korva_ven__pedido ped ON ped.sequencial_pedido = itp.sequencial_pedido"
            "  JOIN korva_fin__cliente cli ON cli.codigo_cliente = ped.codigo_cliente"
            " WHERE ped.codigo_empresa = 1 AND ped.sequencial_romaneio IS NOT NULL AND ipl.data_movimentacao IS NOT NULL");
        const QStringList best = db.rows(
            QStringLiteral("SELECT numero_lote, count(*), count(DISTINCT codigo_cliente), round(sum(peso), 3) FROM"
                           " (SELECT DISTINCT la.numero_lote, ipl.id_item_pedido_lote, ped.codigo_cliente, ipl.peso")
            + chain
            + QStringLiteral(") GROUP BY numero_lote HAVING count(DISTINCT codigo_cliente) > 1"
                             " ORDER BY count(*) DESC, numero_lote LIMIT 1"));
        ASSERT_EQ(best.size(), 1);
        const QStringList f = best.first().split(QLatin1Char('|'));
        lot.lot = QString::number(qint64(f[0].toDouble()));
        lot.boxes = f[1].toLongLong();
        lot.customers = f[2].toLongLong();
        lot.net = f[3].toDouble();
        lot.customerNames = db.rows(QStringLiteral("SELECT DISTINCT cli.razao_social") + chain
                                    + QStringLiteral(" AND la.numero_lote = ") + f[0] + QStringLiteral(" ORDER BY 1"));
    }
    static void TearDownTestSuite() { delete dir; }

    static QString database() { return dir->filePath(QStringLiteral("demo.db")); }
    static QString file(const char *name) { return dir->filePath(QString::fromLatin1(name)); }

    static Result run(QStringList args, bool withDb = true, const QString &locale = {})
    {
        if (withDb)
            args << QStringLiteral("--db") << database();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!locale.isEmpty()) {
            env.insert(QStringLiteral("LC_ALL"), locale);
            env.insert(QStringLiteral("LANG"), locale);
        }
        env.insert(QStringLiteral("KORVA_DEMO_DB"), file("default/demo.db"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));   // as under cron or CI
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir->path());
        p.start(QStringLiteral(KORVA_BINARY_DIR "/bin/rastreio-report"), args);
        p.waitForFinished(120000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    static QTemporaryDir *dir;
    static LotFacts lot;
};
QTemporaryDir *RastreioReport::dir = nullptr;
LotFacts RastreioReport::lot;

} // namespace

// Every filter row is an option of its own, listed with its value name and help line.
TEST(RastreioReportOptions, HelpListsEveryFilterRow)
{
    ASSERT_FALSE(trace::traceFilterRows().empty());
    QProcess p;
    p.start(QStringLiteral(KORVA_BINARY_DIR "/bin/rastreio-report"), {QStringLiteral("--help")});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 0);
    const QString help = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(help, rastreio::commandLineUsage());
    for (const trace::TraceFilterRow &row : trace::traceFilterRows()) {
        const QString option = optionOf(row.controlName);
        EXPECT_TRUE(help.contains(option + QLatin1Char(' ') + QString::fromUtf8(row.valueName))) << row.controlName;
        EXPECT_TRUE(help.contains(QString::fromUtf8(row.help))) << row.controlName;
    }
    for (const char *o : {"--empresa", "--user", "--db", "--pdf", "--xlsx", "--csv", "--help"})
        EXPECT_TRUE(help.contains(QString::fromLatin1(o))) << o;
}

TEST(RastreioReportOptions, OptionsFillTheFilterThroughTheRows)
{
    QString error;
    const QString lotes = optionOf("edLotes"), origem = optionOf("edOrigem");
    auto cl = rastreio::parseCommandLine({lotes, "12, 15", origem, "-platform", "--empresa", "2", "--csv", "a.csv"},
                                         error);
    ASSERT_TRUE(cl.has_value()) << error.toStdString();
    EXPECT_EQ(cl->filter.lotes, (QList<qint64>{12, 15}));
    EXPECT_EQ(cl->filter.origem, QStringLiteral("-platform"));   // a value, never one of Qt's options
    EXPECT_EQ(cl->filter.empresa, 2);
    EXPECT_EQ(cl->csv, QStringLiteral("a.csv"));
    EXPECT_TRUE(cl->pdf.isEmpty());

    cl = rastreio::parseCommandLine({lotes, "7"}, error);
    ASSERT_TRUE(cl.has_value()) << error.toStdString();
    EXPECT_EQ(cl->pdf, QStringLiteral("rastreio.pdf"));   // no output asked for: the PDF
    EXPECT_EQ(cl->filter.empresa, 0);                      // the session's company

    struct Case {
        QStringList args;
        QString fragment;
    };
    const Case cases[] = {
        {{lotes, "12a"}, lotes},
        {{lotes}, lotes + QStringLiteral(": falta o valor")},
        {{"--cor", "azul"}, QStringLiteral("opção desconhecida: --cor")},
        {{lotes, "1", "sobrando"}, QStringLiteral("opção desconhecida: sobrando")},
        {{"-lotes", "1"}, QStringLiteral("opção desconhecida: -lotes")},
        {{"--lotes=1", "--pdf=x.pdf", "--csv"}, QStringLiteral("--csv: falta o valor")},
        {{"--empresa", "x"}, QStringLiteral("--empresa")},
        {{"--user", " "}, QStringLiteral("--user")},
        {{"--db", ""}, QStringLiteral("--db: o nome do arquivo está vazio")},
        {{"--pdf", ""}, QStringLiteral("--pdf: o nome do arquivo está vazio")},
        {{"--xlsx", ""}, QStringLiteral("--xlsx: o nome do arquivo está vazio")},
        {{"--csv", ""}, QStringLiteral("--csv: o nome do arquivo está vazio")},
    };
    for (const Case &c : cases) {
        error.clear();
        EXPECT_FALSE(rastreio::parseCommandLine(c.args, error).has_value()) << c.args.join(' ').toStdString();
        EXPECT_TRUE(error.contains(c.fragment)) << c.args.join(' ').toStdString() << ": " << error.toStdString();
    }
}

// A lot traced to every format: the customers, boxes and weight of an independent query.
TEST_F(RastreioReport, ALotTracedToPdfCsvAndXlsx)
{
    const Result r = run({optionOf("edLotes"), lot.lot, "--empresa", "1", "--pdf", file("lote.pdf"), "--csv",
                          file("lote.csv"), "--xlsx", file("lote.xlsx")},
                         true, QStringLiteral("C"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The boxes the lot's quartering records reach, per the link; words in the right number.
    const QString byLot = QStringLiteral("Lote: %1 clientes, %2 caixas, %3 kg")
                              .arg(lot.customers)
                              .arg(lot.boxes)
                              .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(lot.net, 'f', 3));
    EXPECT_TRUE(r.err.contains(byLot)) << byLot.toStdString() << "\n" << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("expedido: "))) << r.err.toStdString();
    // The summary's weights in the user's format, as the PDF prints them.
    const Result br = run({optionOf("edLotes"), lot.lot, "--empresa", "1", "--csv", file("lote-br.csv")}, true,
                          QStringLiteral("pt_BR.UTF-8"));
    ASSERT_EQ(br.code, 0) << br.err.toStdString();
    const QString byLotBr = QStringLiteral("Lote: %1 clientes, %2 caixas, %3 kg")
                                .arg(lot.customers)
                                .arg(lot.boxes)
                                .arg(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(lot.net, 'f', 3));
    EXPECT_TRUE(br.err.contains(byLotBr)) << byLotBr.toStdString() << "\n" << br.err.toStdString();
    for (const char *done : {"PDF gravado: ", "planilha gravada: ", "CSV gravado: "})
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(done))) << done;

    const QString pdf = pdfText(file("lote.pdf"));
    QFile csvFile(file("lote.csv"));
    ASSERT_TRUE(csvFile.open(QIODevice::ReadOnly));
    const QString csv = QString::fromUtf8(csvFile.readAll());
    const QString xlsx = unzipped(file("lote.xlsx"), "xl/sharedStrings.xml")
                         + unzipped(file("lote.xlsx"), "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(lot.customerNames.isEmpty());
    for (const QString &name : lot.customerNames) {
        EXPECT_TRUE(pdf.contains(name)) << name.toStdString();
        EXPECT_TRUE(csv.contains(name)) << name.toStdString();
        EXPECT_TRUE(xlsx.contains(name.toHtmlEscaped())) << name.toStdString();
    }
    EXPECT_TRUE(pdf.contains(lot.lot));
}

// The bad input of a recall: a clear message and its exit code, never a database error, never a
// file reported as written.
TEST_F(RastreioReport, BadInputGetsItsMessageAndExitCode)
{
    const QString lotes = optionOf("edLotes"), origem = optionOf("edOrigem"), producao = optionOf("cbProducao");
    const QString reversed = QStringLiteral("10/07/2026-09/07/2026");
    const QString nenhuma = trace::kNenhumaCaixa.section(QStringLiteral("%1"), 0, 0);
    const QByteArray before = digest(database());
    struct Case {
        QStringList args;
        int code;
        QString message;
    };
    const Case cases[] = {
        {{lotes, "999999"}, 1, nenhuma},                                    // an unknown lot
        {{lotes, "777777"}, 1, nenhuma},                                    // a lot without shipped boxes
        {{}, 2, checkMessage(trace::TraceFilter{})},       // no filter
        {{"--empresa", "1"}, 2, checkMessage(trace::TraceFilter{})},
        {{producao, reversed}, 2, checkMessage(filterOf({{"cbProducao", reversed}}))},
        {{origem, "x' OR '1'='1"}, 1, nenhuma},                             // quotes and SQL: text searched
        {{origem, "'; DELETE FROM korva_ven__pedido; --"}, 1, nenhuma},
        {{lotes, "12a"}, 2, lotes},                                         // letters in a lot number
        {{lotes, "12a", "--empresa", "99"}, 2, lotes},
        {{lotes, lot.lot, "--empresa", "99"}, 2, QStringLiteral("a empresa 99 não está liberada")},
        {{lotes, lot.lot, "--empresa", "3", "--user", "REGIONAL"}, 2, QStringLiteral("a empresa 3 não está liberada")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = run(c.args + QStringList{"--pdf", file("nada.pdf")});
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_FALSE(c.message.isEmpty());
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("ORA-"))) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QStringLiteral("gravado"))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(file("nada.pdf")));
    }
    EXPECT_EQ(digest(database()), before);

    // --db naming no file is refused; without --db the demo database is built on first use.
    Result r = run({lotes, "999999", "--db", file("nao-existe.db")}, false);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--db: arquivo não encontrado"))) << r.err.toStdString();
    r = run({lotes, "999999"}, false);
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(file("default/demo.db")));
}

// Outputs that would destroy something are refused before the trace runs, naming the options.
TEST_F(RastreioReport, OutputsThatWouldReplaceSomethingAreRefused)
{
    const QString db = database();
    const QByteArray dbBefore = digest(db);
    QFile::link(db, file("atalho.db"));
    struct Case {
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {{"--pdf", db}, 2, "--db e --pdf são o mesmo arquivo"},
        {{"--csv", file("atalho.db")}, 2, "--db e --csv são o mesmo arquivo"},
        {{"--xlsx", file("mesmo.out"), "--csv", dir->path() + "/./mesmo.out"}, 2, "--xlsx e --csv são o mesmo arquivo"},
        {{"--pdf", "/dev/null"}, 3, "não é um arquivo comum"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Result r = run(QStringList{optionOf("edLotes"), lot.lot} + c.args);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    }
    EXPECT_EQ(digest(db), dbBefore);
    EXPECT_FALSE(QFile::exists(file("mesmo.out")));
    EXPECT_FALSE(QFile::exists(file("rastreio.pdf")));
    EXPECT_FALSE(QFileInfo(QStringLiteral("/dev/null")).isFile());
    QFile::remove(file("atalho.db"));
}

// --registro: one JSON line per run, appended; its counts are the report's (the lot's boxes and
// customers by the link "Lote", as the independent query counts them). A folder, a device or a
// write-protected file is refused before anything is written.
TEST_F(RastreioReport, TheRecordIsOneJsonLinePerRunWithTheReportsCounts)
{
    const QString log = file("registro.jsonl");
    for (int run_ = 0; run_ < 2; ++run_) {
        const Result r = run({optionOf("edLotes"), lot.lot, "--empresa", "1", "--csv", file("registro.csv"), "--registro",
                              log}, true, QStringLiteral("C"));
        ASSERT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("registro acrescentado: ") + log)) << r.err.toStdString();
    }
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3);   // two lines and the empty rest after the last line feed
    EXPECT_TRUE(lines[2].isEmpty());
    for (int i = 0; i < 2; ++i) {
        QJsonParseError err;
        const QJsonObject o = QJsonDocument::fromJson(lines[i], &err).object();
        ASSERT_EQ(err.error, QJsonParseError::NoError) << lines[i].toStdString();
        EXPECT_EQ(o.value("usuario").toString(), QStringLiteral("DEMO"));
        EXPECT_EQ(o.value("empresa").toInteger(), 1);
        EXPECT_EQ(o.value("filtros").toArray().first().toString(), QStringLiteral("Lote de abate: ") + lot.lot);
        const QJsonObject byLot = o.value("por_ligacao").toObject().value("Lote").toObject();
        EXPECT_EQ(byLot.value("caixas").toInteger(), lot.boxes);
        EXPECT_EQ(byLot.value("clientes").toInteger(), lot.customers);
        EXPECT_NEAR(byLot.value("kg").toDouble(), lot.net, 1e-3);
        EXPECT_TRUE(QDateTime::fromString(o.value("inicio").toString(), Qt::ISODate).isValid()) << lines[i].toStdString();
        EXPECT_GT(o.value("segundos").toDouble(), 0.0);
        const double share = o.value("balanco_contabilizado").toDouble(-1);
        EXPECT_GE(share, 0.0);
        EXPECT_LE(share, 1.0);
    }

    QFile locked(file("protegido.jsonl"));
    ASSERT_TRUE(locked.open(QIODevice::WriteOnly));
    locked.close();
    locked.setPermissions(QFileDevice::ReadOwner);
    const struct {
        QString path;
        const char *message;
    } refused[] = {{dir->path(), "é uma pasta"}, {QStringLiteral("/dev/null"), "não é um arquivo comum"},
                   {file("protegido.jsonl"), "protegido contra gravação"}};
    for (const auto &c : refused) {
        const Result r = run({optionOf("edLotes"), lot.lot, "--csv", file("nunca.csv"), "--registro", c.path});
        EXPECT_EQ(r.code, 3) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("--registro"))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(file("nunca.csv")));
    }
    EXPECT_EQ(QFileInfo(file("protegido.jsonl")).size(), 0);
}

// The workbook carries the balance and the record beside the rows, with the figures the command line
// and the PDF print: every balance line the command line prints (per part and product, boxes and
// kilograms per place, the share) is a row of "Balanço"; "Registro" has the user, the filter, the
// counts per link kind of the JSON line, the boxes outside a restricted user's access as the PDF's
// first page states them, and seconds up to the workbook (no more than the JSON line's, taken at
// the end). The first page says what its own seconds measure.
TEST_F(RastreioReport, TheWorkbookCarriesTheBalanceAndTheRecordAsPrinted)
{
    const QString log = file("planilha.jsonl");
    QFile::remove(log);
    const Result r = run({optionOf("edLotes"), lot.lot, "--empresa", "1", "--user", "REGIONAL", "--pdf", file("plan.pdf"),
                          "--xlsx", file("plan.xlsx"), "--registro", log},
                         true, QStringLiteral("C"));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    // "  <produto>: produzido 3 caixas, 45.269 kg; expedido ...; contabilizado 100.0%", grouped under
    // the part's title; the all-in line on its own.
    static const QRegularExpression line(QStringLiteral(
        "^(?:Balanço de massa, em tudo: |  )(.+): produzido ([\\d,]+) caixas?, ([\\d,.]+) kg; expedido ([\\d,]+) caixas?, ([\\d,.]+) kg; "
        "vendido não expedido ([\\d,]+) caixas?, ([\\d,.]+) kg; não vendido \\(na planta\\) ([\\d,]+) caixas?, ([\\d,.]+) kg; "
        "sem destino ([\\d,]+) caixas?, ([\\d,.]+) kg; contabilizado ([\\d.]+)%$"));
    QStringList printed;
    QString part;
    for (const QString &l : r.err.split(QLatin1Char('\n'))) {
        if (l.startsWith(QStringLiteral("Balanço de massa, ligação certa")))
            part = QStringLiteral("Certa (Lote)");
        else if (l.startsWith(QStringLiteral("Balanço de massa, ligação possível")))
            part = QStringLiteral("Possível (Data de abate, Ordem de produção)");
        else if (l.startsWith(QStringLiteral("Balanço de massa, em tudo")))
            part = QStringLiteral("Em tudo");
        const QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch())
            continue;
        QStringList f{part, m.captured(1)};
        for (int i = 2; i <= 12; ++i)
            f << m.captured(i).remove(QLatin1Char(','));
        printed << f.join(QLatin1Char('|'));
    }
    ASSERT_GT(printed.size(), 2) << r.err.toStdString();
    const QList<QStringList> balance = sheetRows(file("plan.xlsx"), QStringLiteral("Balanço"));
    ASSERT_FALSE(balance.isEmpty());
    EXPECT_EQ(balance[0].value(0), QStringLiteral("Ligação"));
    EXPECT_EQ(balance[0].value(12), QStringLiteral("Contabilizado (%)"));
    QStringList sheet;
    for (const QStringList &row : balance.mid(1)) {
        if (row.size() < 13 || row[2].isEmpty())
            break;   // the balance's lines end where the unplaced boxes' list begins
        QStringList f{row[0], row[1]};
        for (int i = 2; i < 12; ++i)
            f << (i % 2 == 0 ? QString::number(row[i].toDouble(), 'f', 0) : QString::number(row[i].toDouble(), 'f', 3));
        f << QString::number(row[12].toDouble(), 'f', 1);
        sheet << f.join(QLatin1Char('|'));
    }
    EXPECT_EQ(sheet.join(QLatin1Char('\n')).toStdString(), printed.join(QLatin1Char('\n')).toStdString());

    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(f.readAll().trimmed()).object();
    const QList<QStringList> record = sheetRows(file("plan.xlsx"), QStringLiteral("Registro"));
    QMap<QString, QStringList> byLabel;
    for (const QStringList &row : record)
        if (!row.isEmpty())
            byLabel.insert(row[0], row.mid(1));
    EXPECT_EQ(byLabel.value(QStringLiteral("Usuário")).value(0), QStringLiteral("REGIONAL"));
    EXPECT_EQ(byLabel.value(QStringLiteral("Filtro")).value(0), QStringLiteral("Lote de abate: ") + lot.lot);
    EXPECT_EQ(byLabel.value(QStringLiteral("Empresa")).value(0), QStringLiteral("1"));
    const QJsonObject links = json.value("por_ligacao").toObject();
    for (const char *link : {"Lote", "Data de abate", "Ordem de produção"}) {
        const QJsonObject want = links.value(QString::fromUtf8(link)).toObject();
        const QStringList got = byLabel.value(QStringLiteral("Expedido, ligação ") + QString::fromUtf8(link));
        ASSERT_EQ(got.size(), 3) << link;
        EXPECT_EQ(got[0].toLongLong(), want.value("clientes").toInteger()) << link;
        EXPECT_EQ(got[1].toLongLong(), want.value("caixas").toInteger()) << link;
        EXPECT_NEAR(got[2].toDouble(), want.value("kg").toDouble(), 5e-4) << link;
    }
    const double seconds = byLabel.value(QStringLiteral("Segundos, do início à gravação desta planilha")).value(0).toDouble();
    EXPECT_GT(seconds, 0.0);
    EXPECT_LE(seconds, json.value("segundos").toDouble() + 5e-4);
    EXPECT_NEAR(byLabel.value(QStringLiteral("Balanço contabilizado (%)")).value(0).toDouble(),
                json.value("balanco_contabilizado").toDouble() * 100.0, 1e-9);

    // A restricted user: what lies outside the access, counted on the sheet as on the first page.
    const QJsonObject hidden = json.value("fora_do_acesso").toObject();
    ASSERT_GT(hidden.value("caixas").toInteger(), 0) << "REGIONAL should miss some of the lot's boxes";
    const QStringList outside = byLabel.value(QStringLiteral("Fora do seu acesso (sem nomes)"));
    ASSERT_EQ(outside.size(), 3);
    EXPECT_EQ(outside[0].toLongLong(), hidden.value("clientes").toInteger());
    EXPECT_EQ(outside[1].toLongLong(), hidden.value("caixas").toInteger());
    const QString pdf = pdfText(file("plan.pdf")).section(QLatin1Char('\f'), 0, 0).simplified();
    QString statement;
    for (const QStringList &row : record)
        if (row.value(0).startsWith(QLatin1String("Fora do seu acesso: ")))
            statement = row[0];
    ASSERT_FALSE(statement.isEmpty());
    EXPECT_TRUE(pdf.contains(statement.section(QLatin1Char(';'), 0, 0))) << statement.toStdString() << "\n" << pdf.toStdString();
    EXPECT_TRUE(r.err.contains(statement)) << statement.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral(" s até esta página; caixas: "))) << pdf.toStdString();
}
