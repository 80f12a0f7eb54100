#pragma once
// A report plug-in as hosts and the plug-in itself know it. Each report's plug-in folder defines
// its row (a constexpr ReportPlugin); korva-host lists the rows it loads in one table.

namespace plugin {

struct ReportPlugin {
    const char *id;                // short name ("expedicao")
    const char *library;           // file name of the shared library, next to the host
    const char *openExport;        // the opening export (KorvaOpenReportFn)
    const char *caption;           // the report's name: the plug-in's caption and message boxes
    const char *menuText;          // the host's menu item that opens it modally (with accelerator)
    const char *nonModalMenuText;  // the item that opens it non-modally
    const char *shortcut;          // key of the modal item ("Ctrl+E"); Shift added for the other
};

} // namespace plugin
