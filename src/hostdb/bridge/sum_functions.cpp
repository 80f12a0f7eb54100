// SUM and AVG with compensated (Neumaier) summation. Oracle adds exact decimals; SQLite's own sum
// adds doubles one after another, and over thousands of weights with three decimals the rounding
// errors pile up into the 15th digit (54159.0520000001 where Oracle gives 54159.052). Summing with
// a running compensation keeps the result within a rounding of the exact sum of the values.
// Integers keep SQLite's rules: a sum of integers only is an integer, an overflow is an error.

#include "hostdb/bridge/sum_functions_p.h"

#include <sqlite3.h>
#include <cmath>

namespace hostdb::bridge {

namespace {

struct Sum {
    double sum = 0;
    double compensation = 0;
    sqlite3_int64 integerSum = 0;
    sqlite3_int64 count = 0;      // values that are not NULL
    sqlite3_int64 nonIntegers = 0;
    bool overflow = false;

    void add(double x)
    {
        const double t = sum + x;
        if (std::fabs(sum) >= std::fabs(x))
            compensation += (sum - t) + x;
        else
            compensation += (x - t) + sum;
        sum = t;
    }
    double value() const { return sum + compensation; }
};

Sum *state(sqlite3_context *ctx, bool create)
{
    return static_cast<Sum *>(sqlite3_aggregate_context(ctx, create ? int(sizeof(Sum)) : 0));
}

void step(sqlite3_context *ctx, int, sqlite3_value **argv, int sign)
{
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL)
        return;
    Sum *s = state(ctx, true);
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    s->count += sign;
    if (type == SQLITE_INTEGER) {
        const sqlite3_int64 i = sqlite3_value_int64(argv[0]);
        if (!s->overflow
            && (sign > 0 ? __builtin_add_overflow(s->integerSum, i, &s->integerSum)
                         : __builtin_sub_overflow(s->integerSum, i, &s->integerSum)))
            s->overflow = true;
        s->add(sign * double(i));
    } else {
        s->nonIntegers += sign;
        s->add(sign * sqlite3_value_double(argv[0]));
    }
}

void sumStep(sqlite3_context *ctx, int argc, sqlite3_value **argv) { step(ctx, argc, argv, 1); }
void sumInverse(sqlite3_context *ctx, int argc, sqlite3_value **argv) { step(ctx, argc, argv, -1); }

void sumValue(sqlite3_context *ctx)
{
    const Sum *s = state(ctx, false);
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
    } else if (s->nonIntegers == 0) {
        if (s->overflow)
            sqlite3_result_error(ctx, "integer overflow", -1);
        else
            sqlite3_result_int64(ctx, s->integerSum);
    } else {
        sqlite3_result_double(ctx, s->value());
    }
}

void avgValue(sqlite3_context *ctx)
{
    const Sum *s = state(ctx, false);
    if (!s || s->count == 0)
        sqlite3_result_null(ctx);
    else if (s->nonIntegers == 0 && !s->overflow)
        sqlite3_result_double(ctx, double(s->integerSum) / double(s->count));
    else
        sqlite3_result_double(ctx, s->value() / double(s->count));
}

} // namespace

void registerSumFunctions(sqlite3 *db)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_window_function(db, "sum", 1, flags, nullptr, sumStep, sumValue, sumValue, sumInverse, nullptr);
    sqlite3_create_window_function(db, "avg", 1, flags, nullptr, sumStep, avgValue, avgValue, sumInverse, nullptr);
}

} // namespace hostdb::bridge
