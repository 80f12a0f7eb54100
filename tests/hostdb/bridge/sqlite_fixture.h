#pragma once
// An in-memory SQLite database prepared like a host database connection: the bridge's functions,
// a fixed user and clock, and helpers to run translated SQL with named parameters.

#include "db/sqlite_extension.h"
#include "hostdb/bridge/oracle_translator.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

struct sqlite3;

namespace bridgetest {

using Row = std::vector<QVariant>;

class MemoryDb {
public:
    MemoryDb();
    ~MemoryDb();
    MemoryDb(const MemoryDb &) = delete;
    MemoryDb &operator=(const MemoryDb &) = delete;

    sqlite3 *handle() const { return db_; }
    void exec(const QString &sql);   // plain SQLite; throws std::runtime_error
    // Registers f(...) returning NULL, for routines a test does not implement.
    void stubFunction(const QString &name, int args);

    // Runs every statement of the translation; rows and column names of the last one.
    // Throws db::DatabaseError with SQLite's message.
    std::vector<Row> run(const db::TranslatedSql &t, const std::map<QString, QVariant> &params = {});
    QStringList lastColumns;

private:
    sqlite3 *db_ = nullptr;
};

// Days since 1899-12-30 of a calendar date and time.
double days(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0);

} // namespace bridgetest
