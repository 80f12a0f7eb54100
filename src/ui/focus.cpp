/*
 * Remembers a window's focused control and hands the focus back at scope end; guarded pointers
 * cover a window or control deleted meanwhile.
 */
#include "ui/focus.h"

#include <QApplication>

namespace ui {

FocusKeeper::FocusKeeper(QWidget *window, QWidget *control)
    : window_(window ? window->window() : nullptr), control_(control)
{
    if (!control_ && window_) {
        QWidget *focus = QApplication::focusWidget();
        // When the application's focus lies in another window, this window's own remembered focus
        // widget is used.
        control_ = focus && focus->window() == window_ ? focus : window_->focusWidget();
    }
}

FocusKeeper::~FocusKeeper()
{
    restore();
}

void FocusKeeper::restore()
{
    if (!window_ || !control_ || !window_->isVisible())
        return;
    // Moved on purpose to another control of the window: left there.
    QWidget *current = window_->focusWidget();
    if (current && current != control_ && current->isVisible() && current->isEnabled())
        return;
    // A control that is hidden, disabled or unable to take focus is left alone.
    if (!control_->isVisible() || !control_->isEnabled() || control_->focusPolicy() == Qt::NoFocus)
        return;
    if (control_->window() != window_)
        return;
    control_->setFocus(Qt::OtherFocusReason);
}

} // namespace ui
