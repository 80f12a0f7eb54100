#include "db/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>
#include <system_error>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace db {

AtomicFile::AtomicFile(QString target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile()
{
    if (!committed_)
        discard();
}

bool AtomicFile::open()
{
    discard();
    committed_ = false;
    error_.clear();
    if (target_.isEmpty()) {
        error_ = QStringLiteral("No file name was given");
        return false;
    }
    const QFileInfo info(target_);
    if (info.isDir()) {
        error_ = QStringLiteral("\"%1\" is a folder").arg(target_);
        return false;
    }
    const QString dir = info.absolutePath();
    if (!QFileInfo(dir).isDir()) {
        error_ = QStringLiteral("The folder \"%1\" does not exist").arg(dir);
        return false;
    }
    // NewOnly creates the file with the process's default permissions and never opens a file that
    // exists (another run's temporary file, a link planted under the name).
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = QDir(dir).filePath(
            QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(QRandomGenerator::system()->generate64(), 0, 36));
        QFile f(candidate);
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            f.close();
            temp_ = candidate;
            return true;
        }
        if (!QFileInfo::exists(candidate)) {   // not a clash of names: the folder refuses
            error_ = QStringLiteral("Cannot write in the folder \"%1\": %2").arg(dir, f.errorString());
            return false;
        }
    }
    error_ = QStringLiteral("Cannot create a temporary file in \"%1\"").arg(dir);
    return false;
}

bool AtomicFile::commit()
{
    if (temp_.isEmpty()) {
        error_ = QStringLiteral("\"%1\" was not written").arg(target_);
        return false;
    }
    {
        // The data reaches the disk before the name does, so a crash right after the rename cannot
        // leave an empty file under the target's name.
        QFile f(temp_);
        if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) || !f.flush()) {
            error_ = QStringLiteral("Cannot write \"%1\": %2").arg(target_, f.errorString());
            return false;
        }
#ifdef Q_OS_UNIX
        ::fsync(f.handle());
#endif
    }
    if (QFileInfo::exists(target_))
        QFile::setPermissions(temp_, QFile::permissions(target_));
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp_).toStdString(), QFile::encodeName(target_).toStdString(), ec);
    if (ec) {
        error_ = QStringLiteral("Cannot write \"%1\": %2").arg(target_, QString::fromLocal8Bit(ec.message().c_str()));
        return false;
    }
    temp_.clear();
    committed_ = true;
    return true;
}

void AtomicFile::discard()
{
    if (!temp_.isEmpty())
        QFile::remove(temp_);
    temp_.clear();
}

} // namespace db
