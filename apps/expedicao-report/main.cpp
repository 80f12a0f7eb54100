// expedicao-report: the shipping report without a window, on the same code as the form.
// Filters are options; the report goes to PDF, XLSX, CSV or the printer.
#include "common/program.h"
#include "data/alias.h"
#include "data/helpers.h"
#include "db/atomic_file.h"
#include "db/database.h"
#include "db/error.h"
#include "hostdb/core/hostdb.h"
#include "output/exporter.h"
#include "report/model.h"
#include "reports/shipping/command_line.h"
#include "reports/shipping/job.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <unistd.h>

using namespace shipping;

namespace {

// Status and error messages, successes included, go to stderr as UTF-8 whatever the locale. In
// this program only the help text is written to stdout.
void err(const QString &s)
{
    const QByteArray u = (s + QLatin1Char('\n')).toUtf8();
    std::fwrite(u.constData(), 1, size_t(u.size()), stderr);
}

// Progress on a terminal, shown only once the run has taken more than a second.
class Progress {
public:
    // The terminal test is made once and the clock starts here, so the one-second wait is measured
    // from the moment run() builds the object, not from the first step.
    Progress() : tty_(isatty(fileno(stderr)) != 0) { clock_.start(); }
    // Safe to call for every row, because calls that come too early return without writing. A
    // first call at 900 ms prints nothing, one at 1500 ms prints, one at 1600 ms is dropped (100
    // ms since the last print) and one at 1700 ms prints again.
    void step(const QString &what, qint64 rows)
    {
        if (!tty_ || clock_.elapsed() < 1000 || (shown_ && last_.elapsed() < 200))
            return;
        last_.start();
        shown_ = true;
        // The carriage return rewrites the same terminal line, and the trailing blanks wipe what
        // is left of a text up to three characters longer.
        const QByteArray u = QStringLiteral("\r%1: %2 linhas   ").arg(what).arg(rows).toUtf8();
        std::fwrite(u.constData(), 1, size_t(u.size()), stderr);
    }
    // Ends the rewritten line so that the next message starts on its own. Clearing shown_ also
    // lets the next output print its first step without the 200 ms wait.
    void done()
    {
        if (shown_)
            std::fputc('\n', stderr);
        shown_ = false;
    }
private:
    bool tty_;
    bool shown_ = false;
    QElapsedTimer clock_, last_;
};

// A variable that is set but empty counts as not set.
QString defaultDemoDb()
{
    const QString env = qEnvironmentVariable("KORVA_DEMO_DB");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/korva/demo.db");
}

// The outputs are checked before anything runs: none is the database or another output (under any
// name), none is a device or a write-protected file, every folder exists.
int checkOutputs(const CommandLine &cl, const QString &database)
{
    // Each path travels with its option name so that a message can say which option is at fault.
    // Outputs not asked for stay in the list with an empty path.
    const QList<db::NamedPath> outputs = {{QStringLiteral("--pdf"), cl.pdf},
                                          {QStringLiteral("--xlsx"), cl.xlsx},
                                          {QStringLiteral("--xlsx-texto"), cl.xlsxTexto},
                                          {QStringLiteral("--csv"), cl.csv}};
    // A clash between paths is a mistake in the options and gives 2; a target that cannot be
    // written gives 3, the code main() uses for failures while running.
    const QString clash = db::conflictingPaths(outputs, {{QStringLiteral("--db"), database}});
    if (!clash.isEmpty()) {
        err(QStringLiteral("expedicao-report: ") + clash);
        return 2;
    }
    for (const db::NamedPath &o : outputs) {
        if (o.path.isEmpty())
            continue;
        const QString why = db::AtomicFile::checkTarget(o.path);
        if (!why.isEmpty()) {
            err(QStringLiteral("expedicao-report: %1: não foi possível gravar %2: %3").arg(o.option, o.path, why));
            return 3;
        }
    }
    return 0;
}

// Returns the exit code: 0 done, 1 no rows to report, 2 bad options or a refused request, 3 an
// output that cannot be written. Exceptions are left to main(), which also turns them into 3.
int run(const CommandLine &cl)
{
    hostdb::install();
    QString file = cl.db;
    // The default database path is resolved for this check even before the file exists, so an
    // output naming it is refused before the demo database is built.
    if (const int rc = checkOutputs(cl, file.isEmpty() ? defaultDemoDb() : file))
        return rc;
    // Only the default database is created when missing. A file named with --db must exist, so a
    // mistyped path ends with 2 instead of a new database.
    if (file.isEmpty()) {
        file = defaultDemoDb();
        if (!QFileInfo::exists(file)) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            err(QStringLiteral("criando o banco de demonstração em %1 ...").arg(file));
            hostdb::DemoOptions o;
            o.rolePassword = qEnvironmentVariable("KORVA_ROLE_PASSWORD");
            hostdb::createDatabase(file, o);
        }
    } else if (!QFileInfo::exists(file)) {
        err(QStringLiteral("--db: arquivo não encontrado: %1").arg(file));
        return 2;
    }

    db::Database database(data::hostAlias());
    database.setDriverName(QStringLiteral("SQLITE"));
    database.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=") + cl.user});
    database.open();

    // Company: the one asked for, else the session's current company; it must be granted.
    ShippingJob job;
    job.state() = cl.state;
    // The test is whether the option was given, not its value; the session's company is read only
    // when it was not.
    const qint64 code = cl.empresa ? *cl.empresa : data::EmpresaAtual().toInt();
    if (!job.selectCompany(code)) {
        err(QStringLiteral("--empresa: a empresa %1 não existe ou não é permitida ao usuário %2").arg(code).arg(cl.user));
        return 2;
    }
    job.describeTicked();

    Progress progress;
    job.setProgress([&](const QString &what, qint64 rows) { progress.step(what, rows); });
    const ShippingJob::Result &r = job.execute();
    if (r.outcome == ShippingJob::Outcome::Refused) {
        err(r.check->message);
        return 2;
    }
    // Returning here, before any export starts, means that an empty report replaces no output
    // file.
    if (r.outcome == ShippingJob::Outcome::Empty) {
        err(kNadaParaImprimir);
        return 1;
    }

    // Each output reads the main query from its start, every one showing the same rows alike.
    struct Output {
        output::ExportFormat format;
        // Empty means not asked for, and the loop skips it. The printer has no file, so "-" only
        // marks it as wanted and never reaches the export target.
        QString path;
        const char *progressName;
        const char *doneMessage;
    };
    // Outputs are made in this order, whatever the order of the options. If one throws, those
    // before it are already finished and those after it are not started.
    const Output outputs[] = {
        {output::ExportFormat::Pdf, cl.pdf, "relatório", "PDF gravado: %1"},
        {output::ExportFormat::Printer, cl.print ? QStringLiteral("-") : QString(), "relatório",
         "relatório enviado à impressora"},
        {output::ExportFormat::XlsxTyped, cl.xlsx, "planilha", "planilha gravada: %1"},
        {output::ExportFormat::XlsxFromText, cl.xlsxTexto, "planilha", "planilha gravada: %1"},
        {output::ExportFormat::Csv, cl.csv, "CSV", "CSV gravado: %1"},
    };
    for (const Output &o : outputs) {
        if (o.path.isEmpty())
            continue;
        output::ExportTarget target;
        if (o.format != output::ExportFormat::Printer)
            target.path = o.path;
        const QString what = QString::fromUtf8(o.progressName);
        target.progress = [&](qint64 n) { progress.step(what, n); };
        job.exportTo(o.format, target);
        progress.done();
        const QString done = QString::fromUtf8(o.doneMessage);
        // The printer's message has no %1, and QString::arg() logs a warning when there is no
        // place to fill, so the path goes only into the texts that take one.
        err(done.contains(QLatin1String("%1")) ? done.arg(o.path) : done);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Our options are read before Qt starts, and Qt gets none of them.
    QString error;
    const std::optional<CommandLine> cl = parseCommandLine(korva::programArguments(argc, argv), error);
    if (!cl) {
        err(QStringLiteral("expedicao-report: ") + error);
        err(QStringLiteral("uso: expedicao-report [filtros] [opções] [--pdf ARQ] [--xlsx ARQ] [--xlsx-texto ARQ] "
                           "[--csv ARQ] [--print] (veja --help)"));
        return 2;
    }
    if (cl->help) {
        const QByteArray u = commandLineUsage().toUtf8();
        std::fwrite(u.constData(), 1, size_t(u.size()), stdout);
        return 0;
    }
    // Without a display Qt could not start its usual platform plug-in, so the offscreen one is
    // chosen. A platform set by the user is kept, and the choice must be made before QApplication
    // is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    korva::ensureRuntimeDir();
    db::installTempFileCleanup();
    // QApplication keeps a reference to this count, so it must be a variable that outlives app.
    // The value 1 leaves Qt only the program name.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    try {
        return run(*cl);
    } catch (const korva::Error &e) {
        err(QStringLiteral("expedicao-report: ") + e.message());
    } catch (const std::exception &e) {
        err(QStringLiteral("expedicao-report: ") + QString::fromUtf8(e.what()));
    }
    return 3;
}
