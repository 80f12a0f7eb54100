/*
 * Writes a text snapshot of the visible windows and their controls whenever SIGUSR1 arrives. A
 * signal handler may not call Qt, so it only puts a byte into a pipe; a socket notifier sees that
 * byte in the event loop, empties the pipe and calls writeProbe. The snapshots are therefore taken
 * on the GUI side, between other events, and a blocked event loop delays them.
 */
#include "probe.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTextStream>
#include <QWidget>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace host {

namespace {

// Read end, then write end. Global because a signal handler gets no context; -1 means that no pipe
// has been made yet.
int g_pipe[2] = {-1, -1};

void onSignal(int)
{
    // write() is one of the few calls allowed in a signal handler. The pipe does not block: when
    // it is full the byte is dropped, and the bytes already waiting still wake the notifier.
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
}

QString oneLine(QString s)
{
    // A snapshot has one record per line, so a line break inside a title or value would look like
    // a new record.
    s.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return s;
}

QString nameOf(const QWidget *w)
{
    // "-" stands for no widget, and a widget without a name shows its class, as in "(QDialog)".
    if (!w)
        return QStringLiteral("-");
    return w->objectName().isEmpty() ? QStringLiteral("(") + QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(')')
                                     : w->objectName();
}

// The value a person reads in a control; null when the control shows none.
QString valueOf(const QWidget *w)
{
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return s->text();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    // A checkable button reports its state as 1 or 0, other buttons their caption.
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->isCheckable() ? QString::number(b->isChecked() ? 1 : 0) : b->text();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    return {};
}

void writeProbe(const QString &path, int serial)
{
    QString out;
    QTextStream t(&out);
    QWidget *active = QApplication::activeWindow();
    QWidget *focus = QApplication::focusWidget();
    t << "serial " << serial << '\n';
    t << "active " << nameOf(active) << '\n';
    // Without a focused control this line reads "focus - -".
    t << "focus " << nameOf(focus ? focus->window() : nullptr) << ' ' << nameOf(focus) << '\n';
    t << "modal " << nameOf(QApplication::activeModalWidget()) << '\n';
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        const QRect g = top->frameGeometry();
        t << "window " << nameOf(top) << ' ' << top->metaObject()->className() << ' ' << g.x() << ' ' << g.y() << ' '
          << g.width() << ' ' << g.height() << ' ' << (top->isMinimized() ? "minimized" : "normal") << ' '
          << oneLine(top->windowTitle()) << '\n';
        // The search goes through all levels, and a dialog with a parent is also a child of that
        // parent: its named controls appear under both windows.
        for (QWidget *w : top->findChildren<QWidget *>()) {
            // Qt's inner parts are left out, but for the text of a message box.
            if (w->objectName().isEmpty() || !w->isVisible()
                || (w->objectName().startsWith(QLatin1String("qt_")) && w->objectName() != QLatin1String("qt_msgbox_label")))
                continue;
            const QPoint p = w->mapToGlobal(QPoint(0, 0));
            t << "widget " << nameOf(top) << '/' << w->objectName() << ' ' << p.x() << ' ' << p.y() << ' '
              << w->width() << ' ' << w->height() << ' ' << (w->isEnabled() ? 1 : 0) << ' ' << oneLine(valueOf(w))
              << '\n';
        }
    }
    // Repeats the serial of the first line, which marks the snapshot as complete.
    t << "end " << serial << '\n';
    t.flush();
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(out.toUtf8());
        f.commit();
    }
}

} // namespace

bool installProbe(QObject *parent)
{
    const QString path = qEnvironmentVariable("KORVA_HOST_PROBE");
    // A second call finds the pipe already made and returns false.
    if (path.isEmpty() || g_pipe[0] >= 0)
        return false;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // System calls interrupted by the signal are resumed where the system allows it, instead of
    // failing with EINTR.
    sa.sa_flags = SA_RESTART;
    if (sigaction(SIGUSR1, &sa, nullptr) != 0)
        return false;
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, parent);
    // Shared, so the count lives as long as the connection and can be raised from a lambda that is
    // not mutable.
    auto serial = std::make_shared<int>(0);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [path, serial] {
        char buf[64];
        // Reads until the non-blocking pipe is empty, or the notifier would fire again for the
        // rest. Three signals that arrive before the loop runs can thus give one snapshot, and the
        // serial rises by one.
        while (::read(g_pipe[0], buf, sizeof buf) > 0) {
        }
        writeProbe(path, ++*serial);
    });
    // Answer 0: the hook is there (a SIGUSR1 before it would end the process).
    writeProbe(path, 0);
    return true;
}

} // namespace host
