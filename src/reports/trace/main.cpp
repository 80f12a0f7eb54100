// rastreio-report: the recall trace without a window, on the same code as the form. Filters are
// options; the customers that received the boxes go to PDF, XLSX or CSV, a notice per customer to
// a folder, the exercise's record to a JSON line.
#include "reports/trace/command_line.h"

#include "common/program.h"
#include "data/alias.h"
#include "db/atomic_file.h"
#include "db/database.h"
#include "db/format.h"
#include "output/exporter.h"
#include "reports/common/report_program.h"
#include "reports/trace/job.h"
#include "reports/trace/notices.h"
#include "reports/trace/record.h"

#include <cstdio>

using reports::printError;
using reports::writeOutputs;

namespace {

const QString kProgram = QStringLiteral("rastreio-report");

QList<reports::ProgramOutput> outputsOf(const rastreio::CommandLine &cl)
{
    return {
        {"--pdf", output::ExportFormat::Pdf, cl.pdf, "relatório", "PDF gravado: %1"},
        {"--xlsx", output::ExportFormat::XlsxTyped, cl.xlsx, "planilha", "planilha gravada: %1"},
        {"--csv", output::ExportFormat::Csv, cl.csv, "CSV", "CSV gravado: %1"},
    };
}

// The record file is appended to, not replaced: checked like an output (never the database or
// another output, never a device, a folder or a write-protected file), an existing file kept.
int checkRecordFile(const rastreio::CommandLine &cl)
{
    if (cl.registro.isEmpty())
        return 0;
    QList<db::NamedPath> others;
    for (const reports::ProgramOutput &o : outputsOf(cl))
        if (!o.path.isEmpty())
            others.append({QString::fromLatin1(o.option), o.path});
    others << db::databaseFiles(QStringLiteral("--db"), cl.db.isEmpty() ? reports::defaultDemoDatabase() : cl.db);
    const QString clash = db::conflictingPaths({{QStringLiteral("--registro"), cl.registro}}, others);
    if (!clash.isEmpty()) {
        printError(kProgram + QStringLiteral(": ") + clash);
        return 2;
    }
    const QString why = db::AtomicFile::checkTarget(cl.registro);
    if (!why.isEmpty()) {
        printError(QStringLiteral("%1: --registro: não foi possível gravar %2: %3").arg(kProgram, cl.registro, why));
        return 3;
    }
    return 0;
}

int run(const rastreio::CommandLine &cl)
{
    if (const int rc = reports::checkOutputs(kProgram, outputsOf(cl),
                                             cl.db.isEmpty() ? reports::defaultDemoDatabase() : cl.db))
        return rc;
    if (const int rc = checkRecordFile(cl))
        return rc;
    if (!cl.avisos.isEmpty()) {
        if (const QString why = trace::checkNoticeFolder(cl.avisos); !why.isEmpty()) {
            printError(QStringLiteral("%1: --avisos: não foi possível gravar em %2: %3").arg(kProgram, cl.avisos, why));
            return 3;
        }
    }
    db::Database database(data::hostAlias());
    if (const int rc = reports::openHostDatabase(database, cl.db, cl.user, true))
        return rc;

    // The job refuses a company the user may not see, as the form does.
    trace::TraceJob job;
    job.filter() = cl.filter;

    reports::TerminalProgress progress;
    job.setProgress([&](const QString &what, qint64 rows) { progress.step(what, rows); });
    const trace::TraceJob::Result &r = job.execute();
    if (r.outcome == trace::TraceJob::Outcome::Refused) {
        printError(r.message);
        return 2;
    }
    if (r.outcome == trace::TraceJob::Outcome::Empty) {
        printError(r.message);
        return 1;
    }
    // Counts in the right number, weights in the user's format, as the PDF prints them.
    const trace::TraceJob::Totals &t = r.totals;
    printError(QStringLiteral("expedido: %1, %2, %3 kg líquidos")
                   .arg(trace::TraceJob::counted(t.customers, QStringLiteral("cliente"), QStringLiteral("clientes")),
                        trace::TraceJob::counted(t.boxes, QStringLiteral("caixa"), QStringLiteral("caixas")),
                        db::formatFloat(QStringLiteral("#,0.000"), t.net)));
    for (const QString &line : trace::TraceJob::summaryLines(t))
        printError(line);
    for (const QString &line : trace::balanceLines(r.balance))
        printError(line);

    // Each output reads the main query from its start, every one showing the same rows alike.
    writeOutputs(job, outputsOf(cl), progress);
    if (!cl.avisos.isEmpty()) {
        try {
            printError(trace::noticesMessage(trace::writeNotices(job, cl.avisos), cl.avisos));
        } catch (const trace::NoticeError &e) {
            printError(kProgram + QStringLiteral(": --avisos: ") + e.message());
            return 3;
        }
    }
    if (!cl.registro.isEmpty()) {
        const trace::RunRecord record = trace::recordOf(job, job.secondsSinceStart());
        if (const std::optional<QString> why = trace::appendRecord(cl.registro, record)) {
            printError(QStringLiteral("%1: --registro: não foi possível gravar %2: %3").arg(kProgram, cl.registro, *why));
            return 3;
        }
        printError(QStringLiteral("registro acrescentado: %1").arg(cl.registro));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Our options are read before Qt starts, and Qt gets none of them.
    QString error;
    const std::optional<rastreio::CommandLine> cl =
        rastreio::parseCommandLine(korva::programArguments(argc, argv), error);
    if (!cl) {
        printError(kProgram + QStringLiteral(": ") + error);
        printError(QStringLiteral("uso: rastreio-report [--empresa código] [filtros] [--pdf ARQ] [--xlsx ARQ] [--csv ARQ] "
                                  "(veja --help)"));
        return 2;
    }
    if (cl->help) {
        const QByteArray u = rastreio::commandLineUsage().toUtf8();
        std::fwrite(u.constData(), 1, size_t(u.size()), stdout);
        return 0;
    }
    return reports::runProgram(kProgram, argv, [&] { return run(*cl); });
}
