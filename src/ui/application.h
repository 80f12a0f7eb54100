#pragma once
// The plug-in's own application object: owns the shared instances and the open report forms,
// lives on the host's QApplication (or creates one when the host runs none), and routes every
// exception that leaves an event handler. guard() is the door every slot, event filter and timer
// of the product goes through, so that no exception crosses Qt's event loop.

#include "ui/silent_abort.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QApplication;
class QWidget;

namespace ui {

class PluginApplication : public QObject {
    Q_OBJECT
public:
    // The handler of exceptions leaving event handlers (the error dialog's Translate).
    using ExceptionHandler = std::function<void(QObject *sender, const std::exception &e)>;

    PluginApplication();
    // Destroys what it still owns, newest first, then the QApplication it created (if any).
    ~PluginApplication() override;

    static PluginApplication *instance();
    // True when no QApplication existed and this object created one.
    bool ownsQApplication() const { return ownApp_ != nullptr; }

    // Ownership: an adopted object is destroyed with the application object unless it is
    // destroyed earlier (by release() or by anyone else).
    void adopt(QObject *object);
    template <class T> T *own(T *object) { adopt(object); return object; }
    // Destroys an adopted object now.
    void release(QObject *object);
    bool owns(const QObject *object) const;
    QList<QObject *> owned() const;

    // The hidden application window (parent of message boxes shown without a form).
    QWidget *applicationWindow();
    // The plug-in's caption: the application window's title and the title of plain message boxes.
    QString title() const { return title_; }
    void setTitle(const QString &title);

    // Exception routing (process-wide, also without an application object).
    static void setExceptionHandler(ExceptionHandler handler);
    static bool hasExceptionHandler();
    // Routes an exception: SilentAbort is dropped; anything else goes to the handler, or to a
    // plain error message box while none is installed. Never throws.
    static void handleException(QObject *sender, std::exception_ptr error) noexcept;
    // How many exceptions have been routed so far, silent aborts included (a caller can tell
    // whether a handler it set off, such as a focus-out's exit handler, failed).
    static quint64 routedCount() noexcept;
    // Runs fn; an exception leaving it is routed as above. True when fn finished normally.
    template <class F> static bool guard(QObject *sender, F &&fn) noexcept
    {
        try {
            std::forward<F>(fn)();
            return true;
        } catch (...) {
            handleException(sender, std::current_exception());
            return false;
        }
    }
    // The message text of an exception (DatabaseError and the other product errors carry it).
    static QString messageOf(const std::exception &e);

private:
    std::unique_ptr<QApplication> ownApp_;
    QList<QPointer<QObject>> owned_;
    QPointer<QWidget> appWindow_;
    QString title_;
};

// Shorthand for PluginApplication::guard.
template <class F> inline bool guard(QObject *sender, F &&fn) noexcept
{
    return PluginApplication::guard(sender, std::forward<F>(fn));
}

} // namespace ui
