#pragma once
// A report plug-in as hosts and the plug-in itself know it. korva_add_report generates each report's
// row (a constexpr ReportPlugin) from its declaration, and korva-host's table from all of them.

namespace plugin {

struct ReportPlugin {
    const char *id;                // short name: menu actions, the screenshot program <id>-screenshots
    const char *library;           // file name of the shared library, next to the host
    const char *openExport;        // the opening export (KorvaOpenReportFn)
    const char *caption;           // the report's name: the plug-in's caption and message boxes
    const char *menuText;          // the host's menu item that opens it modally (with accelerator)
    const char *nonModalMenuText;  // the item that opens it non-modally
    const char *shortcut;          // key of the modal item ("Ctrl+E"); Shift added for the other
};

} // namespace plugin
