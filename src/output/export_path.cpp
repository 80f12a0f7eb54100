/*
 * Resolves an export path against the current directory and throws unless its folder part is an
 * existing directory.
 */
#include "output/export_path.h"

#include <QDir>
#include <QFileInfo>

namespace output {

void requireExportFolder(const QString &path)
{
    const QDir folder = QFileInfo(path).absoluteDir();
    if (!QFileInfo(folder.path()).isDir())
        throw ExportPathError(QStringLiteral("A pasta \"%1\" não existe.").arg(QDir::toNativeSeparators(folder.path())));
}

} // namespace output
