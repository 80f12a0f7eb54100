#include "plugin_loader.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace host {

QString defaultPluginPath(const QString &executableDir)
{
    const QString name = QStringLiteral("libkorva_expedicao.so");
    const QDir bin(executableDir);
    if (QFileInfo::exists(bin.filePath(name)))
        return bin.filePath(name);
    const QString installed = QDir::cleanPath(bin.filePath(QStringLiteral(KORVA_BIN_TO_LIB "/") + name));
    return QFileInfo::exists(installed) ? installed : bin.filePath(name);
}

PluginLoader::~PluginLoader()
{
    unload();
}

bool PluginLoader::load(const QString &path)
{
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
    dlerror();
    handle_ = dlopen(QFile::encodeName(info.absoluteFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char *why = dlerror();
        error_ = QStringLiteral("Não foi possível carregar a biblioteca %1: %2")
                     .arg(path, QString::fromLocal8Bit(why ? why : "motivo desconhecido"));
        return false;
    }
    struct Export {
        const char *name;
        void **target;
    };
    void *fns[3] = {};
    const Export exports[] = {{"DBSync", &fns[0]}, {"Ex_F_RExpedicaoV2", &fns[1]}, {"LibExit", &fns[2]}};
    for (const Export &e : exports) {
        dlerror();
        *e.target = dlsym(handle_, e.name);
        if (!*e.target) {
            error_ = QStringLiteral("A biblioteca %1 não é o relatório de expedição: falta a função %2.")
                         .arg(path, QString::fromLatin1(e.name));
            dlclose(handle_);
            handle_ = nullptr;
            return false;
        }
    }
    dbSync_ = reinterpret_cast<KorvaDBSyncFn>(fns[0]);
    openReport_ = reinterpret_cast<KorvaExFRExpedicaoV2Fn>(fns[1]);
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
    dbSync_ = nullptr;
    openReport_ = nullptr;
    libExit_ = nullptr;
    if (!handle_)
        return true;
    void *h = handle_;
    handle_ = nullptr;
    if (dlclose(h) != 0) {
        const char *why = dlerror();
        error_ = QStringLiteral("Não foi possível descarregar a biblioteca: %1").arg(QString::fromLocal8Bit(why ? why : ""));
        return false;
    }
    return true;
}

} // namespace host
