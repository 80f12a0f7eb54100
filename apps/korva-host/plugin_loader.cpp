/*
 * Opens plug-in libraries, resolves their entry points and forwards calls to them.
 * loadReportPlugins builds the list of loaders, and syncReportPlugins passes the session's
 * connection to each of them in turn. The resolved functions are usable only while the library is
 * open, so unload() clears them before dlclose, and the forwarding methods do nothing when no
 * library is loaded.
 */
#include "plugin_loader.h"

#include "host_session.h"
#include "report_table.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace host {

QString defaultPluginPath(const QString &executableDir, const QString &name)
{
    const QDir bin(executableDir);
    if (QFileInfo::exists(bin.filePath(name)))
        return bin.filePath(name);
    const QString installed = QDir::cleanPath(bin.filePath(QStringLiteral(KORVA_BIN_TO_LIB "/") + name));
    // When neither file exists the path beside the executable is returned, and load() then fails
    // with a message that names it.
    return QFileInfo::exists(installed) ? installed : bin.filePath(name);
}

PluginLoader::~PluginLoader()
{
    unload();
}

bool PluginLoader::load(const QString &path, const plugin::ReportPlugin &row)
{
    return load(path, std::vector<const plugin::ReportPlugin *>{&row});
}

bool PluginLoader::load(const QString &path, const std::vector<const plugin::ReportPlugin *> &candidates)
{
    // A loader can be used again: the earlier library is closed first, which also nulls the
    // function pointers, so each failure below leaves the loader unloaded.
    unload();
    error_.clear();
    path_ = path;
    const QFileInfo info(path);
    if (!info.exists()) {
        error_ = QStringLiteral("Biblioteca do relatório não encontrada: %1").arg(path);
        return false;
    }
    if (!info.isFile()) {
        error_ = QStringLiteral("%1 não é um arquivo de biblioteca.").arg(path);
        return false;
    }
    // Discards an older error text, so that the one read after dlopen belongs to this call.
    dlerror();
    // The absolute path contains a slash, so dlopen opens this very file and does not search the
    // library path. RTLD_NOW makes unresolved functions fail here, not at their first call, and
    // RTLD_LOCAL keeps the DBSync and LibExit of one plug-in out of the symbol lookup of the
    // others.
    handle_ = dlopen(QFile::encodeName(info.absoluteFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char *why = dlerror();
        error_ = QStringLiteral("Não foi possível carregar a biblioteca %1: %2")
                     .arg(path, QString::fromLocal8Bit(why ? why : "motivo desconhecido"));
        return false;
    }
    // The library is opened (and starts) once; its row is the first candidate whose opening
    // export it has.
    auto symbol = [this](const char *name) {
        dlerror();
        return dlsym(handle_, name);
    };
    const plugin::ReportPlugin *row = nullptr;
    void *open = nullptr;
    QStringList tried;
    for (const plugin::ReportPlugin *c : candidates) {
        // The order of the candidates decides. If the library lacks the first one's export but has
        // the second's, the first name goes into tried and the second row is taken; a library with
        // both gets the first row.
        if ((open = symbol(c->openExport))) {
            row = c;
            break;
        }
        tried << QString::fromLatin1(c->openExport);
    }
    void *fns[3] = {symbol("DBSync"), open, symbol("LibExit")};
    // DBSync is named before LibExit, and the opening exports only when both of these are present.
    // With two candidates that message joins the two tried names with "ou".
    const char *missing = !fns[0] ? "DBSync" : !fns[2] ? "LibExit" : nullptr;
    if (missing || !row) {
        // A single candidate tells which report was expected, so its caption can be shown;
        // otherwise a general wording stands in for it.
        const QString caption = candidates.size() == 1 ? QString::fromUtf8(candidates.front()->caption)
                                                       : QStringLiteral("de relatório");
        error_ = QStringLiteral("A biblioteca %1 não é o plug-in \"%2\": falta a função %3.")
                     .arg(path, caption,
                          missing ? QString::fromLatin1(missing) : tried.join(QStringLiteral(" ou ")));
        dlclose(handle_);
        handle_ = nullptr;
        return false;
    }
    // The members are set only after all three functions were found, so a loaded plug-in has no
    // null entry point.
    dbSync_ = reinterpret_cast<KorvaDBSyncFn>(fns[0]);
    openReport_ = reinterpret_cast<KorvaOpenReportFn>(fns[1]);
    row_ = row;
    libExit_ = reinterpret_cast<KorvaLibExitFn>(fns[2]);
    return true;
}

void PluginLoader::dbSync(void *connectionHandle)
{
    if (dbSync_)
        dbSync_(nullptr, connectionHandle, nullptr);
}

void PluginLoader::openReport(bool modal)
{
    if (openReport_)
        openReport_(nullptr, modal);
}

void PluginLoader::libExit()
{
    if (libExit_)
        libExit_();
}

bool PluginLoader::unload()
{
    // row_ keeps its old value, but row() returns null as soon as handle_ is null.
    dbSync_ = nullptr;
    openReport_ = nullptr;
    libExit_ = nullptr;
    if (!handle_)
        return true;
    // The handle is forgotten before dlclose, so a refused close still leaves the loader unloaded
    // and the destructor does not try again.
    void *h = handle_;
    handle_ = nullptr;
    if (dlclose(h) != 0) {
        const char *why = dlerror();
        error_ = QStringLiteral("Não foi possível descarregar a biblioteca: %1").arg(QString::fromLocal8Bit(why ? why : ""));
        return false;
    }
    return true;
}

bool loadReportPlugins(const std::vector<HostReport> &rows, const QStringList &paths, const QString &executableDir,
                       LoadedPlugins &out, QString &error)
{
    out.clear();
    auto add = [&](const QString &path, const std::vector<const plugin::ReportPlugin *> &candidates) {
        auto loader = std::make_unique<PluginLoader>();
        if (!loader->load(path, candidates)) {
            error = loader->error();
            return false;
        }
        out.push_back(std::move(loader));
        return true;
    };
    bool ok = true;
    if (paths.isEmpty()) {
        for (const HostReport &r : rows)
            if (!(ok = add(defaultPluginPath(executableDir, QString::fromUtf8(r.plugin.library)), {&r.plugin})))
                break;
    } else {
        for (const QString &path : paths) {
            // A file named like a row's library is tried against that row alone, so a wrong file
            // under that name fails. A renamed file is tried against all rows and recognised by
            // its export.
            const HostReport *named = nullptr;
            for (const HostReport &r : rows)
                if (QFileInfo(path).fileName() == QString::fromUtf8(r.plugin.library))
                    named = &r;
            std::vector<const plugin::ReportPlugin *> candidates;
            for (const HostReport &r : rows)
                if (!named || named == &r)
                    candidates.push_back(&r.plugin);
            ok = add(path, candidates);
            if (!ok)
                break;
        }
    }
    // All or nothing: one failure destroys the loaders already in the list, which closes their
    // libraries. DBSync has not been called on them by then.
    if (!ok)
        out.clear();
    return ok;
}

void syncReportPlugins(const LoadedPlugins &plugins, HostSession &session)
{
    // For two plug-ins the order is sync, remove, write, sync, remove. If writing throws, the
    // earlier plug-ins stay synchronised and the later ones are not reached.
    for (size_t i = 0; i < plugins.size(); ++i) {
        if (i > 0)
            session.writeHandOverRows();
        plugins[i]->dbSync(session.handle());
        session.removeHandOverRows();
    }
}

} // namespace host
