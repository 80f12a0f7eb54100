#pragma once
// The shipping report's plug-in as the host lists it and the plug-in names itself.

#include "plugin/report_plugin.h"

namespace shipping {

inline constexpr plugin::ReportPlugin kShippingPlugin{
    "expedicao",
    "libkorva_expedicao.so",
    "Ex_F_RExpedicaoV2",
    "Relatório de Expedição",
    "Relatório de &Expedição...",
    "Relatório de Expedição (&não modal)",
    "Ctrl+E",
};

} // namespace shipping
