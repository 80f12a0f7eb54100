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
// is named ".<target name>.<random>.part" and is removed when the object goes without a commit.

#include <QString>

namespace db {

class AtomicFile {
public:
    explicit AtomicFile(QString target);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file (empty); false with errorString() when the folder is not writable.
    bool open();
    const QString &target() const { return target_; }
    const QString &tempPath() const { return temp_; }
    // Flushes the written file to disk and renames it over the target (the previous file's
    // permissions are kept). False with errorString() when it cannot; the target is then untouched.
    bool commit();
    // Removes the temporary file; the target is untouched.
    void discard();
    const QString &errorString() const { return error_; }

private:
    QString target_;
    QString temp_;
    QString error_;
    bool committed_ = false;
};

} // namespace db
