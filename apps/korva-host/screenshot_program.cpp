/*
 * Draws windows into PNG files without a display, on a database session of its own.
 * screenshotProgram reads the options, opens the session and prepares the data module and the
 * language before drawScreenshots creates the first window, since the windows are built on that
 * state. A window or set that fails is noted and the others are still drawn. Written paths go to
 * stdout, errors to stderr, and one error is enough for exit code 1.
 */
#include "screenshot_program.h"

#include "host_session.h"

#include "common/program.h"
#include "data/data_module.h"
#include "hostdb/core/hostdb.h"
#include "i18n/catalogues.h"
#include "i18n/form_language.h"
#include "plugin/session_handover.h"
#include "ui/interaction.h"

#include "db/atomic_file.h"
#include "ui/application.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace host {

void savePicture(const QImage &image, const QString &path, QStringList &written)
{
    // The picture is encoded in memory first, so a failed encoding leaves an existing file as it
    // was.
    QByteArray png;
    QBuffer buffer(&png);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        throw std::runtime_error(QStringLiteral("a imagem %1 não pôde ser gravada").arg(path).toStdString());
    // Written beside the name and renamed over it: a link planted in the folder is replaced.
    const QFileInfo info(path);
    const QString why = db::writeFileNoFollow(info.absolutePath(), info.fileName(), png);
    if (!why.isEmpty())
        throw std::runtime_error(QStringLiteral("a imagem %1 não pôde ser gravada: %2").arg(path, why).toStdString());
    // Reached only after a successful write, so the list holds no path that failed.
    written << path;
}

QStringList drawScreenshots(const QString &dir, const std::vector<ScreenshotWindow> &windows,
                            const std::vector<ScreenshotSet> &sets, QStringList &errors)
{
    // The folder is checked once, with the cause, before any window is drawn.
    if (!QDir().mkpath(dir)) {
        errors << QStringLiteral("--screenshots: não foi possível criar a pasta %1: %2")
                      .arg(dir, db::writeFailureReason(errno, nullptr, QFileInfo(dir).absolutePath()));
        return {};
    }
    {
        // Opening a temporary file shows whether the folder accepts new files. The block ends its
        // life, and removes it, before the first window is drawn.
        QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".korva-XXXXXX")));
        // Cleared so that a failure is not explained with the error of an earlier call.
        errno = 0;
        if (!probe.open()) {
            errors << QStringLiteral("--screenshots: não foi possível gravar na pasta %1: %2")
                          .arg(dir, db::writeFailureReason(errno, &probe, dir));
            return {};
        }
    }
    QStringList written;
    for (const ScreenshotWindow &w : windows) {
        const QString name = QString::fromLatin1(w.file);
        QWidget *window = nullptr;
        try {
            // create() hands over a new window, which this loop deletes. If it throws, window
            // stays null and the cleanup is skipped.
            window = w.create();
            if (!window)
                throw std::runtime_error("a janela não foi criada");
            window->setAttribute(Qt::WA_DontShowOnScreen, false);
            window->show();
            // Lets pending layout and paint events run before the window is grabbed.
            QCoreApplication::processEvents();
            savePicture(window->grab().toImage(), QDir(dir).filePath(name + QStringLiteral(".png")), written);
        } catch (const std::exception &e) {
            errors << QStringLiteral("%1: %2").arg(name, ui::PluginApplication::messageOf(e));
        }
        // Stands after the catch, so a window that was created but could not be drawn or saved is
        // torn down as well.
        if (window) {
            window->hide();
            // QWidget has no such method, so it is looked up by name and called only on windows
            // that declare it. The direct call finishes before the delete.
            if (window->metaObject()->indexOfMethod("beforeDestruction()") >= 0)
                QMetaObject::invokeMethod(window, "beforeDestruction", Qt::DirectConnection);
            delete window;
        }
    }
    for (const ScreenshotSet &set : sets) {
        try {
            // The paths are added only when the whole set returns. A set that throws halfway adds
            // none, even for pictures it has already written.
            written << set.write(dir);
        } catch (const std::exception &e) {
            errors << QStringLiteral("%1: %2").arg(QString::fromLatin1(set.name), ui::PluginApplication::messageOf(e));
        }
    }
    return written;
}

namespace {

void err(const QString &s)
{
    const QByteArray u = (s + QLatin1Char('\n')).toUtf8();
    std::fwrite(u.constData(), 1, size_t(u.size()), stderr);
}

} // namespace

int screenshotProgram(int argc, char **argv, const std::vector<ScreenshotSet> &sets,
                      const std::vector<ScreenshotWindow> &windows)
{
    const QString program = QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() + QStringLiteral(": ");
    HostOptions options;
    QString error;
    // An empty error here means that the options were read but no folder was given. Both cases end
    // with 2, while later failures give 1.
    if (!parseOptions(korva::programArguments(argc, argv), options, error) || options.screenshots.isEmpty()) {
        err(program + (error.isEmpty() ? QStringLiteral("--screenshots: informe a pasta") : error));
        return 2;
    }
    // Must come before the QApplication, which picks its platform when it is constructed. It
    // replaces a value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    korva::ensureRuntimeDir();
    // Qt sees the program name alone and not the options parsed above. QApplication keeps a
    // reference to this variable, so it has to live as long as the application.
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    // Declared before app and therefore destroyed after it, so the connection handed to the data
    // module outlives app.
    std::unique_ptr<HostSession> session = openHostSession(options, error);
    if (!session) {
        err(program + error);
        return 1;
    }

    ui::ScriptedInteraction script;
    ui::InteractionScope scope(script);
    ui::PluginApplication app;
    data::DataModuleOptions o;
    auto *dm = app.own(new data::TDataModule_Library(o));
    data::DataModule_Library = dm;
    plugin::TakeOverHostSession(*dm, session->handle());
    // The catalogues compiled into this program, in the language handed over, as DBSync installs them.
    const int language = dm->siLangDispatcher_Main.activeLanguage();
    QString folder;
    QStringList names;
    for (const QString &d : QDir(QStringLiteral(":/i18n")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        folder = QStringLiteral(":/i18n/") + d;
        // The Spanish files serve to find the catalogue names: chopping the six characters of
        // "_es.qm" turns "report_es.qm" into "report".
        for (const QString &f : QDir(folder).entryList({QStringLiteral("*_es.qm")}))
            names << f.chopped(6);
    }
    i18n::Catalogues catalogues(folder, names);
    try {
        catalogues.setLanguage(language);
    } catch (const std::exception &e) {
        err(program + ui::PluginApplication::messageOf(e));
        return 1;
    }
    // Set before drawing, because the windows are created inside drawScreenshots.
    i18n::setFormLanguage(language);
    QStringList errors;
    const QStringList written = drawScreenshots(options.screenshots, windows, sets, errors);
    for (const QString &f : written)
        std::printf("%s\n", qPrintable(f));
    std::fflush(stdout);
    // A message recorded by the scripted interaction counts as an error, so a window that was
    // drawn but raised one still fails the run.
    for (const auto &m : script.messages)
        errors << QStringLiteral("message: ") + m.text;
    for (const QString &e : errors)
        err(program + e);
    // Cleared while app and the session still exist, so code that runs in their destructors finds
    // null in the global.
    data::DataModule_Library = nullptr;
    return errors.isEmpty() ? 0 : 1;
}

} // namespace host
