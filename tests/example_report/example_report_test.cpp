// The example report of docs/adding-a-report.md, step by step: composition and checks as plain
// tests, the job on a demo database written to PDF and CSV (PDF read back with pdftotext), the
// command line run as a program, the window offscreen through the interaction seam, its screenshot
// program run as korva-host --screenshots runs it, and its plug-in through korva-host's loader.
#include "../support/modal.h"
#include "example_report/command_line.h"
#include "example_report/company_list.h"
#include "example_report/form/tf_rempresas.h"
#include "host_session.h"
#include "plugin_loader.h"
#include "report_table.h"
#include "example_report/report_plugin_row.h"

#include "db/database.h"
#include "db/query.h"
#include "forms/numedit.h"
#include "hostdb/core/hostdb.h"
#include "report/model.h"
#include "ui/interaction.h"
#include "windows/preview.h"
#include "../support/test_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace example;

namespace {

// One folder for all tests of this program, so the file names must differ between tests: job.pdf,
// cli.pdf and first.pdf all land here.
QTemporaryDir &folder()
{
    static QTemporaryDir *dir = new QTemporaryDir;
    return *dir;
}

QString demoDatabase()
{
    static QString path;
    // Created on the first call and then shared by the tests and the programs they start, so a
    // test may read it but must not change its companies. The fixed seed keeps the choice of demo
    // data the same from run to run.
    if (path.isEmpty()) {
        path = folder().filePath(QStringLiteral("demo.db"));
        hostdb::install();
        hostdb::DemoOptions o;
        o.boxes = 300;
        o.seed = 11;
        hostdb::createDatabase(path, o);
    }
    return path;
}

QString pdfText(const QString &path)
{
    QProcess t;
    // The last argument sends the text to standard output, and -layout keeps the columns as they
    // stand on the page. If the program does not start, the text is empty.
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    t.waitForFinished(60000);
    return QString::fromUtf8(t.readAllStandardOutput());
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Company {
    qint64 code;
    QString name;
    QString uf;
};

class ExampleReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        // Opened under the alias that CompanyListJob and granted() use, so both find this
        // connection by name. It has to be open before a job runs.
        database = std::make_unique<db::Database>(data::hostAlias());
        database->setDriverName(QStringLiteral("SQLITE"));
        database->setParams({QStringLiteral("SERVER NAME=") + demoDatabase(), QStringLiteral("USER NAME=DEMO")});
        database->open();
    }

    // The companies granted to the user, read apart from the report's own texts.
    static std::vector<Company> granted()
    {
        db::Query q(data::hostAlias());
        // Ordered by code, so all[0] has the lowest code and a filter starting at all[1].code
        // leaves out just that one company.
        q.setSql({QStringLiteral("select codigo_empresa, razao_social, uf from korva_fis.empresa"),
                  QStringLiteral(" where korva.permissao_empresa(codigo_empresa) = 1 order by codigo_empresa")});
        q.open();
        std::vector<Company> out;
        for (; !q.eof(); q.next())
            out.push_back({q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(),
                           q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString(),
                           q.fieldByName(QStringLiteral("UF")).asString()});
        return out;
    }

    static QString exportTo(CompanyListJob &job, output::ExportFormat format, const QString &name)
    {
        output::ExportTarget target;
        target.path = folder().filePath(name);
        // EXPECT and not ASSERT, which needs a function returning void. The path comes back even
        // when the export failed.
        EXPECT_TRUE(job.exportTo(format, target).written);
        return target.path;
    }

    // Declared before scope, which refers to it: members are destroyed in reverse, so the scope
    // ends while script still exists. The form's message boxes are collected here instead of
    // waiting for a click.
    ui::ScriptedInteraction script;
    ui::InteractionScope scope{script};
    std::unique_ptr<db::Database> database;
};

} // namespace

TEST(ExampleComposition, EachTickedRowAddsItsTextAndItsParameter)
{
    // The filter braces read code ticked, lowest code, state ticked, state, title. Pieces and
    // parameters follow the order in which composeCompanies() appends them, code before state and
    // the ordering text last.
    struct Case {
        const char *what;
        CompanyFilter filter;
        QStringList pieces;     // resources, in order
        QStringList params;     // names, in order
    } cases[] = {
        {"nothing ticked", {}, {"empresas", "ordem"}, {}},
        {"code", {true, 3, false, {}, {}}, {"empresas", "filtro_codigo", "ordem"}, {"CODIGO_INICIAL"}},
        {"state", {false, 0, true, QStringLiteral(" mt "), {}}, {"empresas", "filtro_uf", "ordem"}, {"UF"}},
        {"both", {true, 2, true, QStringLiteral("SP"), {}}, {"empresas", "filtro_codigo", "filtro_uf", "ordem"},
         {"CODIGO_INICIAL", "UF"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const reports::ComposedQuery q = composeCompanies(c.filter);
        QStringList expected;
        for (const QString &p : c.pieces)
            expected << sqlLines(p);
        EXPECT_EQ(q.sql, expected);
        QStringList names;
        for (const reports::Binding &b : q.params)
            names << b.name;
        EXPECT_EQ(names, c.params);
    }
    // Values are bound, typed; the state is trimmed and upper-cased, never pasted into the text.
    const reports::ComposedQuery q = composeCompanies({true, 7, true, QStringLiteral(" mt' or 1=1"), {}});
    // Looked up in lower case here and in upper case below: parameter names are matched without
    // regard to case.
    ASSERT_NE(q.find(QStringLiteral("codigo_inicial")), nullptr);
    EXPECT_EQ(q.find(QStringLiteral("CODIGO_INICIAL"))->type, db::FieldType::Float);
    EXPECT_EQ(q.find(QStringLiteral("CODIGO_INICIAL"))->value.toDouble(), 7.0);
    // The quote and the condition arrive as plain data, and the query's text does not contain
    // them. checkFilter() would refuse this value for its length, but composeCompanies() does not
    // check, so a caller has to do that first.
    EXPECT_EQ(q.find(QStringLiteral("UF"))->value.toText(), QStringLiteral("MT' OR 1=1"));
    EXPECT_FALSE(q.text().contains(QStringLiteral("1=1")));
}

TEST(ExampleChecks, FormAndCommandLineRefuseTheSameValuesWithTheSameMessage)
{
    // Two cases stand on either side of kMaxCode: 999999999999 is accepted and 1000000000000
    // refused. Each case gives the same value twice, as arguments and as the filter they should
    // produce.
    struct Case {
        QStringList args;
        CompanyFilter filter;
        const char *message;   // empty: accepted
        const char *control;
    } cases[] = {
        {{"--codigo", "1000000"}, {true, 1000000, false, {}, {}}, "", ""},
        {{"--codigo", "999999999999"}, {true, 999999999999, false, {}, {}}, "", ""},
        {{"--codigo", "1000000000000"}, {true, 1000000000000, false, {}, {}}, "Código inválido!!!", "nEditCodigo"},
        {{"--uf", "M"}, {false, 0, true, QStringLiteral("M"), {}}, "Informe a UF!!!", "sEditUf"},
        {{"--uf", "MT"}, {false, 0, true, QStringLiteral("MT"), {}}, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const std::optional<CheckFailure> f = checkFilter(c.filter);
        QString error;
        const std::optional<CommandLine> cl = parseCommandLine(c.args, error);
        if (*c.message) {
            ASSERT_TRUE(f.has_value());
            EXPECT_EQ(f->message, QString::fromUtf8(c.message));
            EXPECT_EQ(f->controlName, QString::fromUtf8(c.control));
            EXPECT_FALSE(cl.has_value());
            EXPECT_EQ(error, f->message);
        } else {
            EXPECT_FALSE(f.has_value());
            ASSERT_TRUE(cl.has_value()) << error.toStdString();
            EXPECT_EQ(cl->filter.minCode, c.filter.minCode);
            EXPECT_EQ(cl->filter.uf, c.filter.uf);
        }
    }
    // The form refuses a negative code; the command line does not read it (nor more than fifteen
    // digits) as a code.
    const std::optional<CheckFailure> negative = checkFilter({true, -1, false, {}, {}});
    ASSERT_TRUE(negative.has_value());
    EXPECT_EQ(negative->message, QStringLiteral("Código inválido!!!"));
    // These fail in parseCode(), before checkFilter() is reached, hence the message with the
    // option's name. The last one has sixteen digits; the thirteen-digit value above was still
    // read as a code and then refused by the filter.
    for (const char *bad : {"dois", "-1", "1000000000000000"}) {
        QString error;
        EXPECT_FALSE(parseCommandLine({QStringLiteral("--codigo"), QString::fromLatin1(bad)}, error)) << bad;
        EXPECT_EQ(error, QStringLiteral("--codigo: número inválido: %1").arg(QString::fromLatin1(bad)));
    }
    EXPECT_TRUE(usage().contains(QStringLiteral("--uf")));
}

TEST_F(ExampleReportTest, PdfListsTheCompaniesOfTheFilterAndEveryReaderSeesEveryRow)
{
    const std::vector<Company> all = granted();
    ASSERT_GE(all.size(), 2u);
    CompanyListJob job;
    job.filter().codeTicked = true;
    job.filter().minCode = all[1].code;
    job.filter().title = QStringLiteral("Empresas do exemplo");
    ASSERT_EQ(job.execute().outcome, CompanyListJob::Outcome::Ready);

    const QString first = pdfText(exportTo(job, output::ExportFormat::Pdf, QStringLiteral("first.pdf")));
    EXPECT_TRUE(first.contains(QStringLiteral("Empresas do exemplo")));
    EXPECT_TRUE(first.contains(QStringLiteral("Usuário: DEMO")));
    // The company below the starting code must be missing, which shows that the filter reached the
    // query.
    EXPECT_FALSE(first.contains(all[0].name));
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_TRUE(first.contains(all[i].name)) << all[i].name.toStdString();

    // A spreadsheet reads the query itself, then the report again: both see every row.
    const QByteArray csv = read(exportTo(job, output::ExportFormat::Csv, QStringLiteral("rows.csv")));
    // With five companies granted the file has five line ends: one header and four companies.
    EXPECT_EQ(csv.count('\n'), qsizetype(all.size()));   // the header and one line per company from the second
    // The query reads forward only, so a second export works because the job opens the rows again.
    // Equal texts and equal bytes show that no export uses up the rows of the next.
    EXPECT_EQ(pdfText(exportTo(job, output::ExportFormat::Pdf, QStringLiteral("again.pdf"))), first);
    EXPECT_EQ(read(exportTo(job, output::ExportFormat::Csv, QStringLiteral("rows2.csv"))), csv);

    // Progress counts the rows the report reads.
    qint64 counted = 0;
    // Set after the exports above, so it sees the last run alone. The callback gets a running
    // total, so keeping the latest value is enough.
    job.setProgress([&](const QString &what, qint64 rows) {
        EXPECT_EQ(what, QStringLiteral("relatório"));
        counted = rows;
    });
    ASSERT_EQ(job.execute().outcome, CompanyListJob::Outcome::Ready);
    exportTo(job, output::ExportFormat::Pdf, QStringLiteral("counted.pdf"));
    EXPECT_EQ(counted, qint64(all.size() - 1));
}

TEST_F(ExampleReportTest, RunWithoutRowsHasNothingToPrint)
{
    CompanyListJob job;
    job.filter().ufTicked = true;
    // Two letters, so the check lets it through and the query runs. No company has this state,
    // which makes the result Empty and not Refused.
    job.filter().uf = QStringLiteral("ZZ");
    EXPECT_EQ(job.execute().outcome, CompanyListJob::Outcome::Empty);
    EXPECT_FALSE(job.hasRows());
    try {
        job.report();
        FAIL() << "report() without rows";
    } catch (const report::ReportError &e) {
        EXPECT_EQ(e.message(), kNadaParaImprimir);
    }
    // One letter is stopped by the check. The same job can go from Empty to Refused because
    // execute() clears the result first.
    job.filter().uf = QStringLiteral("Z");
    EXPECT_EQ(job.execute().outcome, CompanyListJob::Outcome::Refused);
    EXPECT_EQ(job.result().check->controlName, QStringLiteral("sEditUf"));
}

TEST_F(ExampleReportTest, CommandLineWritesTheSamePdfAsTheJob)
{
    const std::vector<Company> all = granted();
    ASSERT_GE(all.size(), 2u);
    CompanyListJob job;
    // No title is set here or on the command line below, and the user is DEMO in both, so the two
    // PDFs can be compared as text.
    job.filter().codeTicked = true;
    job.filter().minCode = all[1].code;
    ASSERT_EQ(job.execute().outcome, CompanyListJob::Outcome::Ready);
    const QString fromJob = pdfText(exportTo(job, output::ExportFormat::Pdf, QStringLiteral("job.pdf")));

    const QString program = QStringLiteral(KORVA_BINARY_DIR "/bin/example-report");
    const QString pdf = folder().filePath(QStringLiteral("cli.pdf"));
    QProcess p;
    p.start(program, {QStringLiteral("--db"), demoDatabase(), QStringLiteral("--codigo"), QString::number(all[1].code),
                      QStringLiteral("--pdf"), pdf});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(pdfText(pdf), fromJob);

    // Exit code 1 is a run without rows, 2 an argument that was refused. Both have to say why on
    // the error output.
    struct Case {
        QStringList args;
        int exit;
    } cases[] = {
        {{"--uf", "ZZ"}, 1},                 // nothing to print
        {{"--codigo", "1000000000000"}, 2},  // refused by the filter's check
        {{"--sem-opcao"}, 2},                // unknown option
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QProcess q;
        q.start(program, QStringList{QStringLiteral("--db"), demoDatabase(), QStringLiteral("--pdf"),
                                     folder().filePath(QStringLiteral("x.pdf"))} + c.args);
        ASSERT_TRUE(q.waitForFinished(120000));
        EXPECT_EQ(q.exitCode(), c.exit);
        EXPECT_FALSE(q.readAllStandardError().isEmpty());
    }
}

TEST_F(ExampleReportTest, WindowRefusesWhatTheJobRefusesAndPreviewsWhatItRuns)
{
    auto form = std::make_unique<TF_REmpresas>();
    form->show();
    form->cbUf->click();
    form->sEditUf->setText(QStringLiteral("M"));
    form->B_Visualiza->click();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, QStringLiteral("Informe a UF!!!"));

    // Cleared between steps so that each count of 1 belongs to a single click.
    script.messages.clear();
    form->sEditUf->setText(QStringLiteral("ZZ"));
    form->B_Visualiza->click();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, kNadaParaImprimir);

    script.messages.clear();
    // The second click clears the box again: the ZZ left in sEditUf no longer counts, and the run
    // has rows.
    form->cbUf->click();
    form->EdtTitulo->setText(QStringLiteral("Na tela"));
    QString shown;
    // The preview is modal, so the click does not return until it is closed. The title has to be
    // read and the window closed from the second callback, inside that event loop.
    EXPECT_TRUE(whileModal([&] { form->B_Visualiza->click(); },
               [&](QWidget *w) {
                   auto *preview = qobject_cast<output::TF_Preview *>(w);
                   ASSERT_NE(preview, nullptr);
                   shown = form->job().report().documentTitle;
                   preview->close();
               })) << "no modal window opened";
    EXPECT_TRUE(script.messages.empty());
    EXPECT_EQ(shown, QStringLiteral("Na tela"));
}

TEST_F(ExampleReportTest, ScreenshotProgramDrawsTheForm)
{
    const QString dir = folder().filePath(QStringLiteral("shots"));
    QProcess p;
    p.start(QStringLiteral(KORVA_BINARY_DIR "/bin/empresas-screenshots"),
            {QStringLiteral("--db"), demoDatabase(), QStringLiteral("--user"), QStringLiteral("DEMO"),
             QStringLiteral("--screenshots"), dir});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString path = QDir(dir).filePath(QStringLiteral("empresas.png"));
    // The program prints the path of the picture it wrote and nothing else, so the whole output
    // can be compared.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), path);
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 200);
    // Drawn, not blank: the tool bar, the boxes and their texts give many colours.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 10);
}

// Step 8: the plug-in through korva-host's own loader, over a table of its one row: found by its
// file name, DBSync on the host's connection, the form opened, LibExit, unloaded. A row whose
// opening export the library lacks is refused with a message naming the export.
TEST(ExamplePlugin, HostLoadsItByItsRowOpensTheFormAndUnloads)
{
    testApp();
    host::HostOptions options;
    options.db = demoDatabase();
    options.user = QStringLiteral("DEMO");
    host::HostSession session(options);
    session.open();
    const QString library = QStringLiteral(KORVA_BINARY_DIR "/bin/libkorva_example.so");
    host::LoadedPlugins plugins;
    QString error;

    // A row for an export that the example library does not have. Alone in the table it makes the
    // load fail; next to the right row it is not used for this library.
    constexpr plugin::ReportPlugin other{"outro", "liboutro.so", "Ex_F_Outro", "Outro", "&Outro", "Outro (não modal)", ""};
    const std::vector<host::HostReport> wrong = {{other, nullptr, false}};
    EXPECT_FALSE(host::loadReportPlugins(wrong, {library}, {}, plugins, error));
    EXPECT_TRUE(error.contains(QStringLiteral("Ex_F_Outro"))) << error.toStdString();
    EXPECT_TRUE(plugins.empty());

    const std::vector<host::HostReport> table = {{other, nullptr, false}, {example::kReportPlugin, nullptr, true}};
    ASSERT_TRUE(host::loadReportPlugins(table, {library}, {}, plugins, error)) << error.toStdString();
    ASSERT_EQ(plugins.size(), 1u);
    // Compared by address: the loaded plug-in refers to the table's own row and not to a copy, so
    // the table has to stay in place while the plug-in is used.
    EXPECT_EQ(plugins[0]->row(), &table[1].plugin);
    // The connection has to be handed over before the form opens, since the form works on it.
    plugins[0]->dbSync(session.handle());
    plugins[0]->openReport(false);
    QWidget *form = nullptr;
    // The form is looked up by its object name among the top-level windows. Being visible shows
    // that it was opened and not only built.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TF_REmpresas") && w->isVisible())
            form = w;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8(example::kReportPlugin.caption));
    // LibExit comes before unload(): the form's code lives in the library, and a form still alive
    // would outlast its own code.
    plugins[0]->libExit();
    EXPECT_TRUE(plugins[0]->unload()) << plugins[0]->error().toStdString();
    session.removeHandOverRows();
}
