#pragma once
// The folder check of an export's target. The writers themselves put a file in place only once it is
// complete (db::AtomicFile); this names the commonest mistake, a folder that is not there, in the
// user's words before anything is written.

#include <QString>
#include <stdexcept>

namespace output {

class ExportPathError : public std::runtime_error {
public:
    explicit ExportPathError(const QString &msg) : std::runtime_error(msg.toStdString()), msg_(msg) {}
    const QString &message() const { return msg_; }
private:
    QString msg_;
};

// Throws ExportPathError when the folder of `path` does not exist (or is not a folder).
void requireExportFolder(const QString &path);

} // namespace output
