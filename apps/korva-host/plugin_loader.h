#pragma once
// The host's side of loading the plug-in: dlopen, the three exports resolved by name, dlclose.
// Every failure is a message for the user, never a crash.

#include "plugin/korva_expedicao.h"

#include <QString>

namespace host {

// Where the host looks for the plug-in without --plugin: next to the executable (the build tree),
// else in the library folder of an installed tree (bin/ and lib/ side by side under one prefix).
QString defaultPluginPath(const QString &executableDir);

class PluginLoader {
public:
    PluginLoader() = default;
    ~PluginLoader();   // unloads (without LibExit: call libExit() first)
    PluginLoader(const PluginLoader &) = delete;
    PluginLoader &operator=(const PluginLoader &) = delete;

    // Loads the library and resolves DBSync, Ex_F_RExpedicaoV2 and LibExit. False with error()
    // set when the file is missing, is not a loadable library, or lacks an export.
    bool load(const QString &path);
    bool loaded() const { return handle_ != nullptr; }
    const QString &error() const { return error_; }
    const QString &path() const { return path_; }

    void dbSync(void *connectionHandle);
    void openReport(bool modal);
    void libExit();
    // dlclose; false with error() set when the system refuses.
    bool unload();

private:
    void *handle_ = nullptr;
    KorvaDBSyncFn dbSync_ = nullptr;
    KorvaExFRExpedicaoV2Fn openReport_ = nullptr;
    KorvaLibExitFn libExit_ = nullptr;
    QString path_;
    QString error_;
};

} // namespace host
