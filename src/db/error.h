#pragma once
// DatabaseError: the one exception type of the data-access layer.
//
// Contract: every failure of a driver, session, database or query is thrown as a DatabaseError
// (a value that cannot be converted is a ConversionError, value.h); both are korva::Error, and
// nothing in db/ reports a failure by a return value or a log line alone. Whoever shows the error
// shows message() unchanged.
#include "common/error.h"

namespace db {

// A database failure. message() is the driver's text unchanged (for Oracle and the embedded host
// database, "ORA-nnnnn: ..."), so that the error dialog can ask the host database to translate it.
class DatabaseError : public korva::Error {
public:
    explicit DatabaseError(const QString &message) : korva::Error(message) {}
};

} // namespace db
