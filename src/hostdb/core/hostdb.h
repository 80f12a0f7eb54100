#pragma once
// Embedded host database: a SQLite file with the host's schemas, its packages written in C++ and the
// Oracle dialect bridge, plugged into the sqlite driver of db/.

#include "db/sqlite_extension.h"

#include <QString>
#include <memory>

namespace hostdb {

// Makes every later sqlite connection of db/ a host database connection (idempotent).
void install();

// The extension itself (install() installs one shared instance).
std::shared_ptr<db::SqliteExtension> makeExtension();

// Upper bounds of a demo database's scale (10,000,000 boxes is some 10 GB and several minutes).
constexpr qint64 kMaxDemoBoxes = 10'000'000;
constexpr qint64 kMaxDemoCustomers = 1'000'000;

struct DemoOptions {
    qint64 boxes = 20000;        // scale: number of shipped boxes
    qint64 customers = 0;        // customer list size; 0 (or fewer than the shipments use): by scale
    quint64 seed = 1;            // same seed and scale, same database
    QString rolePassword;        // password of the role KORVA_USER; empty: a random one nobody knows
    bool overwrite = false;      // replace an existing file
};

struct DemoStats {
    qint64 boxes = 0;
    qint64 orders = 0;
    qint64 manifests = 0;
    double seconds = 0;
};

// Builds a demo host database at path (written to a temporary file, renamed when complete).
// Throws db::DatabaseError with a clear message (existing file, unwritable folder, a scale past the
// bounds above, a target that is a device or write-protected). A failed or interrupted build leaves
// no "<path>.building" behind (db::installTempFileCleanup() covers signals).
DemoStats createDatabase(const QString &path, const DemoOptions &options);

// A host database with the schema and reference rows only (DUAL, error messages, the role), for
// fixtures that insert their own rows.
void createEmptyDatabase(const QString &path, const QString &rolePassword);

} // namespace hostdb
