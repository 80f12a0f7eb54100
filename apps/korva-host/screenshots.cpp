#include "screenshots.h"

#include "ui/application.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <exception>

namespace host {

QStringList drawScreenshots(const QString &dir, QStringList &errors)
{
    QDir().mkpath(dir);
    QStringList written;
    for (const ScreenshotWindow &w : screenshotWindows()) {
        const QString name = QString::fromLatin1(w.file);
        QWidget *window = nullptr;
        try {
            window = w.create();
            if (!window)
                throw std::runtime_error("no window");
            window->setAttribute(Qt::WA_DontShowOnScreen, false);
            window->show();
            QCoreApplication::processEvents();
            const QPixmap pm = window->grab();
            const QString path = QDir(dir).filePath(name + QStringLiteral(".png"));
            if (pm.isNull() || !pm.save(path, "PNG"))
                throw std::runtime_error("the picture could not be written");
            written << path;
        } catch (const std::exception &e) {
            errors << QStringLiteral("%1: %2").arg(name, ui::PluginApplication::messageOf(e));
        }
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
