/*
 * korva_report_plugin.h - what every report plug-in exports, for host applications that load one.
 *
 * A report plug-in is a shared library with exactly three functions: DBSync, its opening export
 * (named after the report; the header generated with each library declares it) and LibExit.
 *
 * Calling order: load the library (dlopen); DBSync once with the host's open database handle, after
 * writing the hand-over rows (DBSync reads and deletes them, so a host that loads several plug-ins
 * writes them again before each DBSync); the opening export as often as the user asks for the
 * report; LibExit; unload (dlclose). Resolve the functions by name (dlsym). Every call is made on the
 * host's user-interface thread.
 *
 * Calling convention. The ERP's Windows build passes the first three arguments in registers
 * EAX, EDX and ECX, in that order, none on the stack, no return value. Here:
 *   - on 32-bit x86, KORVA_PLUGIN_CALL is __attribute__((regparm(3))), which uses exactly
 *     those registers in that order;
 *   - on every other platform it is empty: the platform's C calling convention (x86-64 System V:
 *     RDI, RSI, RDX; AArch64: X0, X1, X2). Declare your function pointers with this header's types
 *     and the compiler does the rest.
 * The functions have C linkage and return nothing. No C++ exception leaves them: a failure is
 * reported to the user by the plug-in itself (its error dialog once DBSync has installed it, a
 * plain message box before), and the call returns.
 *
 * Handles: the database handle is a live connection handle of the host's data-access layer
 * (db::ConnectionHandle of libkorva_db.so, opened in the default session "Default"), which host and
 * plug-in share. A handle of another session is refused with a message.
 */
#ifndef KORVA_REPORT_PLUGIN_H
#define KORVA_REPORT_PLUGIN_H

#if defined(__i386__) && (defined(__GNUC__) || defined(__clang__))
#define KORVA_PLUGIN_CALL __attribute__((regparm(3)))
#else
#define KORVA_PLUGIN_CALL
#endif

#if defined(__GNUC__) || defined(__clang__)
#define KORVA_PLUGIN_EXPORT __attribute__((visibility("default")))
#else
#define KORVA_PLUGIN_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Takes over the host's connection: installs the plug-in's error dialog as its exception handler,
 * borrows `handle`, reads and deletes the hand-over rows ("*BDE*..." in korva.korva_session), makes
 * them the connection parameters and selects the form language (LANGUAGE: 1 Portuguese, 2 Spanish,
 * 3 English). The first and third arguments are ignored. */
typedef void(KORVA_PLUGIN_CALL *KorvaDBSyncFn)(void *unused1, void *handle, void *unused3);

/* The opening export: opens a new report form. modal != 0: shown modally (only when the server's
 * clock and the workstation's differ by at most three hours), destroyed when closed. modal == 0:
 * shown at once and kept until the library is unloaded. The first argument is ignored. */
typedef void(KORVA_PLUGIN_CALL *KorvaOpenReportFn)(void *unused1, bool modal);

/* Releases the shared dialogs and the data module and removes the exception handler; a second call
 * does nothing. Call it right before unloading; report forms opened non-modally live until unload. */
typedef void(KORVA_PLUGIN_CALL *KorvaLibExitFn)(void);

KORVA_PLUGIN_EXPORT void KORVA_PLUGIN_CALL DBSync(void *unused1, void *handle, void *unused3);
KORVA_PLUGIN_EXPORT void KORVA_PLUGIN_CALL LibExit(void);

#ifdef __cplusplus
}
#endif

#endif
