#pragma once
// Database files of the embedded engine as files: failures in words, a finished file moved into place.

#include <QString>

struct sqlite3;

namespace db {

// SQLite's message for the last failure on `handle` (or `message`), with the system's cause in
// words where a file operation failed: "disk I/O error (file larger than the allowed limit)".
QString sqliteFailureText(sqlite3 *handle, const QString &message = QString());

// Moves the finished database file `built` over `target` (its links followed). A database some
// connection has open is never replaced (its programs would go on with the old file's -wal and
// -shm beside the new one): DatabaseError saying so. While the move happens the old file is held
// alone (out of write-ahead logging, exclusively locked); a file that is not a database is replaced.
void replaceDatabaseFile(const QString &built, const QString &target);

} // namespace db
