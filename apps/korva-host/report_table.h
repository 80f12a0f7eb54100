#pragma once
// The report plug-ins korva-host loads, in menu order: one row each, the plug-in's own row
// (library file, opening export, menu texts) and the pictures of its windows for --screenshots.
// A new report plug-in is one row here.

#include "plugin/report_plugin.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace host {

struct HostReport {
    const plugin::ReportPlugin &plugin;
    QStringList (*screenshots)(const QString &dir);   // writes its windows' PNGs, returns their paths
};

const std::vector<HostReport> &hostReports();

} // namespace host
