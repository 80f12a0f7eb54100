#pragma once
#include "common/error.h"

namespace db {

// A database failure. message() is the driver's text unchanged (for Oracle and the embedded host
// database, "ORA-nnnnn: ..."), so that the error dialog can ask the host database to translate it.
class DatabaseError : public korva::Error {
public:
    explicit DatabaseError(const QString &message) : korva::Error(message) {}
};

} // namespace db
