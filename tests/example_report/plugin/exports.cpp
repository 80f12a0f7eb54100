// The example report's plug-in (step 8): its start-up object and its three exports.

#include "example_report/form/plugin_row.h"
#include "example_report/form/tf_rempresas.h"

#include "plugin/korva_report_plugin.h"
#include "plugin/plugin_instance.h"

namespace {

plugin::PluginInstance g_plugin(example::kExamplePlugin,
                                [] { return static_cast<QDialog *>(new example::TF_REmpresas); });

} // namespace

extern "C" {

KORVA_PLUGIN_EXPORT void KORVA_PLUGIN_CALL DBSync(void *, void *handle, void *)
{
    g_plugin.dbSync(handle);
}

KORVA_PLUGIN_EXPORT void KORVA_PLUGIN_CALL Ex_F_REmpresas(void *, bool modal)
{
    g_plugin.open(modal);
}

KORVA_PLUGIN_EXPORT void KORVA_PLUGIN_CALL LibExit(void)
{
    g_plugin.libExit();
}

} // extern "C"
