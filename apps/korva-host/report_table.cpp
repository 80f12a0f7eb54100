/*
 * Pairs each plug-in row with its screenshot entry in one static vector, built on first use, so
 * row pointers kept by the loaders stay valid.
 */
#include "report_table.h"

#include "reports/shipping/form/plugin_row.h"
#include "reports/shipping/form/screenshots.h"
#include "reports/trace/form/plugin_row.h"
#include "reports/trace/form/screenshots.h"

namespace host {

const std::vector<HostReport> &hostReports()
{
    static const std::vector<HostReport> rows = {
        {shipping::kShippingPlugin, shipping::saveShippingScreenshots},
        {trace::kTracePlugin, trace::saveTraceScreenshots},
    };
    return rows;
}

} // namespace host
