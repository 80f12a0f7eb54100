// korva-host: a small desktop host for the report plug-ins (its table is generated from the
// reports' declarations). It does the host's side of the protocol: its own connection, the hand-over
// rows, dlopen and the three exports of each plug-in, LibExit and dlclose on exit. It links no
// report: --screenshots runs the programs that draw the windows.

#include "host_session.h"
#include "main_window.h"
#include "plugin_loader.h"
#include "probe.h"
#include "report_table.h"

#include "common/program.h"
#include "db/error.h"
#include "ui/application.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTranslator>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

void err(const QString &s)
{
    const QByteArray u = (s + QLatin1Char('\n')).toUtf8();
    std::fwrite(u.constData(), 1, size_t(u.size()), stderr);
}

int fail(const QString &message, bool window)
{
    err(QStringLiteral("korva-host: ") + message);
    if (window)
        QMessageBox::critical(nullptr, QStringLiteral("Korva ERP"), message);
    return 1;
}

// --screenshots: the windows every plug-in carries, then each report's, each drawn by its own
// program (beside korva-host) with korva-host's options; their output passes through.
int screenshots(const QStringList &args)
{
    QStringList programs{QStringLiteral("korva-plugin-screenshots")};
    for (const host::HostReport &r : host::hostReports())
        if (!r.example)
            programs << QString::fromLatin1(r.screenshotProgram);
    int rc = 0;
    for (const QString &name : programs) {
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(name);
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(path, args);
        if (!p.waitForStarted(-1)) {
            err(QStringLiteral("korva-host: --screenshots: não foi possível executar %1: %2").arg(path, p.errorString()));
            rc = 1;
            continue;
        }
        p.waitForFinished(-1);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            rc = 1;
    }
    return rc;
}

// Ctrl+C, SIGTERM and SIGHUP wait while the hand-over rows exist (from before they are written
// until the plug-ins have taken them or they are deleted): they then end the program as before,
// and the next session on the database never finds this one's rows.
class HeldSignals {
public:
    HeldSignals()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&set, sig);
        held_ = ::sigprocmask(SIG_BLOCK, &set, &previous_) == 0;
    }
    ~HeldSignals() { release(); }
    HeldSignals(const HeldSignals &) = delete;
    HeldSignals &operator=(const HeldSignals &) = delete;
    void release()
    {
        if (held_)
            ::sigprocmask(SIG_SETMASK, &previous_, nullptr);
        held_ = false;
    }

private:
    sigset_t previous_;
    bool held_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    const QStringList args = korva::programArguments(argc, argv);
    host::HostOptions options;
    QString error;
    if (!host::parseOptions(args, options, error)) {
        err(QStringLiteral("korva-host: ") + error + QStringLiteral("\n\n") + host::usage());
        return 2;
    }
    if (options.help) {
        std::fputs(qPrintable(host::usage()), stdout);
        return 0;
    }
    const bool shots = !options.screenshots.isEmpty();
    const bool headless = shots || options.check;
    if (headless)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    korva::ensureRuntimeDir();
    // Qt gets only the program name: a value of ours ("--user -platform") is never one of its options.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QApplication::setApplicationName(QStringLiteral("korva-host"));
    if (!headless)
        host::installProbe(&application);
    // The host's own texts in the language it hands the plug-ins (they install their own).
    QTranslator hostTexts;
    const char *const suffixes[] = {nullptr, nullptr, "es", "en"};
    if (const char *suffix = suffixes[options.language]) {
        if (!hostTexts.load(QStringLiteral("host_") + QLatin1String(suffix), QStringLiteral(":/i18n/host")))
            return fail(QStringLiteral("Catálogo de traduções do korva-host ausente (%1).").arg(QLatin1String(suffix)),
                        !headless);
        QApplication::installTranslator(&hostTexts);
    }

    HeldSignals held;
    const std::unique_ptr<host::HostSession> opened = host::openHostSession(options, error);
    if (!opened) {
        held.release();
        return fail(error, !headless);
    }
    host::HostSession &session = *opened;
    if (shots) {
        // The programs open sessions of their own.
        try {
            session.removeHandOverRows();
        } catch (const std::exception &e) {
            held.release();
            return fail(ui::PluginApplication::messageOf(e), false);
        }
        held.release();
        return screenshots(args);
    }

    // The guide's example report is loaded only to be checked, from a build tree.
    std::vector<host::HostReport> rows;
    for (const host::HostReport &r : host::hostReports())
        if (!r.example
            || (options.check
                && QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromUtf8(r.plugin.library)))))
            rows.push_back(r);

    host::LoadedPlugins plugins;
    // Rows DBSync did not take are deleted whatever happened, so that the next session on the
    // database never reads this one's (DBSync itself deletes the rows it reads).
    auto dropHandOver = [&] {
        try {
            session.removeHandOverRows();
        } catch (const std::exception &e) {
            err(QStringLiteral("korva-host: ") + ui::PluginApplication::messageOf(e));
        }
    };
    QString loadError;
    if (!host::loadReportPlugins(rows, options.plugins, QCoreApplication::applicationDirPath(), plugins,
                                 loadError)) {
        dropHandOver();
        held.release();
        return fail(loadError, !options.check);
    }
    try {
        host::syncReportPlugins(plugins, session);
    } catch (const std::exception &e) {
        dropHandOver();
        held.release();
        return fail(ui::PluginApplication::messageOf(e), !options.check);
    }
    held.release();
    auto unloadAll = [&] {
        bool ok = true;
        for (auto &p : plugins)
            p->libExit();
        for (auto &p : plugins)
            if (!p->unload()) {
                err(QStringLiteral("korva-host: ") + p->error());
                ok = false;
            }
        return ok;
    };
    if (options.check) {
        QStringList paths;
        for (const auto &p : plugins)
            paths << QFileInfo(p->path()).canonicalFilePath();
        if (!unloadAll())
            return 1;
        for (const QString &p : paths)
            std::printf("%s\n", qPrintable(p));
        return 0;
    }

    const QString where = options.dsn.isEmpty() ? options.db : QStringLiteral("ODBC: ") + options.dsn;
    host::HostWindow window(plugins, QStringLiteral("%1 @ %2").arg(options.user, where));
    QObject::connect(&window, &host::HostWindow::exitRequested, &application, &QApplication::quit);
    window.show();
    const int rc = application.exec();

    unloadAll();
    return rc;
}
