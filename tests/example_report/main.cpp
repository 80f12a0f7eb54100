// example-report: the example report without a window, on the same job as its form.
#include "example_report/command_line.h"

#include "common/program.h"

#include "db/database.h"
#include "hostdb/core/hostdb.h"
#include "output/exporter.h"
#include "common/error.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <exception>

namespace {

void err(const QString &s)
{
    const QByteArray u = (s + QLatin1Char('\n')).toUtf8();
    std::fwrite(u.constData(), 1, size_t(u.size()), stderr);
}

} // namespace

int main(int argc, char **argv)
{
    // Without a display the report is still written (fonts come from the offscreen platform).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Options are read before Qt starts; Qt gets only the program name.
    QString error;
    const std::optional<example::CommandLine> cl = example::parseCommandLine(korva::programArguments(argc, argv), error);
    if (!cl) {
        err(error);
        return 2;
    }
    if (cl->help) {
        std::fputs(example::usage().toUtf8().constData(), stdout);
        return 0;
    }
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);   // fonts for the report engine
    if (!QFileInfo::exists(cl->db)) {
        err(QStringLiteral("--db: arquivo não encontrado: %1").arg(cl->db));
        return 2;
    }
    try {
        hostdb::install();
        db::Database database(data::hostAlias());
        database.setDriverName(QStringLiteral("SQLITE"));
        database.setParams({QStringLiteral("SERVER NAME=") + cl->db, QStringLiteral("USER NAME=") + cl->user});
        database.open();

        example::CompanyListJob job;
        job.filter() = cl->filter;
        const example::CompanyListJob::Result &r = job.execute();
        if (r.outcome == example::CompanyListJob::Outcome::Empty) {
            err(example::kNadaParaImprimir);
            return 1;
        }
        output::ExportTarget target;
        target.path = cl->pdf;
        const output::ExportResult written = job.exportTo(output::ExportFormat::Pdf, target);
        err(QStringLiteral("PDF gravado: %1 (%2 páginas)").arg(cl->pdf).arg(written.pages));
        if (!cl->csv.isEmpty()) {
            target.path = cl->csv;
            job.exportTo(output::ExportFormat::Csv, target);
            err(QStringLiteral("CSV gravado: %1").arg(cl->csv));
        }
        return 0;
    } catch (const korva::Error &e) {
        err(e.message());
    } catch (const std::exception &e) {
        err(QString::fromUtf8(e.what()));
    }
    return 3;
}
