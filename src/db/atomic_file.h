#pragma once
// An output file written beside its target and moved into place only when complete: a run that is
// killed or fails midway leaves the previous file (or none) at the target, never a truncated one.
//
//   db::AtomicFile out(path);
//   if (!out.open()) throw MyError(out.errorString());
//   write everything to out.tempPath() ...
//   if (!out.commit()) throw MyError(out.errorString());
//
// The temporary file lies in the target's folder (so the final rename never crosses file systems),
// is named ".<target name>.<random>.part" and is removed when the object goes without a commit,
// and by the handler of installTempFileCleanup() when the process is interrupted.
//
// A target that exists and is not a regular file (a device, a pipe) is refused, never replaced; so
// is a write-protected file, as cp refuses it. A symbolic link is written through: the file it
// points to is replaced (atomically, beside it), never the link. While it is written the temporary
// file is locked; open() removes such files of the same target left by a killed run (unlocked,
// ours, older than a minute).

#include <QList>
#include <QString>

class QFileDevice;

namespace db {

class AtomicFile {
public:
    explicit AtomicFile(QString target);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file (empty); false with errorString() when the target cannot be
    // written (see above) or the folder is not writable.
    bool open();
    const QString &target() const { return target_; }
    // The file that is replaced: the target with its symbolic links followed.
    const QString &finalPath() const { return final_; }
    const QString &tempPath() const { return temp_; }
    // Flushes the written file to disk and renames it over the target (the previous file's
    // permissions are kept). False with errorString() when it cannot; the target is then untouched
    // and the temporary file removed.
    bool commit();
    // Removes the temporary file; the target is untouched.
    void discard();
    const QString &errorString() const { return error_; }

    // The reason a target cannot be written, or empty when it can (see above). Does not create it.
    static QString checkTarget(const QString &target);

private:
    void sweepStaleTempFiles() const;

    QString target_;
    QString final_;
    QString temp_;
    QString error_;
    int lockFd_ = -1;
    bool committed_ = false;
};

// `path` with its symbolic links followed (also a dangling last one: the file it would create).
QString resolveLinks(const QString &path);

// Writes `bytes` as `dir`/`name` without following a link planted under that name: the file is
// written beside it and renamed over the name (a link there is replaced, the file it points to is
// untouched). Returns the reason it could not be written, or empty.
QString writeFileNoFollow(const QString &dir, const QString &name, const QByteArray &bytes);


// Messages of the file layer: Portuguese unless a program asks for English (korva-sql,
// korva-contracts, whose other messages are English).
void useEnglishFileMessages(bool english);
bool englishFileMessages();

// What a failed write means, in words: "disco cheio", "sem permissão", ... from the error number
// (errno) saved right after the failing call, else from the device's own error text; `folder`
// (the written file's folder) tells a full disk when neither says more.
QString writeFailureReason(int savedErrno, const QFileDevice *device = nullptr, const QString &folder = QString());

// Temporary files of unfinished outputs, removed on SIGINT, SIGTERM and SIGHUP before the signal
// ends the process as it would have. Programs call installTempFileCleanup() once at start;
// registration is what AtomicFile does itself (at most 32 files at a time; paths are copied).
void installTempFileCleanup();
void registerTempFile(const QString &path);
void unregisterTempFile(const QString &path);

// Output paths of one run checked against each other and the run's input files before anything
// runs: the same file under two options (same name, a link, another name of the same file) is an
// error naming both options. Each entry: (option, path); empty paths are skipped.
struct NamedPath {
    QString option;
    QString path;
};
QString conflictingPaths(const QList<NamedPath> &outputs, const QList<NamedPath> &inputs);

// The database file and the files SQLite keeps beside it (-wal, -shm, -journal), under the name
// given and under the name its links lead to, each labelled for messages ("--db", "--db (-wal)").
QList<NamedPath> databaseFiles(const QString &option, const QString &database);

} // namespace db
