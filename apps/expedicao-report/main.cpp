// expedicao-report: the shipping report without a window, on the same code as the form.
// Filters are options; the report goes to PDF, XLSX, CSV or the printer.
#include "data/helpers.h"
#include "db/database.h"
#include "db/error.h"
#include "hostdb/core/hostdb.h"
#include "output/spreadsheet.h"
#include "report/model.h"
#include "report/query_pipeline.h"
#include "reports/shipping/command_line.h"
#include "reports/shipping/layouts.h"
#include "reports/shipping/run.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <unistd.h>

using namespace shipping;

namespace {

void err(const QString &s)
{
    const QByteArray u = (s + QLatin1Char('\n')).toUtf8();
    std::fwrite(u.constData(), 1, size_t(u.size()), stderr);
}

// Progress on a terminal, shown only once the run has taken more than a second.
class Progress {
public:
    Progress() : tty_(isatty(fileno(stderr)) != 0) { clock_.start(); }
    void step(const QString &what, qint64 rows)
    {
        if (!tty_ || clock_.elapsed() < 1000 || (shown_ && last_.elapsed() < 200))
            return;
        last_.start();
        shown_ = true;
        const QByteArray u = QStringLiteral("\r%1: %2 linhas   ").arg(what).arg(rows).toUtf8();
        std::fwrite(u.constData(), 1, size_t(u.size()), stderr);
    }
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

// The main query's pipeline, counting the rows the report reads.
class CountingPipeline : public report::QueryPipeline {
public:
    CountingPipeline(db::Query &q, Progress &p) : QueryPipeline(q), progress_(p) {}
    void next() override
    {
        QueryPipeline::next();
        progress_.step(QStringLiteral("relatório"), ++rows_);
    }
private:
    Progress &progress_;
    qint64 rows_ = 0;
};

QString defaultDemoDb()
{
    const QString env = qEnvironmentVariable("KORVA_DEMO_DB");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/korva/demo.db");
}

int run(const CommandLine &cl)
{
    FilterState state = cl.state;
    hostdb::install();
    QString file = cl.db;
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

    db::Database database(QStringLiteral("Data_Base"));
    database.setDriverName(QStringLiteral("SQLITE"));
    database.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=") + cl.user});
    database.open();

    // Company: the one asked for, else the session's current company; it must be granted.
    const qint64 code = cl.empresa ? *cl.empresa : data::EmpresaAtual().toInt();
    bool found = false;
    for (const Company &c : empresas())
        if (c.code == code) {
            state.company = c;
            found = true;
        }
    if (!found) {
        err(QStringLiteral("--empresa: a empresa %1 não existe ou não é permitida ao usuário %2").arg(code).arg(cl.user));
        return 2;
    }
    state.filtroDigitacaoPedido = carregaFiltroDigitacaoPedido(code);
    state.visualizarRegioes = visualizarRegioes();
    const BuscaValorFn busca = buscaValorNoBanco();
    for (CodeField f : {CodeField::nEdit6, CodeField::nEdit1, CodeField::nEdit2, CodeField::nEdit5,
                        CodeField::nEdit4, CodeField::nEdit3, CodeField::nEdit7})
        if (codeRow(state, f).ticked)
            atualizaDescricao(state, f, busca);

    Progress progress;
    ShippingRun runner;
    const ShippingRun::Result r = runner.execute(state);
    if (r.outcome == ShippingRun::Outcome::Refused) {
        err(r.check->message);
        return 2;
    }
    if (r.outcome == ShippingRun::Outcome::Empty) {
        err(kNadaParaImprimir);
        return 1;
    }

    // Each output reads the main query from its start; after the first one it is opened again as
    // the run opened it (with PESO's display format), so every output shows the same rows alike.
    bool queryRead = false;
    auto fromStart = [&] {
        if (queryRead)
            runner.abreExpedicao(r.plan);
        queryRead = true;
    };
    if (!cl.pdf.isEmpty() || cl.print) {
        queryRead = true;
        ShippingLayouts layouts(state, [] { return data::UsuarioBanco(); }, [] { return data::LogoEmpresa(); });
        const QString notes = r.plan.manifestNotes && state.imprimirObservacao
            ? observacoesRomaneio(state.romaneio.code) : QString();
        layouts.prepareRun(r.plan, notes);
        CountingPipeline main(runner.Q_Expedicao, progress);
        report::QueryPipeline summary(runner.Q_ResumoAbate);
        layouts.bindPipelines(&main, &summary);
        report::Report &rep = layouts.forLayout(r.plan.layout);
        if (!cl.pdf.isEmpty()) {
            rep.deviceType = report::DeviceType::PdfFile;
            rep.outputFileName = cl.pdf;
            rep.print();
            progress.done();
            err(QStringLiteral("PDF gravado: %1").arg(cl.pdf));
        }
        if (cl.print) {
            rep.deviceType = report::DeviceType::Printer;
            rep.showPrintDialog = false;
            rep.print();
            progress.done();
            err(QStringLiteral("relatório enviado à impressora"));
        }
    }
    if (!cl.xlsx.isEmpty()) {
        fromStart();
        output::writeXlsxTyped(runner.Q_Expedicao, cl.xlsx,
                               [&](qint64 n) { progress.step(QStringLiteral("planilha"), n); });
        progress.done();
        err(QStringLiteral("planilha gravada: %1").arg(cl.xlsx));
    }
    if (!cl.csv.isEmpty()) {
        fromStart();
        output::writeCsv(runner.Q_Expedicao, cl.csv, [&](qint64 n) { progress.step(QStringLiteral("CSV"), n); });
        progress.done();
        err(QStringLiteral("CSV gravado: %1").arg(cl.csv));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    QString error;
    const std::optional<CommandLine> cl = parseCommandLine(args, error);
    if (!cl) {
        err(QStringLiteral("expedicao-report: ") + error);
        return 2;
    }
    if (cl->help) {
        const QByteArray u = commandLineUsage().toUtf8();
        std::fwrite(u.constData(), 1, size_t(u.size()), stdout);
        return 0;
    }
    try {
        return run(*cl);
    } catch (const db::DatabaseError &e) {
        err(QStringLiteral("expedicao-report: ") + e.message());
    } catch (const report::ReportError &e) {
        err(QStringLiteral("expedicao-report: ") + e.message());
    } catch (const output::SpreadsheetError &e) {
        err(QStringLiteral("expedicao-report: ") + e.message());
    } catch (const std::exception &e) {
        err(QStringLiteral("expedicao-report: ") + QString::fromUtf8(e.what()));
    }
    return 3;
}
