// example-report: the example report without a window, on the same job as its form, through the
// skeleton every report program shares (output checks, database, outputs, messages).
#include "example_report/command_line.h"

#include "common/program.h"
#include "data/alias.h"
#include "db/database.h"
#include "output/exporter.h"
#include "reports/common/report_program.h"

#include <cstdio>

namespace {

const QString kProgram = QStringLiteral("example-report");

int run(const example::CommandLine &cl)
{
    const QList<reports::ProgramOutput> outputs = {
        {"--pdf", output::ExportFormat::Pdf, cl.pdf, "relatório", "PDF gravado: %1"},
        {"--csv", output::ExportFormat::Csv, cl.csv, "CSV", "CSV gravado: %1"},
    };
    if (const int rc = reports::checkOutputs(kProgram, outputs, cl.db.isEmpty() ? reports::defaultDemoDatabase() : cl.db))
        return rc;
    db::Database database(data::hostAlias());
    if (const int rc = reports::openHostDatabase(database, cl.db, cl.user))
        return rc;

    example::CompanyListJob job;
    job.filter() = cl.filter;
    const example::CompanyListJob::Result &r = job.execute();
    if (r.outcome == example::CompanyListJob::Outcome::Refused) {
        reports::printError(r.check->message);
        return 2;
    }
    if (r.outcome == example::CompanyListJob::Outcome::Empty) {
        reports::printError(example::kNadaParaImprimir);
        return 1;
    }
    reports::TerminalProgress progress;
    reports::writeOutputs(job, outputs, progress);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Options are read before Qt starts; Qt gets only the program name.
    QString error;
    const std::optional<example::CommandLine> cl = example::parseCommandLine(korva::programArguments(argc, argv), error);
    if (!cl) {
        reports::printError(kProgram + QStringLiteral(": ") + error);
        return 2;
    }
    if (cl->help) {
        std::fputs(example::usage().toUtf8().constData(), stdout);
        return 0;
    }
    return reports::runProgram(kProgram, argv, [&] { return run(*cl); });
}
