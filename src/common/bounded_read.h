#pragma once
// Files a program is told to read by name, read with a bound: only a regular file is opened for
// reading (a device such as /dev/zero, a pipe or a terminal would never end), and never more than
// a stated size is taken in.
//
// A secret (a password) is read as ssh reads a key: the file may not be readable or writable by
// its group or by others, and only its first line counts (at most kSecretMax bytes).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {

constexpr qint64 kSecretMax = 4096;

// Why reading failed, for the program to word.
struct ReadFailure {
    enum class Kind { CannotOpen, NotRegular, TooLarge, OpenToOthers, Empty };
    Kind kind;
    QString detail;   // the system's reason (CannotOpen), the permissions in octal (OpenToOthers)
};

// Up to `limit` bytes of the regular file `path`; TooLarge when it holds more.
inline std::optional<QByteArray> readBounded(const QString &path, qint64 limit, ReadFailure &failure,
                                             bool secret = false)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failure = {ReadFailure::Kind::CannotOpen, QString::fromLocal8Bit(std::strerror(errno))};
        return std::nullopt;
    }
    struct stat st;
    std::optional<QByteArray> out;
    if (::fstat(fd, &st) != 0) {
        failure = {ReadFailure::Kind::CannotOpen, QString::fromLocal8Bit(std::strerror(errno))};
    } else if (!S_ISREG(st.st_mode)) {
        failure = {ReadFailure::Kind::NotRegular, {}};
    } else if (secret && (st.st_mode & 077) != 0) {
        failure = {ReadFailure::Kind::OpenToOthers, QString::number(st.st_mode & 0777, 8)};
    } else {
        QByteArray data(qsizetype(limit) + 1, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                failure = {ReadFailure::Kind::CannotOpen, QString::fromLocal8Bit(std::strerror(errno))};
                got = -1;
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (got >= 0) {
            data.truncate(got);
            if (!secret && got > limit)
                failure = {ReadFailure::Kind::TooLarge, {}};
            else
                out = data;
        }
    }
    ::close(fd);
    return out;
}

// The first line of a secret file, without its line break and surrounding blanks.
inline std::optional<QString> readSecretLine(const QString &path, ReadFailure &failure)
{
    const std::optional<QByteArray> data = readBounded(path, kSecretMax, failure, true);
    if (!data)
        return std::nullopt;
    const qsizetype eol = data->indexOf('\n');
    if (eol < 0 && data->size() > kSecretMax) {
        failure = {ReadFailure::Kind::TooLarge, {}};
        return std::nullopt;
    }
    const QString line = QString::fromUtf8(eol < 0 ? *data : data->left(eol)).trimmed();
    if (line.isEmpty()) {
        failure = {ReadFailure::Kind::Empty, {}};
        return std::nullopt;
    }
    return line;
}

// The failure in Portuguese or English, naming the file.
inline QString readFailureText(const QString &path, const ReadFailure &f, bool english, qint64 limit = kSecretMax)
{
    switch (f.kind) {
    case ReadFailure::Kind::CannotOpen:
        return english ? QStringLiteral("cannot read %1: %2").arg(path, f.detail)
                       : QStringLiteral("não foi possível ler %1: %2").arg(path, f.detail);
    case ReadFailure::Kind::NotRegular:
        return english ? QStringLiteral("%1 is not a regular file (a device, a pipe or a folder)").arg(path)
                       : QStringLiteral("%1 não é um arquivo comum (é um dispositivo, um pipe ou uma pasta)").arg(path);
    case ReadFailure::Kind::TooLarge:
        return english ? QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(limit)
                       : QStringLiteral("%1 passa de %2 bytes").arg(path).arg(limit);
    case ReadFailure::Kind::OpenToOthers:
        return english ? QStringLiteral("%1 may be read or changed by other users (permissions %2); make it private "
                                        "with chmod 600 %1")
                             .arg(path, f.detail)
                       : QStringLiteral("%1 pode ser lido ou alterado por outros usuários (permissões %2); deixe-o "
                                        "só seu com chmod 600 %1")
                             .arg(path, f.detail);
    case ReadFailure::Kind::Empty:
        return english ? QStringLiteral("%1 holds no password on its first line").arg(path)
                       : QStringLiteral("%1 não traz a senha na primeira linha").arg(path);
    }
    return QString();
}

} // namespace korva
