// The shipping plug-in's three exports and its start-up object (built at load, destroyed at
// unload). Every other symbol of the library is local.

#include "reports/shipping/plugin/korva_expedicao.h"
#include "reports/shipping/form/plugin_row.h"

#include "plugin/plugin_instance.h"
#include "reports/shipping/form/tf_rexpedicao.h"

namespace {

plugin::PluginInstance g_plugin(shipping::kShippingPlugin,
                                [] { return static_cast<QDialog *>(new shipping::TF_RExpedicaoV2); });

} // namespace

extern "C" {

KORVA_PLUGIN_EXPORT void KORVA_PLUGIN_CALL DBSync(void *, void *handle, void *)
{
    g_plugin.dbSync(handle);
}

KORVA_PLUGIN_EXPORT void KORVA_PLUGIN_CALL Ex_F_RExpedicaoV2(void *, bool modal)
{
    g_plugin.open(modal);
}

KORVA_PLUGIN_EXPORT void KORVA_PLUGIN_CALL LibExit(void)
{
    g_plugin.libExit();
}

} // extern "C"
