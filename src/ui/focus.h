#pragma once
// Focus kept across a modal step (a run with its preview or print dialog, a lookup, a message box,
// the error dialog): the control that had the focus when the step began gets it back when the step
// ends, unless the step moved it on purpose (a failed check puts it on its field). Every path out
// of the scope restores it, an exception included. A window that is not active keeps the control
// as its focus widget, so the focus is there again when the window manager activates it.

#include <QPointer>
#include <QWidget>

namespace ui {

class FocusKeeper {
public:
    // Keeps `control`, or the focused control of `window` when none is given.
    explicit FocusKeeper(QWidget *window, QWidget *control = nullptr);
    ~FocusKeeper();
    FocusKeeper(const FocusKeeper &) = delete;
    FocusKeeper &operator=(const FocusKeeper &) = delete;

    // Gives the kept control the focus again now, when its window has none.
    void restore();

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> control_;
};

} // namespace ui
