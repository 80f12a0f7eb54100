/*
 * Writes files so that a reader finds the old content or the complete new one. AtomicFile::open
 * creates a locked temporary file in the target's folder, the caller fills it, and commit syncs it
 * and renames it over the target; discard or the destructor removes it otherwise. Temporary paths
 * are also kept in a fixed table, from which a signal handler deletes them if the process is
 * stopped. Further functions word write errors and detect when two given paths lead to the same
 * file.
 */
#include "db/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace db {

namespace {

std::atomic<bool> g_english{false};

QString say(const char *pt, const char *en)
{
    return QString::fromUtf8(g_english.load() ? en : pt);
}

bool statOf(const QString &path, struct stat &st)
{
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

// The temporary files the signal handler removes: fixed slots, no allocation in the handler.
constexpr int kSlots = 32;
constexpr size_t kPathMax = 4096;
// A slot goes from 0 to 1 to 2 as it is filled and back to 0 when released. The handler reads only
// slots in state 2, so it does not see a path that is half copied.
std::atomic<int> g_slotState[kSlots];   // 0 free, 1 being filled, 2 holds a path
char g_slotPath[kSlots][kPathMax];

// May run between any two instructions, so it keeps to atomics and calls allowed in a signal
// handler. Restoring the default action and raising the signal again lets the process end by that
// signal, as its parent expects.
extern "C" void removeTempFilesAndReraise(int sig)
{
    for (int i = 0; i < kSlots; ++i)
        if (g_slotState[i].load() == 2)
            ::unlink(g_slotPath[i]);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

} // namespace

void useEnglishFileMessages(bool english) { g_english = english; }
bool englishFileMessages() { return g_english; }

// Tries the most telling source first: a known error number, then the state of the disk and the
// size limit, then the device's own text, and last the system's text for the number. Pass errno as
// saved right after the failure, since later calls may change it. An empty folder skips the disk
// test, a null device the two device tests.
QString writeFailureReason(int savedErrno, const QFileDevice *device, const QString &folder)
{
    switch (savedErrno) {
    case ENOSPC: return say("disco cheio", "disk full");
#ifdef EDQUOT
    case EDQUOT: return say("cota de disco esgotada", "disk quota exceeded");
#endif
    case EFBIG: return say("arquivo maior que o limite permitido", "file larger than the allowed limit");
    case EACCES:
    case EPERM: return say("sem permissão", "permission denied");
    case EROFS: return say("sistema de arquivos somente leitura", "read-only file system");
    case EIO: return say("erro de entrada e saída no disco", "input/output error on the disk");
    case ENOENT: return say("arquivo ou pasta não encontrado", "no such file or folder");
    default: break;
    }
    // The error number is lost when the failure came out of a buffer flushed later: the disk and
    // the file-size limit tell what it was.
    if (!folder.isEmpty()) {
        struct statvfs vfs;
        if (::statvfs(QFile::encodeName(folder).constData(), &vfs) == 0 && vfs.f_bavail == 0)
            return say("disco cheio", "disk full");
    }
    if (const auto *file = qobject_cast<const QFile *>(device)) {
        struct rlimit lim;
        // The block that failed is not part of the file's size, so being within 65536 bytes of the
        // limit counts as reaching it: with a limit of 1048576, a file of 983040 bytes or more
        // does.
        if (::getrlimit(RLIMIT_FSIZE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY
            && QFileInfo(file->fileName()).size() + 65536 >= qint64(lim.rlim_cur))
            return say("arquivo maior que o limite permitido", "file larger than the allowed limit");
    }
    if (device && device->error() != QFileDevice::NoError) {
        const QString text = device->errorString();
        // Qt's catch-all text explains nothing, so the error number gets its turn instead.
        if (!text.isEmpty() && text != QLatin1String("Unknown error"))
            return text;
    }
    if (savedErrno != 0)
        return QString::fromLocal8Bit(std::strerror(savedErrno));
    return say("erro de gravação", "write error");
}

void installTempFileCleanup()
{
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old;
        if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
            continue;   // ignored or handled by someone else: left alone
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = removeTempFilesAndReraise;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, nullptr);
    }
    // A file-size limit (ulimit -f) fails the write with EFBIG, reported in words like a full disk,
    // instead of killing the process halfway.
    struct sigaction xfsz;
    if (::sigaction(SIGXFSZ, nullptr, &xfsz) == 0 && xfsz.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}

void registerTempFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    // The path and its closing zero must fit in the slot. A longer path is left out, as is one
    // that finds all slots taken: the file is still written, but a signal would leave it behind.
    if (native.size() >= qsizetype(kPathMax))
        return;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        // The exchange claims the slot in one step, so two threads cannot fill the same one.
        if (g_slotState[i].compare_exchange_strong(expected, 1)) {
            // The path is complete before the state becomes 2; the other order would let the
            // handler unlink a partial name. The extra byte is the closing zero.
            std::memcpy(g_slotPath[i], native.constData(), size_t(native.size()) + 1);
            g_slotState[i] = 2;
            return;
        }
    }
}

void unregisterTempFile(const QString &path)
{
    // Built just as in registerTempFile, because the slot is found by comparing the bytes.
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    for (int i = 0; i < kSlots; ++i) {
        if (g_slotState[i].load() == 2 && std::strcmp(g_slotPath[i], native.constData()) == 0) {
            g_slotState[i] = 0;
            return;
        }
    }
}

// Returns an empty string when the target may be written, otherwise the reason in words. A target
// that does not exist is accepted as long as its folder does.
QString AtomicFile::checkTarget(const QString &target)
{
    if (target.isEmpty())
        return say("nenhum nome de arquivo foi dado", "No file name was given");
    const QByteArray native = QFile::encodeName(target);
    struct stat st;
    // stat follows links, so a link is judged by the file it leads to.
    if (::stat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return say("\"%1\" é uma pasta", "\"%1\" is a folder").arg(target);
        if (!S_ISREG(st.st_mode))
            return say("\"%1\" não é um arquivo comum (dispositivo, pipe ou socket) e não será substituído",
                       "\"%1\" is not a regular file (a device, pipe or socket) and is not replaced")
                .arg(target);
        // As cp: a file the user may not write is not written. Root may write anything, so for
        // root a file with no write permission for anyone counts as protected.
        const bool denied = ::access(native.constData(), W_OK) != 0
                            || (::geteuid() == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0);
        if (denied)
            return say("\"%1\" está protegido contra gravação (sem permissão)",
                       "\"%1\" is write-protected (permission denied)")
                .arg(target);
    }
    const QString dir = QFileInfo(target).absolutePath();
    if (!QFileInfo(dir).isDir())
        return say("a pasta \"%1\" não existe", "The folder \"%1\" does not exist").arg(dir);
    return QString();
}

// Follows a link in the last part of the path, so that a rename replaces the file behind it and
// not the link. A relative link counts from its own folder: /a/l pointing to ../b/f gives /b/f.
// The target need not exist. After 40 hops it stops, so links in a circle cannot hang it.
QString resolveLinks(const QString &path)
{
    QString p = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40 && !p.isEmpty(); ++hops) {
        const QByteArray native = QFile::encodeName(p);
        struct stat st;
        if (::lstat(native.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(native.constData(), buf, sizeof buf);
        // A result that fills the buffer may have been cut short, so it is not followed.
        if (n <= 0 || size_t(n) >= sizeof buf)
            break;
        const QString link = QFile::decodeName(QByteArray(buf, qsizetype(n)));
        p = QDir::cleanPath(link.startsWith(QLatin1Char('/')) ? link
                                                              : QFileInfo(p).absolutePath() + QLatin1Char('/') + link);
    }
    return p;
}

// target_ keeps the name as given, for messages; final_ is the path that gets replaced. final_ is
// computed from the member, so target_ must stay declared before it.
AtomicFile::AtomicFile(QString target) : target_(std::move(target)), final_(resolveLinks(target_)) {}

AtomicFile::~AtomicFile()
{
    if (!committed_)
        discard();
}

bool AtomicFile::open()
{
    // Opening again drops an unfinished temporary file and its lock first.
    discard();
    committed_ = false;
    error_ = checkTarget(target_);
    if (!error_.isEmpty())
        return false;
    const QFileInfo info(final_);
    const QString dir = info.absolutePath();
    sweepStaleTempFiles();
    // O_EXCL|O_NOFOLLOW never opens a file that exists (another run's temporary file, a link
    // planted under the name); the lock tells a running writer's file from one a killed run left.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // The file lies in the target's own folder because rename cannot cross file systems.
        // sweepStaleTempFiles recognises this name pattern, so the two must change together.
        const QString candidate = QDir(dir).filePath(
            QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(QRandomGenerator::system()->generate64(), 0, 36));
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            registerTempFile(candidate);
            ::flock(fd, LOCK_EX | LOCK_NB);
            // Kept open until commit or discard, since closing it would release the lock that
            // marks the file as in use.
            lockFd_ = fd;
            temp_ = candidate;
            return true;
        }
        const int e = errno;
        if (e != EEXIST) {   // not a clash of names: the folder refuses
            error_ = say("não foi possível gravar na pasta \"%1\": %2", "Cannot write in the folder \"%1\": %2")
                         .arg(dir, writeFailureReason(e, nullptr, dir));
            return false;
        }
    }
    error_ = say("não foi possível criar um arquivo temporário em \"%1\"", "Cannot create a temporary file in \"%1\"")
                 .arg(dir);
    return false;
}

// Deletes what killed runs left for this same target. A file must match the name pattern, be a
// regular file of this user, be at least 60 seconds old and be unlocked; failures are passed over,
// as the new write does not depend on them.
void AtomicFile::sweepStaleTempFiles() const
{
    const QFileInfo info(final_);
    const QByteArray prefix = QFile::encodeName(QLatin1Char('.') + info.fileName() + QLatin1Char('.'));
    DIR *d = ::opendir(QFile::encodeName(info.absolutePath()).constData());
    if (!d)
        return;
    const int dfd = ::dirfd(d);
    const time_t now = ::time(nullptr);
    while (const dirent *e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (!name.startsWith(prefix) || !name.endsWith(".part"))
            continue;
        // The 5 is the length of ".part". For the target a.txt, ".a.txt.k3z.part" has 15
        // characters and a prefix of 7, which leaves the 3 of "k3z".
        const QByteArray middle = name.mid(prefix.size(), name.size() - prefix.size() - 5);
        bool ours = !middle.isEmpty();
        for (char c : middle)
            ours = ours && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'));
        struct stat st;
        // The age limit covers the moment in which another run has created its file but not yet
        // locked it.
        if (!ours || ::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid() || now - st.st_mtime < 60)
            continue;
        // O_NONBLOCK keeps the open from hanging should the name have become a pipe since the
        // check.
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)   // no run holds it: left by one that was killed
            ::unlinkat(dfd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

bool AtomicFile::commit()
{
    // Empty when open() failed or was not called, or when the file was already committed or
    // discarded.
    if (temp_.isEmpty()) {
        error_ = say("\"%1\" não foi gravado", "\"%1\" was not written").arg(target_);
        return false;
    }
    const QString dir = QFileInfo(final_).absolutePath();
    // Takes the error number as an argument because discard() makes system calls that may change
    // errno.
    auto failed = [&](int e) {
        error_ = say("não foi possível gravar \"%1\": %2", "Cannot write \"%1\": %2")
                     .arg(target_, writeFailureReason(e, nullptr, dir));
        discard();
        return false;
    };
    // The data reaches the disk before the name does, so a crash right after the rename cannot
    // leave an empty file under the target's name. A delayed write error shows here too.
    const int fd = ::open(QFile::encodeName(temp_).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    if (::fsync(fd) != 0) {
        // Saved before close(), which may overwrite it.
        const int e = errno;
        if (e != EINVAL && e != EROFS) {   // a file system without fsync is no failure
            ::close(fd);
            return failed(e);
        }
    }
    if (::close(fd) != 0)
        return failed(errno);
    // The target may have appeared or changed since open(): checked again right before the rename.
    const QString why = checkTarget(target_);
    if (!why.isEmpty()) {
        error_ = why;
        discard();
        return false;
    }
    struct stat st;
    // A replaced file passes its permission bits on to the new one; the mask strips the file type.
    // A new target keeps the mode it was created with.
    if (statOf(final_, st))
        ::chmod(QFile::encodeName(temp_).constData(), st.st_mode & 07777);
    if (::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(final_).constData()) != 0)
        return failed(errno);
    // Released only after the rename: a signal arriving earlier still finds the path and removes
    // the temporary file.
    unregisterTempFile(temp_);
    temp_.clear();
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
    committed_ = true;
    return true;
}

// Removes the file before giving up its slot and its lock, so a signal in between still finds the
// path. A second call finds both members cleared and does nothing.
void AtomicFile::discard()
{
    if (!temp_.isEmpty()) {
        QFile::remove(temp_);
        unregisterTempFile(temp_);
    }
    temp_.clear();
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
}

// Writes the bytes under a temporary name and renames it to name, returning an empty string or the
// reason for failure. Unlike AtomicFile it replaces a link instead of writing through it, and does
// not take over the old file's permissions. Create, rename and delete all go through the open
// folder descriptor, so they stay in that folder even if its path is changed meanwhile.
QString writeFileNoFollow(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return writeFailureReason(errno, nullptr, dir);
    QByteArray temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = QFile::encodeName(QStringLiteral(".%1.%2.part").arg(name).arg(QRandomGenerator::system()->generate64(), 0, 36));
        fd = ::openat(dfd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int e = errno;
        ::close(dfd);
        return writeFailureReason(e, nullptr, dir);
    }
    const QString path = QDir(dir).filePath(QFile::decodeName(temp));
    registerTempFile(path);
    qsizetype done = 0;
    int e = 0;
    while (done < bytes.size() && e == 0) {
        // A write may take only part of the data: if 4 of 10 bytes go out, the next call offers
        // the other 6. An interrupted call is simply repeated.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno != EINTR)
            e = errno;
        else if (n > 0)
            done += n;
    }
    // From here on e keeps the first error; the later steps do not overwrite it, and the rename
    // happens only while it is 0.
    if (e == 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        e = errno;
    if (::close(fd) != 0 && e == 0)
        e = errno;
    // renameat replaces the directory entry itself: a link under the name is never followed.
    if (e == 0 && ::renameat(dfd, temp.constData(), dfd, QFile::encodeName(name).constData()) != 0)
        e = errno;
    if (e != 0)
        ::unlinkat(dfd, temp.constData(), 0);
    unregisterTempFile(path);
    ::close(dfd);
    return e == 0 ? QString() : writeFailureReason(e, nullptr, dir);
}

namespace {

// Two paths name the same file when they are the same inode (existing files) or, for files still
// to be written, the same name in the same real folder.
QString identity(const QString &given)
{
    const QString path = resolveLinks(given);
    struct stat st;
    // Hard links share an inode, so two names of one file match here. The prefixes keep this kind
    // of key apart from the name kind below.
    if (statOf(path, st))
        return QStringLiteral("inode:%1:%2").arg(qulonglong(st.st_dev)).arg(qulonglong(st.st_ino));
    const QFileInfo info(path);
    // Empty when the folder does not exist; the absolute path as spelled is used then.
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QStringLiteral("name:") + (dir.isEmpty() ? info.absolutePath() : dir) + QLatin1Char('/') + info.fileName();
}

} // namespace

// Compares each output with the inputs and with the outputs before it, and reports the first
// clash; inputs are not compared with each other. An empty path is skipped. Call it before
// anything is written, as the message says that nothing was.
QString conflictingPaths(const QList<NamedPath> &outputs, const QList<NamedPath> &inputs)
{
    QList<std::pair<QString, const NamedPath *>> seen;
    for (const NamedPath &in : inputs)
        if (!in.path.isEmpty())
            seen.append({identity(in.path), &in});
    for (const NamedPath &out : outputs) {
        if (out.path.isEmpty())
            continue;
        const QString id = identity(out.path);
        for (const auto &[otherId, other] : seen) {
            if (otherId == id)
                return say("%1 e %2 são o mesmo arquivo (%3): nada foi gravado",
                           "%1 and %2 are the same file (%3): nothing was written")
                    .arg(other->option, out.option, out.path);
        }
        seen.append({id, &out});
    }
    return QString();
}

QList<NamedPath> databaseFiles(const QString &option, const QString &database)
{
    QList<NamedPath> files;
    if (database.isEmpty())
        return files;
    // The side files are listed beside the name as given and beside the file a link leads to.
    // Without a link entries may repeat, which does no harm when the list is passed to
    // conflictingPaths as inputs.
    for (const QString &name : {database, resolveLinks(database)}) {
        files.append({option, name});
        for (const char *side : {"-wal", "-shm", "-journal"})
            files.append({QStringLiteral("%1 (%2)").arg(option, QLatin1String(side)), name + QLatin1String(side)});
    }
    return files;
}

} // namespace db
