#pragma once
// Keyboard plumbing of the product's windows.
//
// Popup-menu shortcuts: a widget may carry a popup (context) menu; a key pressed in a window is
// looked up among the shortcuts of the focused control's menu, then of its parents' menus, up to
// the window's own; the first enabled item found is triggered and the key is consumed.
//
// The items' triggered handlers run under ui::guard themselves: no exception may cross
// QAction::activate, which is Qt code.
//
// KeyPreview: an application-wide filter that lets one window see every key pressed in it before
// the focused control does: first the popup-menu shortcuts, then the window's own preview.

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

namespace ui {

// Sets (or, with nullptr, removes) the popup menu of a widget; it also becomes its context menu.
void setPopupMenu(QWidget *widget, QMenu *menu);
QMenu *popupMenu(const QWidget *widget);

// The key of an event as a shortcut (keypad Enter counts as Return).
QKeyCombination shortcutKey(const QKeyEvent *event);
// The enabled item with this shortcut, looked up from focus up to top (inclusive); nullptr if none.
QAction *findPopupShortcut(QWidget *focus, QWidget *top, QKeyCombination key);

// The character a key event types, as the window's key preview sees it: Enter 13, Esc 27,
// Backspace 8, Ctrl+letter its control character, otherwise the event's text; null when none.
QChar typedChar(const QKeyEvent *event);

class KeyPreview : public QObject {
    Q_OBJECT
public:
    // preview(focus, event): return true to consume the key. Runs after the popup shortcuts.
    using Handler = std::function<bool(QWidget *focus, QKeyEvent *event)>;
    KeyPreview(QWidget *window, Handler preview = {});
    ~KeyPreview() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
    Handler preview_;
};

} // namespace ui
