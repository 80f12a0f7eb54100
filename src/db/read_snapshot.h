#pragma once
// One run, one snapshot: from beginReadSnapshot() on, every statement of the connection reads the
// database as it was when the snapshot began (a read transaction), until endReadSnapshot() or the
// connection closes, so that a run's outputs, totals and pages agree while other programs write.
// For runs that only read. The embedded database takes the snapshot at once (WAL: readers never
// block writers); through ODBC the transaction asks for serializable isolation: on Oracle every
// query of it then sees the data as of its start (the default read consistency is per statement).

#include "db/driver.h"

namespace db {

// withTwin: the embedded database also opens a second connection reading the same snapshot, for a
// query of the run on another thread (none when writers keep committing while it starts, or
// through ODBC).
void beginReadSnapshot(ConnectionHandle connection, bool withTwin = false);
void endReadSnapshot(ConnectionHandle connection);
// The twin of a snapshot begun with one, until the snapshot ends; nullptr otherwise. Used by one
// thread at a time, never by the thread of its connection while that one reads.
ConnectionHandle snapshotTwin(ConnectionHandle connection);

} // namespace db
