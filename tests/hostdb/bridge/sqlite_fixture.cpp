/*
 * Wraps a private in-memory SQLite connection on which tests can run translated SQL with
 * repeatable results. The constructor opens the connection and registers functions with a constant
 * user and clock; exec and stubFunction then add schema, data and missing routines before run
 * prepares, binds and steps the statements one by one. Failures in exec and run surface as
 * exceptions, and lastColumns keeps the column names that belong to the rows run returned.
 */
#include "sqlite_fixture.h"

#include "db/error.h"

#include <QDate>
#include <sqlite3.h>
#include <stdexcept>

namespace bridgetest {

namespace {

void fixedUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    // SQLITE_STATIC lets SQLite use the literal without copying it, which holds because a literal
    // lives as long as the program.
    sqlite3_result_text(ctx, "ANA", -1, SQLITE_STATIC);
}

void fixedClock(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_double(ctx, days(2024, 3, 15, 10, 30, 0));
}

void nullFunction(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_null(ctx);
}

} // namespace

double days(int y, int m, int d, int hh, int mi, int ss)
{
    // Whole days plus the fraction of the day: 2024-03-15 10:30:00 is 45366 days and 37800 /
    // 86400, so 45366.4375.
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))) + (hh * 3600 + mi * 60 + ss) / 86400.0;
}

MemoryDb::MemoryDb()
{
    sqlite3_open(":memory:", &db_);
    // With both switches off, a misspelled double-quoted identifier is an error instead of
    // silently becoming a string literal.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    hostdb::bridge::registerOracleFunctions(db_);
    // Registered after the bridge's functions, since SQLite lets a later registration with the
    // same name, argument count and encoding replace an earlier one.
    sqlite3_create_function_v2(db_, "korva_user", 0, SQLITE_UTF8, nullptr, fixedUser, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, "korva_sysdate", 0, SQLITE_UTF8, nullptr, fixedClock, nullptr, nullptr, nullptr);
}

MemoryDb::~MemoryDb()
{
    sqlite3_close(db_);
}

void MemoryDb::exec(const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // Copied before sqlite3_free releases the buffer the message lives in.
        std::string msg = err ? err : "error";
        sqlite3_free(err);
        throw std::runtime_error(msg + " in: " + sql.toStdString());
    }
}

void MemoryDb::stubFunction(const QString &name, int args)
{
    sqlite3_create_function_v2(db_, name.toUtf8().constData(), args, SQLITE_UTF8, nullptr, nullFunction, nullptr,
                               nullptr, nullptr);
}

std::vector<Row> MemoryDb::run(const db::TranslatedSql &t, const std::map<QString, QVariant> &params)
{
    std::vector<Row> rows;
    const QByteArray all = t.sql.toUtf8();
    const char *tail = all.constData();
    while (tail && *tail) {
        sqlite3_stmt *st = nullptr;
        const char *next = nullptr;
        if (sqlite3_prepare_v2(db_, tail, -1, &st, &next) != SQLITE_OK)
            throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_)));
        tail = next;
        // Blank text or a comment compiles to no statement; skipping it here keeps the rows of the
        // statement before it.
        if (!st)
            continue;
        // Binding is by position and starts again at the first name for each statement; a name
        // absent from params binds NULL.
        for (int i = 0; i < t.paramNames.size(); ++i) {
            auto it = params.find(t.paramNames[i]);
            const QVariant v = it == params.end() ? QVariant() : it->second;
            if (i + 1 > sqlite3_bind_parameter_count(st))
                break;
            if (!v.isValid() || v.isNull())
                sqlite3_bind_null(st, i + 1);
            else if (v.typeId() == QMetaType::QString)
                sqlite3_bind_text(st, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            else
                sqlite3_bind_double(st, i + 1, v.toDouble());
        }
        rows.clear();
        lastColumns.clear();
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            lastColumns << QString::fromUtf8(sqlite3_column_name(st, c));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Row r;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_NULL:
                    r.emplace_back();
                    break;
                case SQLITE_INTEGER:
                    r.emplace_back(qlonglong(sqlite3_column_int64(st, c)));
                    break;
                case SQLITE_FLOAT:
                    r.emplace_back(sqlite3_column_double(st, c));
                    break;
                default:
                    r.emplace_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c))));
                }
            }
            rows.push_back(std::move(r));
        }
        if (rc != SQLITE_DONE) {
            // Read before finalizing, because later calls on the connection may replace the
            // message.
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
            sqlite3_finalize(st);
            throw db::DatabaseError(msg);
        }
        sqlite3_finalize(st);
    }
    return rows;
}

} // namespace bridgetest
