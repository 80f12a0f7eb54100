#pragma once
// The example report's plug-in as a host lists it (step 8).

#include "plugin/report_plugin.h"

namespace example {

inline constexpr plugin::ReportPlugin kExamplePlugin{
    "empresas",
    "libkorva_example.so",
    "Ex_F_REmpresas",
    "Relação de Empresas",
    "Relação de Em&presas...",
    "Relação de Empresas (não modal)",
    "Ctrl+P",
};

} // namespace example
