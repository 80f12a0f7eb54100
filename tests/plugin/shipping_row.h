#pragma once

#include "plugin/report_plugin.h"

namespace plugintest {

// The shipping plug-in as a host knows it: the contract these tests hold the built library to (not
// linked from the report, whose resources would then be in the test program too).
inline constexpr plugin::ReportPlugin kShippingRow{
    "expedicao", "libkorva_expedicao.so", "Ex_F_RExpedicaoV2", "Relatório de Expedição",
    "Relatório de &Expedição...", "Relatório de Expedição (&não modal)", "Ctrl+E"};

} // namespace plugintest
