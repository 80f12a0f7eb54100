#pragma once
// Mouse input as the window system delivers it.

#include <QTest>
#include <QWidget>

// A double click on `w`: press, release, double-click press, release. A window gone after the
// first click gets nothing more.
inline void doubleClickAsDelivered(QWidget *w)
{
    const QPoint pos = w->rect().center();
    QTest::mousePress(w, Qt::LeftButton, {}, pos);
    QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
    if (!w->isVisible())
        return;
    QTest::mouseDClick(w, Qt::LeftButton, {}, pos);
    if (w->isVisible())
        QTest::mouseRelease(w, Qt::LeftButton, {}, pos);
}
