/*
 * korva_expedicao.h - the shipping report plug-in (libkorva_expedicao.so): DBSync, LibExit
 * (korva_report_plugin.h, which documents the calling order and convention) and its opening
 * export Ex_F_RExpedicaoV2 (a KorvaOpenReportFn).
 */
#ifndef KORVA_EXPEDICAO_H
#define KORVA_EXPEDICAO_H

#include "plugin/korva_report_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a new shipping report form ("Relatório de Expedição"). */
KORVA_PLUGIN_EXPORT void KORVA_PLUGIN_CALL Ex_F_RExpedicaoV2(void *unused1, bool modal);

#ifdef __cplusplus
}
#endif

#endif
