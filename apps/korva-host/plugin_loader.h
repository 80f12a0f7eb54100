#pragma once
// The host's side of loading a report plug-in: dlopen, its three exports resolved by name (the
// opening export as its row names it), dlclose. Every failure is a message for the user, never a
// crash.

#include "plugin/korva_report_plugin.h"
#include "plugin/report_plugin.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace host {

// Where the host looks for a plug-in's library file without --plugin: next to the executable (the
// build tree), else in the library folder of an installed tree (bin/ and lib/ side by side under
// one prefix).
QString defaultPluginPath(const QString &executableDir, const QString &fileName);

class PluginLoader {
public:
    PluginLoader() = default;
    ~PluginLoader();   // unloads (without LibExit: call libExit() first)
    PluginLoader(const PluginLoader &) = delete;
    PluginLoader &operator=(const PluginLoader &) = delete;

    // Loads the library and resolves DBSync, the row's opening export and LibExit. False with
    // error() set when the file is missing, is not a loadable library, or lacks an export.
    bool load(const QString &path, const plugin::ReportPlugin &row);
    // The same for a library whose row is not known: the first of `candidates` whose opening export
    // it has (the library is opened once).
    bool load(const QString &path, const std::vector<const plugin::ReportPlugin *> &candidates);
    bool loaded() const { return handle_ != nullptr; }
    const QString &error() const { return error_; }
    const QString &path() const { return path_; }
    // The row of the loaded plug-in (null when none is loaded).
    const plugin::ReportPlugin *row() const { return handle_ ? row_ : nullptr; }

    void dbSync(void *connectionHandle);
    void openReport(bool modal);
    void libExit();
    // dlclose; false with error() set when the system refuses.
    bool unload();

private:
    void *handle_ = nullptr;
    KorvaDBSyncFn dbSync_ = nullptr;
    KorvaOpenReportFn openReport_ = nullptr;
    const plugin::ReportPlugin *row_ = nullptr;
    KorvaLibExitFn libExit_ = nullptr;
    QString path_;
    QString error_;
};

struct HostReport;
class HostSession;
using LoadedPlugins = std::vector<std::unique_ptr<PluginLoader>>;

// Loads the report plug-ins in the order of `rows`: without `paths`, every row from its default
// place; with them, those files only, each matched to its row by file name, else to the first row
// whose opening export it has. False with `error` set (those loaded are unloaded) when one fails.
bool loadReportPlugins(const std::vector<HostReport> &rows, const QStringList &paths, const QString &executableDir,
                       LoadedPlugins &out, QString &error);

// DBSync of every loaded plug-in on the session's connection, in order. Each DBSync reads and
// deletes the hand-over rows, so they are written again before every one after the first; the rows
// a DBSync left are deleted after it. Throws db::DatabaseError when the rows cannot be written.
void syncReportPlugins(const LoadedPlugins &plugins, HostSession &session);

} // namespace host
