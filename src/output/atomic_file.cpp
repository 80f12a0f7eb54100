#include "output/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace output {

void writeAtomically(const QString &path, const std::function<void(const QString &partial)> &write)
{
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        throw AtomicFileError(QStringLiteral("A pasta \"%1\" não existe.").arg(QDir::toNativeSeparators(folder.path())));
    // Reserve a unique name in the same folder (same file system, so the rename is atomic).
    QTemporaryFile reserve(folder.filePath(QStringLiteral(".%1.XXXXXX.part").arg(target.fileName())));
    reserve.setAutoRemove(false);
    if (!reserve.open())
        throw AtomicFileError(QStringLiteral("Não é possível gravar na pasta \"%1\": %2")
                                  .arg(QDir::toNativeSeparators(folder.path()), reserve.errorString()));
    const QString partial = reserve.fileName();
    reserve.close();
    try {
        write(partial);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    // The temporary name was created private to the user; the export gets the permissions of the
    // file it replaces, or the usual ones of a new file.
    QFile::setPermissions(partial, target.exists() ? QFile::permissions(path)
                                                   : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                         | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray from = QFile::encodeName(partial), to = QFile::encodeName(target.absoluteFilePath());
    if (std::rename(from.constData(), to.constData()) != 0) {
        QFile::remove(partial);
        throw AtomicFileError(QStringLiteral("Não é possível gravar o arquivo \"%1\".").arg(QDir::toNativeSeparators(path)));
    }
}

} // namespace output
