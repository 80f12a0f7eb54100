#pragma once
// Runs SQL on a SQLite file directly with the C API, creating the file when missing: a test's own
// set-up, outside the product (the driver never creates files).

#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

inline void execSqlite(const QString &path, const std::string &sql)
{
    sqlite3 *h = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char *err = nullptr;
    const int rc = opened == SQLITE_OK ? sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &err) : opened;
    const std::string msg = err ? err : opened == SQLITE_OK ? "" : "cannot open the file";
    sqlite3_free(err);
    sqlite3_close(h);
    ASSERT_EQ(rc, SQLITE_OK) << msg << " in " << sql.substr(0, 200);
}
