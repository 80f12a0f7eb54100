#include "report_table.h"

#include "reports/shipping/form/plugin_row.h"
#include "reports/shipping/form/screenshots.h"

namespace host {

const std::vector<HostReport> &hostReports()
{
    static const std::vector<HostReport> rows = {
        {shipping::kShippingPlugin, shipping::saveShippingScreenshots},
    };
    return rows;
}

} // namespace host
