// The recall trace plug-in's three exports and its start-up object (built at load, destroyed at
// unload). Every other symbol of the library is local.

#include "reports/trace/plugin/korva_rastreio.h"
#include "reports/trace/form/plugin_row.h"

#include "plugin/plugin_instance.h"
#include "reports/trace/form/tf_rastreio_lote.h"

namespace {

plugin::PluginInstance g_plugin(trace::kTracePlugin, [] { return static_cast<QDialog *>(new trace::TF_RastreioLote); });

} // namespace

extern "C" {

KORVA_PLUGIN_EXPORT void KORVA_PLUGIN_CALL DBSync(void *, void *handle, void *)
{
    g_plugin.dbSync(handle);
}

KORVA_PLUGIN_EXPORT void KORVA_PLUGIN_CALL Ex_F_RastreioLote(void *, bool modal)
{
    g_plugin.open(modal);
}

KORVA_PLUGIN_EXPORT void KORVA_PLUGIN_CALL LibExit(void)
{
    g_plugin.libExit();
}

} // extern "C"
