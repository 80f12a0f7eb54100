#pragma once
// korva-host --screenshots DIR: every window of the plug-in drawn on the demo database under the
// offscreen platform, one PNG each. The windows are the classes of the plug-in, linked into the
// host for this mode only; the database is the host's connection, attached as DBSync attaches it.
//
// Adding a window is one line in screenshot_windows.cpp: a file name and a function that creates
// the window ready to be drawn (filled with data, not shown). Windows that draw themselves in
// several states (a report form with its lookups and preview) register a set instead: a function
// that writes its pictures into the folder and returns their paths.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace host {

struct ScreenshotWindow {
    const char *file;                      // PNG name without extension
    std::function<QWidget *()> create;     // the window, ready to draw; destroyed after drawing
};

struct ScreenshotSet {
    const char *name;                                     // for error messages
    std::function<QStringList(const QString &dir)> write;  // the PNG paths written
};

// The registered windows and sets (screenshot_windows.cpp).
const std::vector<ScreenshotWindow> &screenshotWindows();
const std::vector<ScreenshotSet> &screenshotSets();

// Draws every registered window and set into dir; returns the files written. A window or set that
// cannot be drawn is reported in `errors` and the others are still drawn.
QStringList drawScreenshots(const QString &dir, QStringList &errors);

} // namespace host
