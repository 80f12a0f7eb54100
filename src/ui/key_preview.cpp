/*
 * Attaches popup menus to widgets and gives one window first sight of the key presses meant for
 * its controls. The menu is kept in a dynamic property on the widget itself, which the shortcut
 * search reads while climbing from the focused control through its parents to the window. The
 * event filter sits on the whole application, so it first narrows each key press down to its first
 * delivery inside its own window. A matching menu item wins over the window's handler, and the
 * filter's result decides whether the control ever receives the key.
 */
#include "ui/key_preview.h"

#include "ui/application.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

namespace ui {

namespace {

const char *const kPopupProperty = "korvaPopupMenu";

// Drops the keypad flag and folds Enter into Return, so Ctrl+keypad Enter finds an item set to
// Ctrl+Return. Both sides of a comparison must pass through here.
QKeyCombination normalised(QKeyCombination k)
{
    Qt::Key key = k.key();
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    return QKeyCombination(k.keyboardModifiers() & ~Qt::KeypadModifier, key);
}

QAction *findIn(QMenu *menu, QKeyCombination key)
{
    const auto actions = menu->actions();
    for (QAction *a : actions) {
        if (QMenu *sub = a->menu()) {
            if (QAction *found = findIn(sub, key))
                return found;
            continue;
        }
        if (!a->isEnabled())
            continue;
        // Only single-chord shortcuts can match: a sequence such as Ctrl+K, Ctrl+C is skipped,
        // since one key press is compared at a time.
        for (const QKeySequence &s : a->shortcuts())
            if (s.count() == 1 && normalised(s[0]) == key)
                return a;
    }
    return nullptr;
}

} // namespace

void setPopupMenu(QWidget *widget, QMenu *menu)
{
    if (!widget)
        return;
    // Without this, destroying the old menu later would clear the property that by then holds the
    // new one.
    if (QMenu *old = popupMenu(widget))
        QObject::disconnect(old, nullptr, widget, nullptr);
    widget->setProperty(kPopupProperty, QVariant::fromValue<QObject *>(menu));
    QObject::disconnect(widget, SIGNAL(customContextMenuRequested(QPoint)), nullptr, nullptr);
    if (!menu) {
        widget->setContextMenuPolicy(Qt::DefaultContextMenu);
        return;
    }
    QObject::connect(menu, &QObject::destroyed, widget,
                     [widget] { widget->setProperty(kPopupProperty, QVariant::fromValue<QObject *>(nullptr)); });
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [widget, menu](const QPoint &pos) { menu->popup(widget->mapToGlobal(pos)); });
}

QMenu *popupMenu(const QWidget *widget)
{
    if (!widget)
        return nullptr;
    return qobject_cast<QMenu *>(widget->property(kPopupProperty).value<QObject *>());
}

QKeyCombination shortcutKey(const QKeyEvent *event)
{
    return normalised(event->keyCombination());
}

QAction *findPopupShortcut(QWidget *focus, QWidget *top, QKeyCombination key)
{
    key = normalised(key);
    for (QWidget *w = focus; w; w = w->parentWidget()) {
        if (QMenu *menu = popupMenu(w))
            if (QAction *a = findIn(menu, key))
                return a;
        if (w == top)
            break;
    }
    return nullptr;
}

QChar typedChar(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    case Qt::Key_Backspace:
        return QChar(8);
    default:
        break;
    }
    // Shift was masked out above, so Ctrl+C and Ctrl+Shift+C both give 3.
    if (mods == Qt::ControlModifier && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return QChar(event->key() - Qt::Key_A + 1);
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString t = event->text();
    if (t.isEmpty() || t.at(0).unicode() < 32 || t.at(0).unicode() == 127)
        return {};
    return t.at(0);
}

KeyPreview::KeyPreview(QWidget *window, Handler preview)
    : QObject(window), window_(window), preview_(std::move(preview))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (target != window_ && !window_->isAncestorOf(target))
        return false;
    // A key not taken by a widget travels on to its parents: act only on the first delivery,
    // the one to the window's focused control (or the window itself when nothing has focus).
    QWidget *focus = QApplication::focusWidget();
    // When the focus is nowhere or in another window, the window's own remembered focus widget
    // stands in.
    if (!focus || (focus != window_ && !window_->isAncestorOf(focus)))
        focus = window_->focusWidget();
    if (target != (focus ? focus : window_))
        return false;

    auto *key = static_cast<QKeyEvent *>(event);
    bool consumed = false;
    guard(window_, [&] {
        if (QAction *a = findPopupShortcut(target, window_, shortcutKey(key))) {
            // Set before the action runs, so the key counts as consumed whatever the item's
            // handler does.
            consumed = true;
            a->trigger();
            return;
        }
        // The focus passed on is null when the window has no focus widget; a handler must allow
        // for that.
        if (preview_)
            consumed = preview_(focus, key);
    });
    return consumed;
}

} // namespace ui
