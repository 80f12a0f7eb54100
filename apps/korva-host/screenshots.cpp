/*
 * Draws the registered windows and sets as PNG files in one folder and gathers failures as text,
 * so one bad window does not stop the rest. The folder is created and test-written first; then
 * each window is created, shown, grabbed and deleted before the next one, and the sets write their
 * own files last. Widgets are involved, so a QApplication must already be running.
 */
#include "screenshots.h"

#include "db/atomic_file.h"
#include "ui/application.h"
#include "windows/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cerrno>
#include <exception>

namespace host {

QStringList drawScreenshots(const QString &dir, QStringList &errors)
{
    // The folder is checked once, with the cause, before any window is drawn.
    if (!QDir().mkpath(dir)) {
        errors << QStringLiteral("--screenshots: não foi possível criar a pasta %1: %2")
                      .arg(dir, db::writeFailureReason(errno, nullptr, QFileInfo(dir).absolutePath()));
        return {};
    }
    {
        // QTemporaryFile removes its file when this block ends, so the write test leaves nothing
        // among the pictures.
        QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".korva-XXXXXX")));
        // Cleared so that a value left by an earlier call is not reported as the cause.
        errno = 0;
        if (!probe.open()) {
            errors << QStringLiteral("--screenshots: não foi possível gravar na pasta %1: %2")
                          .arg(dir, db::writeFailureReason(errno, &probe, dir));
            return {};
        }
    }
    QStringList written;
    for (const ScreenshotWindow &w : screenshotWindows()) {
        const QString name = QString::fromLatin1(w.file);
        QWidget *window = nullptr;
        try {
            window = w.create();
            if (!window)
                throw std::runtime_error("a janela não foi criada");
            window->setAttribute(Qt::WA_DontShowOnScreen, false);
            window->show();
            // Lets the events queued by show() run before the window is grabbed.
            QCoreApplication::processEvents();
            output::saveScreenshot(window->grab().toImage(), QDir(dir).filePath(name + QStringLiteral(".png")), written);
        } catch (const std::exception &e) {
            errors << QStringLiteral("%1: %2").arg(name, ui::PluginApplication::messageOf(e));
        }
        // Also reached after an exception; window is still null when create() itself failed.
        if (window) {
            window->hide();
            if (window->metaObject()->indexOfMethod("beforeDestruction()") >= 0)
                QMetaObject::invokeMethod(window, "beforeDestruction", Qt::DirectConnection);
            delete window;
        }
    }
    for (const ScreenshotSet &set : screenshotSets()) {
        try {
            written << set.write(dir);
        } catch (const std::exception &e) {
            errors << QStringLiteral("%1: %2").arg(QString::fromLatin1(set.name), ui::PluginApplication::messageOf(e));
        }
    }
    return written;
}

} // namespace host
