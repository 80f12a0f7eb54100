#pragma once
// The recall trace's plug-in as the host lists it and the plug-in names itself.

#include "plugin/report_plugin.h"

namespace trace {

inline constexpr plugin::ReportPlugin kTracePlugin{
    "rastreio",
    "libkorva_rastreio.so",
    "Ex_F_RastreioLote",
    "Rastreio de Lote",
    "&Rastreio de Lote...",
    "Rastreio de Lote (não mo&dal)",
    "Ctrl+R",
};

} // namespace trace
