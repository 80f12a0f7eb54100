// korva-host: a small desktop host for the report plug-ins (its table: report_table.cpp). It does
// the host's side of the protocol: its own connection, the hand-over rows, dlopen and the three
// exports of each plug-in, LibExit and dlclose on exit.

#include "host_session.h"
#include "main_window.h"
#include "plugin_loader.h"
#include "probe.h"
#include "report_table.h"
#include "screenshots.h"

#include "common/program.h"
#include "data/data_module.h"
#include "db/error.h"
#include "hostdb/core/hostdb.h"
#include "hostdb/core/packages.h"
#include "plugin/session_handover.h"
#include "ui/application.h"
#include "ui/interaction.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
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

// The windows of the plug-in on the host's connection, drawn into a folder.
int screenshots(host::HostSession &session, const QString &dir, HeldSignals &held)
{
    ui::ScriptedInteraction script;
    ui::InteractionScope scope(script);
    ui::PluginApplication app;
    data::DataModuleOptions o;
    auto *dm = app.own(new data::TDataModule_Library(o));
    data::DataModule_Library = dm;
    plugin::TakeOverHostSession(*dm, session.handle());
    held.release();
    QStringList errors;
    const QStringList written = host::drawScreenshots(dir, errors);
    for (const QString &f : written)
        std::printf("%s\n", qPrintable(f));
    for (const auto &m : script.messages)
        errors << QStringLiteral("message: ") + m.text;
    for (const QString &e : errors)
        err(QStringLiteral("korva-host: ") + e);
    data::DataModule_Library = nullptr;
    return errors.isEmpty() ? 0 : 1;
}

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

    hostdb::install();
    if (options.dsn.isEmpty()) {
        if (options.db.isEmpty()) {
            options.db = host::defaultDemoDatabase();
            try {
                host::ensureDemoDatabase(options.db);
            } catch (const db::DatabaseError &e) {
                return fail(e.message(), !headless);
            }
        }
        if (options.clockOffset)
            hostdb::setClockOffset(*options.clockOffset);
    }

    HeldSignals held;
    host::HostSession session(options);
    try {
        session.open();
    } catch (const std::exception &e) {
        held.release();
        return fail(QStringLiteral("Não foi possível conectar ao banco de dados: %1").arg(ui::PluginApplication::messageOf(e)),
                    !headless);
    }
    if (shots)
        return screenshots(session, options.screenshots, held);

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
    if (!host::loadReportPlugins(host::hostReports(), options.plugins, QCoreApplication::applicationDirPath(), plugins,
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
