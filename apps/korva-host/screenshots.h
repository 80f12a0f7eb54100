#pragma once
// korva-host --screenshots DIR: every window of the plug-in drawn on the demo database under the
// offscreen platform, one PNG each. The windows are the classes of the plug-in, linked into the
// host for this mode only; the database is the host's connection, attached as DBSync attaches it.
//
// Adding a window is one line in screenshot_windows.cpp: a file name and a function that creates
// the window ready to be drawn (filled with data, not shown).

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace host {

struct ScreenshotWindow {
    const char *file;                      // PNG name without extension
    std::function<QWidget *()> create;     // the window, ready to draw; destroyed after drawing
};

// The registered windows (screenshot_windows.cpp).
const std::vector<ScreenshotWindow> &screenshotWindows();

// Draws every registered window into dir; returns the files written. A window that cannot be
// created or drawn is reported in `errors` and the others are still drawn.
QStringList drawScreenshots(const QString &dir, QStringList &errors);

} // namespace host
