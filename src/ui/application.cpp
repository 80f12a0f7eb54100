/*
 * Decides how long the plug-in's objects live and where its exceptions end up. Objects enter
 * through adopt() and leave through release() or the destructor, which both run destroyObject().
 * The list holds guarded pointers, so an object deleted elsewhere merely reads as null there.
 * Routing rests on statics alone and needs no application object: handleException() counts the
 * exception, drops a SilentAbort and passes the rest to the installed handler, or to
 * showPlainError() when there is none.
 */
#include "ui/application.h"

#include "common/error.h"
#include "ui/interaction.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>
#include <stdexcept>

namespace ui {

namespace {

PluginApplication *g_instance = nullptr;
// On the heap and trivially destructible: a plug-in that is unloaded tears down its application
// object (clearing the handler) after the statics of its other units are already destroyed.
PluginApplication::ExceptionHandler *g_handler = nullptr;
quint64 g_routed = 0;

// A QApplication needs argc/argv that outlive it.
int g_argc = 1;
// A writable array rather than a literal, since QApplication takes the arguments as char **.
char g_arg0[] = "korva-plugin";
char *g_argv[] = {g_arg0, nullptr};

void showPlainError(const QString &text) noexcept
{
    try {
        QWidget *parent = nullptr;
        if (PluginApplication *app = PluginApplication::instance())
            parent = app->applicationWindow();
        interaction().error(parent, text);
    } catch (...) {
        // Nothing left to tell the user with.
    }
}

// Objects that have destruction steps of their own (the base forms) run them before they are deleted.
void destroyObject(QObject *object)
{
    // The step is found by name in the meta-object, so it must be a slot or invokable. The direct
    // call finishes it before the delete, while the derived parts still exist.
    if (!object)
        return;
    if (object->metaObject()->indexOfMethod("beforeDestruction()") >= 0)
        QMetaObject::invokeMethod(object, "beforeDestruction", Qt::DirectConnection);
    delete object;
}

} // namespace

PluginApplication::PluginApplication()
{
    if (!QApplication::instance())
        ownApp_ = std::make_unique<QApplication>(g_argc, g_argv);
    g_instance = this;
}

PluginApplication::~PluginApplication()
{
    // Each entry leaves the list before its object is destroyed, so a destructor that calls back
    // into release() or owns() meets a consistent list. Adopted as A, B, C, they go as C, B, A.
    while (!owned_.isEmpty()) {
        QPointer<QObject> p = owned_.takeLast();
        destroyObject(p.data());
    }
    // Widgets must be gone before the QApplication, hence ahead of ownApp_.reset().
    delete appWindow_.data();
    if (g_instance == this)
        g_instance = nullptr;
    ownApp_.reset();
}

PluginApplication *PluginApplication::instance()
{
    return g_instance;
}

void PluginApplication::adopt(QObject *object)
{
    // A second adoption is ignored: the object keeps one entry and its first place in the
    // destruction order.
    if (!object || owns(object))
        return;
    owned_.append(QPointer<QObject>(object));
}

void PluginApplication::release(QObject *object)
{
    for (qsizetype i = 0; i < owned_.size(); ++i) {
        if (owned_[i].data() == object) {
            owned_.removeAt(i);
            destroyObject(object);
            return;
        }
    }
}

bool PluginApplication::owns(const QObject *object) const
{
    // Entries of objects deleted elsewhere read as null, so a null argument must not match them.
    for (const auto &p : owned_)
        if (p.data() == object && object)
            return true;
    return false;
}

QList<QObject *> PluginApplication::owned() const
{
    QList<QObject *> result;
    for (const auto &p : owned_)
        if (p)
            result.append(p.data());
    return result;
}

QWidget *PluginApplication::applicationWindow()
{
    if (!appWindow_) {
        appWindow_ = new QWidget(nullptr, Qt::Tool);
        appWindow_->setObjectName(QStringLiteral("PluginApplicationWindow"));
        appWindow_->setWindowTitle(title_);
    }
    return appWindow_;
}

void PluginApplication::setTitle(const QString &title)
{
    title_ = title;
    if (appWindow_)
        appWindow_->setWindowTitle(title);
}

void PluginApplication::setExceptionHandler(ExceptionHandler handler)
{
    delete g_handler;
    g_handler = handler ? new ExceptionHandler(std::move(handler)) : nullptr;
}

bool PluginApplication::hasExceptionHandler()
{
    return g_handler != nullptr;
}

QString PluginApplication::messageOf(const std::exception &e)
{
    if (auto *k = dynamic_cast<const korva::Error *>(&e))
        return k->message();
    return QString::fromUtf8(e.what());
}

quint64 PluginApplication::routedCount() noexcept
{
    return g_routed;
}

void PluginApplication::handleException(QObject *sender, std::exception_ptr error) noexcept
{
    // Counted before the type is known, so silent aborts are included.
    ++g_routed;
    try {
        try {
            std::rethrow_exception(error);
        } catch (const SilentAbort &) {
            return;
        } catch (const std::exception &e) {
            if (!g_handler) {
                showPlainError(messageOf(e));
                return;
            }
            // Copy: the handler may replace itself while it runs.
            ExceptionHandler handler = *g_handler;
            // A failing handler still leaves the user a message: its own error if that has a text,
            // else the original one.
            try {
                handler(sender, e);
            } catch (const SilentAbort &) {
            } catch (const std::exception &inner) {
                showPlainError(messageOf(inner));
            } catch (...) {
                showPlainError(messageOf(e));
            }
        } catch (...) {
            // Types outside std::exception are wrapped so that the handler can take them. The
            // second pass counts again, so routedCount() rises by two.
            const std::runtime_error unknown("Erro desconhecido.");
            handleException(sender, std::make_exception_ptr(unknown));
        }
    } catch (...) {
        // Routing must never throw.
    }
}

} // namespace ui
