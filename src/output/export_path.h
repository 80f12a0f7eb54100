#pragma once
// The folder check of an export's target. The writers themselves put a file in place only once it is
// complete (db::AtomicFile); this names the commonest mistake, a folder that is not there, in the
// user's words before anything is written.

#include "common/error.h"

#include <QString>

namespace output {

class ExportPathError : public korva::Error {
public:
    explicit ExportPathError(const QString &msg) : korva::Error(msg) {}
};

// Throws ExportPathError when the folder of `path` does not exist (or is not a folder).
void requireExportFolder(const QString &path);

} // namespace output
