#pragma once
// The report plug-ins korva-host loads, in menu order: one row each, generated from the reports'
// declarations (korva_add_report; korva_register_reports writes report_table.cpp in the build
// tree). korva-host knows a report only by its row: the plug-in's file, its opening export, its
// menu texts, and the program that draws its windows for --screenshots.

#include "plugin/report_plugin.h"

#include <vector>

namespace host {

struct HostReport {
    plugin::ReportPlugin plugin;
    const char *screenshotProgram;   // next to korva-host: writes the report's windows' PNGs
    bool example;                    // the guide's example: loaded only by --check, when built beside the host
};

const std::vector<HostReport> &hostReports();

} // namespace host
