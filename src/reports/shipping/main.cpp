// expedicao-report: the shipping report without a window, on the same code as the form.
// Filters are options; the report goes to PDF, XLSX, CSV or the printer.
#include "common/program.h"
#include "data/alias.h"
#include "data/helpers.h"
#include "db/database.h"
#include "output/exporter.h"
#include "report/model.h"
#include "reports/common/report_program.h"
#include "reports/shipping/command_line.h"
#include "reports/shipping/job.h"

#include <cstdio>

using namespace shipping;
using reports::printError;
using reports::writeOutputs;

namespace {

QList<reports::ProgramOutput> outputsOf(const CommandLine &cl)
{
    return {
        {"--pdf", output::ExportFormat::Pdf, cl.pdf, "relatório", "PDF gravado: %1"},
        {"--print", output::ExportFormat::Printer, cl.print ? QStringLiteral("-") : QString(), "relatório",
         "relatório enviado à impressora"},
        {"--xlsx", output::ExportFormat::XlsxTyped, cl.xlsx, "planilha", "planilha gravada: %1"},
        {"--xlsx-texto", output::ExportFormat::XlsxFromText, cl.xlsxTexto, "planilha", "planilha gravada: %1"},
        {"--csv", output::ExportFormat::Csv, cl.csv, "CSV", "CSV gravado: %1"},
    };
}

int run(const CommandLine &cl)
{
    // The outputs are checked before anything runs.
    if (const int rc = reports::checkOutputs(QStringLiteral("expedicao-report"), outputsOf(cl),
                                             cl.db.isEmpty() ? reports::defaultDemoDatabase() : cl.db))
        return rc;
    db::Database database(data::hostAlias());
    if (const int rc = reports::openHostDatabase(database, cl.db, cl.user))
        return rc;

    // Company: the one asked for, else the session's current company; it must be granted.
    ShippingJob job;
    job.state() = cl.state;
    const qint64 code = cl.empresa ? *cl.empresa : data::EmpresaAtual().toInt();
    if (!job.selectCompany(code)) {
        printError(QStringLiteral("--empresa: a empresa %1 não existe ou não é permitida ao usuário %2").arg(code).arg(cl.user));
        return 2;
    }
    job.describeTicked();

    reports::TerminalProgress progress;
    job.setProgress([&](const QString &what, qint64 rows) { progress.step(what, rows); });
    const ShippingJob::Result &r = job.execute();
    if (r.outcome == ShippingJob::Outcome::Refused) {
        printError(r.check->message);
        return 2;
    }
    if (r.outcome == ShippingJob::Outcome::Empty) {
        printError(kNadaParaImprimir);
        return 1;
    }

    // Each output reads the main query from its start, every one showing the same rows alike.
    writeOutputs(job, outputsOf(cl), progress);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Our options are read before Qt starts, and Qt gets none of them.
    QString error;
    const std::optional<CommandLine> cl = parseCommandLine(korva::programArguments(argc, argv), error);
    if (!cl) {
        printError(QStringLiteral("expedicao-report: ") + error);
        printError(QStringLiteral("uso: expedicao-report [filtros] [opções] [--pdf ARQ] [--xlsx ARQ] [--xlsx-texto ARQ] "
                           "[--csv ARQ] [--print] (veja --help)"));
        return 2;
    }
    if (cl->help) {
        const QByteArray u = commandLineUsage().toUtf8();
        std::fwrite(u.constData(), 1, size_t(u.size()), stdout);
        return 0;
    }
    return reports::runProgram(QStringLiteral("expedicao-report"), argv, [&] { return run(*cl); });
}
