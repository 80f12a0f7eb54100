// korva-host's screenshot table as the example report's registration makes it: the host's drawing
// code (apps/korva-host/screenshots.cpp) over one row, the row a report adds to
// apps/korva-host/screenshot_windows.cpp.

#include "screenshots.h"

#include "example_report/form/screenshots.h"

namespace host {

const std::vector<ScreenshotWindow> &screenshotWindows()
{
    static const std::vector<ScreenshotWindow> windows = {
        {"empresas", example::screenshotForm},
    };
    return windows;
}

const std::vector<ScreenshotSet> &screenshotSets()
{
    static const std::vector<ScreenshotSet> sets;
    return sets;
}

} // namespace host
