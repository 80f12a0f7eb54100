/*
 * Qt stacks override cursors, so nested scopes work; set_ ensures that only a cursor pushed here
 * is popped.
 */
#include "ui/cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

HourglassCursor::HourglassCursor()
{
    if (qGuiApp) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        set_ = true;
    }
}

HourglassCursor::~HourglassCursor()
{
    if (set_ && qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace ui
