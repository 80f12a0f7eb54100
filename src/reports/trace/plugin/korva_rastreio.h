/*
 * korva_rastreio.h - the recall trace plug-in (libkorva_rastreio.so): DBSync, LibExit
 * (korva_report_plugin.h, which documents the calling order and convention) and its opening
 * export Ex_F_RastreioLote (a KorvaOpenReportFn).
 */
#ifndef KORVA_RASTREIO_H
#define KORVA_RASTREIO_H

#include "plugin/korva_report_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a new recall trace form ("Rastreio de Lote"). */
KORVA_PLUGIN_EXPORT void KORVA_PLUGIN_CALL Ex_F_RastreioLote(void *unused1, bool modal);

#ifdef __cplusplus
}
#endif

#endif
