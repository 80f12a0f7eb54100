// The table of Oracle's built-in functions: for each name, how its call is checked and written.

#include "hostdb/bridge/builtins_p.h"

#include <limits>

namespace hostdb::bridge {

using ast::Expr;
using db::FieldType;
using FT = db::FieldType;
using Scope = Emitter::Scope;
using SqlExpr = Emitter::SqlExpr;
using ValueKind = Emitter::ValueKind;
using Args = std::vector<SqlExpr>;

namespace {

constexpr size_t kMany = 1000;

QString joinSql(const Args &outs)
{
    QStringList l;
    for (const auto &o : outs)
        l << o.sql;
    return l.join(QStringLiteral(", "));
}

ValueKind valueKind(FieldType t)
{
    return Emitter::valueKind(t);
}

// Takes nothing from the Args parameter: it evaluates the argument itself through em.expr in the
// given scope. x goes along to em.window, as it holds the window parts of the call. The star is
// tested first, before args[0] is read.
const BuiltinWriter aggregate = [](Emitter &em, const Builtin &b, const Expr &x, Scope &sc, Args &) -> SqlExpr {
    const QLatin1String f(b.name);
    const QString distinct = x.distinct ? QStringLiteral("DISTINCT ") : QString();
    if (x.star)
        return em.window(QStringLiteral("count(*)"), x, sc, FieldType::Float);
    const SqlExpr a = em.expr(*x.args[0], sc);
    if (f == u"COUNT")
        return em.window(QStringLiteral("count(%1%2)").arg(distinct, a.sql), x, sc, FieldType::Float);
    // MIN and MAX return one of their inputs, so they keep the argument's type, where the other
    // aggregates are Float.
    if (f == u"MIN" || f == u"MAX")
        return em.window(QStringLiteral("%1(%2%3)").arg(QString(f).toLower(), distinct, a.sql), x, sc,
                         valueKind(a.type) == ValueKind::Unknown ? FieldType::Unknown : a.type);
    // SUM and AVG need numbers: SUM(DISTINCT c) over a text column c becomes sum(DISTINCT
    // ora_to_number(c)).
    const QString arg = valueKind(a.type) == ValueKind::Text ? QStringLiteral("ora_to_number(%1)").arg(a.sql) : a.sql;
    return em.window(QStringLiteral("%1(%2%3)").arg(f == u"SUM" ? QStringLiteral("sum") : QStringLiteral("avg"), distinct, arg),
                     x, sc, FieldType::Float);
};
const BuiltinWriter ranking = [](Emitter &em, const Builtin &b, const Expr &x, Scope &sc, Args &) -> SqlExpr {
    // The SQL name is the table name in lower case, so RANK gives rank().
    return em.window(QString(QLatin1String(b.name)).toLower() + QStringLiteral("()"), x, sc, FieldType::Float);
};
// sql(args) as they are.
const BuiltinWriter plain = [](Emitter &, const Builtin &b, const Expr &, Scope &, Args &v) -> SqlExpr {
    // Reads b.sql and b.type, so a row with this writer must fill both last columns: MOD(a, b)
    // gives ora_mod(a, b) as Float.
    return {QStringLiteral("%1(%2)").arg(QLatin1String(b.sql), joinSql(v)), b.type};
};
// sql(args) with the first argument as text, or every one.
const BuiltinWriter firstAsText = [](Emitter &em, const Builtin &b, const Expr &, Scope &, Args &v) -> SqlExpr {
    // The arguments after the first go in unchanged, so SUBSTR(n, 2, 3) passes just n through
    // em.asText and keeps 2 and 3 as they are.
    QStringList sqls;
    for (size_t i = 0; i < v.size(); ++i)
        sqls << (i == 0 ? em.asText(v[i]) : v[i].sql);
    return {QStringLiteral("%1(%2)").arg(QLatin1String(b.sql), sqls.join(QStringLiteral(", "))), b.type};
};
const BuiltinWriter allAsText = [](Emitter &em, const Builtin &b, const Expr &, Scope &, Args &v) -> SqlExpr {
    // Even number arguments pass through em.asText here, such as the start position of INSTR.
    QStringList sqls;
    for (const SqlExpr &o : v)
        sqls << em.asText(o);
    return {QStringLiteral("%1(%2)").arg(QLatin1String(b.sql), sqls.join(QStringLiteral(", "))), b.type};
};
const BuiltinWriter greatestOrLeast = [](Emitter &, const Builtin &b, const Expr &, Scope &, Args &v) -> SqlExpr {
    // max or min with a single argument is an aggregate in SQL, which would fold rows together, so
    // GREATEST(a) is written as plain a. The type is that of the first argument, whatever the
    // others are.
    return v.size() == 1 ? v[0] : SqlExpr{QStringLiteral("%1(%2)").arg(QLatin1String(b.sql), joinSql(v)), v[0].type};
};
const BuiltinWriter truncOrRound = [](Emitter &, const Builtin &b, const Expr &, Scope &, Args &v) -> SqlExpr {
    const QString f = QString(QLatin1String(b.name)).toLower();
    const QString extra = v.size() > 1 ? QStringLiteral(", ") + v[1].sql : QString();
    // A first argument of unknown kind counts as a date when the second is a string literal, since
    // a number of places would not normally be written as one: TRUNC(x, 'MM') gives
    // ora_trunc_date(x, 'MM'), while TRUNC(x) alone gives ora_trunc(x) as Float.
    const bool date = valueKind(v[0].type) == ValueKind::Date
        || (valueKind(v[0].type) == ValueKind::Unknown && v.size() > 1 && v[1].stringLiteral);
    if (date) {
        if (f == u"round")
            unimplemented(QStringLiteral("ROUND of a date"));
        return {QStringLiteral("ora_trunc_date(%1%2)").arg(v[0].sql, extra), FieldType::DateTime};
    }
    return {QStringLiteral("ora_%1(%2%3)").arg(f, v[0].sql, extra), FieldType::Float};
};

// The two numbers in a row are the fewest and most arguments. Writers index their required
// arguments in v without checking, so the lower number must cover them; optional ones, such as the
// format of TO_CHAR, are tested with v.size(). The SQL name and result type are given just where
// the writer reads them. DECODE ignores v and hands x to em.decode.
const Builtin kBuiltins[] = {
    {"COUNT", BuiltinKind::Aggregate, 1, 1, false, aggregate},
    {"SUM", BuiltinKind::Aggregate, 1, 1, false, aggregate},
    {"AVG", BuiltinKind::Aggregate, 1, 1, false, aggregate},
    {"MIN", BuiltinKind::Aggregate, 1, 1, false, aggregate},
    {"MAX", BuiltinKind::Aggregate, 1, 1, false, aggregate},
    {"ROW_NUMBER", BuiltinKind::Ranking, 0, 0, false, ranking},
    {"RANK", BuiltinKind::Ranking, 0, 0, false, ranking},
    {"DENSE_RANK", BuiltinKind::Ranking, 0, 0, false, ranking},
    {"DECODE", BuiltinKind::Scalar, 3, std::numeric_limits<size_t>::max(), false,
     [](Emitter &em, const Builtin &, const Expr &x, Scope &sc, Args &) { return em.decode(x, sc); }},
    {"NVL", BuiltinKind::Scalar, 2, 2, true,
     [](Emitter &em, const Builtin &, const Expr &, Scope &, Args &v) -> SqlExpr {
         // A literal NULL as first argument tells no type, so the second one's is taken.
         const FieldType type = v[0].nullLiteral ? v[1].type : v[0].type;
         // The result follows the first argument: with text first, a second one not known to be
         // text goes through em.asText, so NVL(name, 0) does not mix kinds. A literal NULL needs
         // no conversion.
         if (valueKind(v[0].type) == ValueKind::Text && valueKind(v[1].type) != ValueKind::Text && !v[1].nullLiteral)
             v[1].sql = em.asText(v[1]);
         return {QStringLiteral("coalesce(%1, %2)").arg(v[0].sql, v[1].sql), type};
     }},
    {"NVL2", BuiltinKind::Scalar, 3, 3, true,
     [](Emitter &, const Builtin &, const Expr &, Scope &, Args &v) -> SqlExpr {
         // The three texts go in with a single arg call: with chained calls, a literal such as
         // '%1' inside the first argument would be taken for a placeholder. The result has the
         // second argument's type, also when the third is chosen.
         return {QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END").arg(v[0].sql, v[1].sql, v[2].sql), v[1].type};
     }},
    {"COALESCE", BuiltinKind::Scalar, 2, kMany, true,
     [](Emitter &, const Builtin &, const Expr &, Scope &, Args &v) -> SqlExpr {
         return {QStringLiteral("coalesce(%1)").arg(joinSql(v)), v[0].type};
     }},
    {"NULLIF", BuiltinKind::Scalar, 2, 2, true,
     [](Emitter &, const Builtin &, const Expr &, Scope &, Args &v) -> SqlExpr {
         // The result is the first argument or null, so the first one's type holds.
         return {QStringLiteral("nullif(%1, %2)").arg(v[0].sql, v[1].sql), v[0].type};
     }},
    {"GREATEST", BuiltinKind::Scalar, 1, kMany, true, greatestOrLeast, "max"},
    {"LEAST", BuiltinKind::Scalar, 1, kMany, true, greatestOrLeast, "min"},
    {"TO_CHAR", BuiltinKind::Scalar, 1, 2, true,
     [](Emitter &, const Builtin &, const Expr &, Scope &, Args &v) -> SqlExpr {
         // The kind known at this point picks the function; text and unknown kinds fall through to
         // ora_to_char. TO_CHAR(d, 'YYYY') on a date gives ora_to_char_date(d, 'YYYY').
         const ValueKind c = valueKind(v[0].type);
         const QString f = v.size() > 1 ? QStringLiteral(", ") + v[1].sql : QString();
         if (c == ValueKind::Date)
             return {QStringLiteral("ora_to_char_date(%1%2)").arg(v[0].sql, f), FieldType::String};
         if (c == ValueKind::Number)
             return {QStringLiteral("ora_to_char_num(%1%2)").arg(v[0].sql, f), FieldType::String};
         return {QStringLiteral("ora_to_char(%1%2)").arg(v[0].sql, f), FieldType::String};
     }},
    {"TO_DATE", BuiltinKind::Scalar, 1, 2, true,
     [](Emitter &em, const Builtin &, const Expr &, Scope &, Args &v) -> SqlExpr {
         const QString f = v.size() > 1 ? QStringLiteral(", ") + v[1].sql : QString();
         return {QStringLiteral("ora_to_date(%1%2)").arg(em.asText(v[0]), f), FieldType::DateTime};
     }},
    {"TO_NUMBER", BuiltinKind::Scalar, 1, 1, true, plain, "ora_to_number", FT::Float},
    {"TRUNC", BuiltinKind::Scalar, 1, 2, true, truncOrRound},
    {"ROUND", BuiltinKind::Scalar, 1, 2, true, truncOrRound},
    {"SUBSTR", BuiltinKind::Scalar, 2, 3, true, firstAsText, "ora_substr", FT::String},
    {"INSTR", BuiltinKind::Scalar, 2, 4, true, allAsText, "ora_instr", FT::Float},
    {"LENGTH", BuiltinKind::Scalar, 1, 1, true, firstAsText, "ora_length", FT::Float},
    {"LTRIM", BuiltinKind::Scalar, 1, 2, true, firstAsText, "ora_ltrim", FT::String},
    {"RTRIM", BuiltinKind::Scalar, 1, 2, true, firstAsText, "ora_rtrim", FT::String},
    {"TRIM", BuiltinKind::Scalar, 1, 1, true, firstAsText, "ora_trim", FT::String},
    {"UPPER", BuiltinKind::Scalar, 1, 1, true, firstAsText, "ora_upper", FT::String},
    {"LOWER", BuiltinKind::Scalar, 1, 1, true, firstAsText, "ora_lower", FT::String},
    {"LPAD", BuiltinKind::Scalar, 2, 3, true, firstAsText, "ora_lpad", FT::String},
    {"RPAD", BuiltinKind::Scalar, 2, 3, true, firstAsText, "ora_rpad", FT::String},
    {"REPLACE", BuiltinKind::Scalar, 2, 3, true, allAsText, "ora_replace", FT::String},
    {"TRANSLATE", BuiltinKind::Scalar, 3, 3, true, allAsText, "ora_translate", FT::String},
    {"CONCAT", BuiltinKind::Scalar, 2, 2, true, allAsText, "ora_concat", FT::String},
    {"ABS", BuiltinKind::Scalar, 1, 1, true, plain, "abs", FT::Float},
    {"FLOOR", BuiltinKind::Scalar, 1, 1, true, plain, "ora_floor", FT::Float},
    {"CEIL", BuiltinKind::Scalar, 1, 1, true, plain, "ora_ceil", FT::Float},
    {"SIGN", BuiltinKind::Scalar, 1, 1, true, plain, "ora_sign", FT::Float},
    {"MOD", BuiltinKind::Scalar, 2, 2, true, plain, "ora_mod", FT::Float},
    {"ADD_MONTHS", BuiltinKind::Scalar, 2, 2, true, plain, "ora_add_months", FT::DateTime},
    {"LAST_DAY", BuiltinKind::Scalar, 1, 1, true, plain, "ora_last_day", FT::DateTime},
    {"CHR", BuiltinKind::Scalar, 1, 1, true, plain, "char", FT::String},
    {"ASCII", BuiltinKind::Scalar, 1, 1, true, plain, "unicode", FT::Float},
};

} // namespace

// Compares exactly, so name must be in upper case like the table. A null pointer means the name is
// not in the table; otherwise the result points into the static table, so the caller must not
// delete it.
const Builtin *findBuiltin(const QString &name)
{
    for (const Builtin &b : kBuiltins)
        if (name == QLatin1String(b.name))
            return &b;
    return nullptr;
}

} // namespace hostdb::bridge
