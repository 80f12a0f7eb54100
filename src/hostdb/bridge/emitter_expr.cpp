// Expressions: column resolution, Oracle's operators and functions, implicit conversions.

#include "hostdb/bridge/emitter.h"
#include "hostdb/bridge/oracle_format.h"

#include "db/error.h"

#include <limits>

namespace hostdb::bridge {

using ast::Expr;
using db::FieldType;

namespace {

QString sqlString(const QString &s)
{
    QString q = s;
    q.replace(u'\'', QLatin1String("''"));
    return u'\'' + q + u'\'';
}

QString joinSql(const std::vector<Emitter::SqlExpr> &outs)
{
    QStringList l;
    for (const auto &o : outs)
        l << o.sql;
    return l.join(QStringLiteral(", "));
}

bool isLiteral(const Expr &e)
{
    return e.kind == Expr::Number || e.kind == Expr::String || e.kind == Expr::Null;
}

// Oracle's comparison of two literals for DECODE: numbers numerically, text exactly,
// NULL matching NULL.
bool literalsMatch(const Expr &a, const Expr &b)
{
    if (a.kind == Expr::Null || b.kind == Expr::Null)
        return a.kind == b.kind;
    if (a.kind == Expr::String && b.kind == Expr::String)
        return a.text == b.text;
    if (!fmt::looksLikeNumber(a.text) || !fmt::looksLikeNumber(b.text))
        return false;
    return a.text.toDouble() == b.text.toDouble();
}

} // namespace

Emitter::ValueKind Emitter::valueKind(FieldType t)
{
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        return ValueKind::Text;
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::BCD:
        return ValueKind::Number;
    case FieldType::Date:
    case FieldType::DateTime:
        return ValueKind::Date;
    default:
        return ValueKind::Unknown;
    }
}

QString Emitter::param(const QString &name)
{
    int i = paramIndex_.value(name, -1);
    if (i < 0) {
        params_ << name;
        i = int(params_.size()) - 1;
        paramIndex_.insert(name, i);
    }
    return u'?' + QString::number(i + 1);
}

QString Emitter::routineSql(const QString &key, const QStringList &args)
{
    return key.toLower().replace(u'.', QLatin1String("__")) + u'(' + args.join(QStringLiteral(", ")) + u')';
}

void Emitter::invalidIdentifier(const Expr &e)
{
    QStringList q;
    for (const QString &p : e.parts)
        q << u'"' + p + u'"';
    throw db::DatabaseError(QStringLiteral("ORA-00904: %1: invalid identifier").arg(q.join(u'.')));
}

// A value as text, the way Oracle converts it implicitly (dates in the default format).
QString Emitter::asText(const SqlExpr &o)
{
    switch (valueKind(o.type)) {
    case ValueKind::Date:
        return QStringLiteral("ora_to_char_date(%1)").arg(o.sql);
    case ValueKind::Number:
        return o.numberLiteral ? sqlString(fmt::numberToText(o.literal.toDouble())) : QStringLiteral("ora_text(%1)").arg(o.sql);
    default:
        return o.sql;
    }
}

bool Emitter::resolveColumn(const Expr &e, Scope &scope, Resolved &r)
{
    const QStringList &p = e.parts;
    if (p.size() > 3)
        return false;
    const QString &colName = p.last();
    for (Scope *s = &scope; s; s = s->parent) {
        int foundRel = -1, foundCol = -1;
        for (int i = 0; i < int(s->rels.size()); ++i) {
            const Relation &rel = s->rels[size_t(i)];
            if (p.size() == 2) {
                const bool match = rel.alias.isEmpty() ? (!rel.table.isEmpty() && rel.table.last() == p[0]) : rel.alias == p[0];
                if (!match)
                    continue;
            } else if (p.size() == 3) {
                if (!rel.alias.isEmpty() || rel.table.size() != 2 || rel.table[0] != p[0] || rel.table[1] != p[1])
                    continue;
            }
            int c = -1;
            for (int j = 0; j < int(rel.cols.size()); ++j)
                if (rel.cols[size_t(j)].name == colName) {
                    c = j;
                    break;
                }
            if (c < 0) {
                if (p.size() >= 2)
                    invalidIdentifier(e);   // the qualifier names this relation
                continue;
            }
            if (foundRel >= 0)
                throw db::DatabaseError(QStringLiteral("ORA-00918: column ambiguously defined"));
            foundRel = i;
            foundCol = c;
        }
        if (foundRel >= 0) {
            r = {s, foundRel, foundCol};
            return true;
        }
    }
    return false;
}

Emitter::SqlExpr Emitter::name(const Expr &e, Scope &scope)
{
    if (e.outerMark && !allowOuterMark_)
        throw db::DatabaseError(QStringLiteral("ORA-01719: outer join operator (+) not allowed in operand of OR or IN"));
    const bool plain = e.parts.size() == 1 && !e.quoted[0];
    if (plain && e.parts[0] == u"USER")
        return {QStringLiteral("korva_user()"), FieldType::String};
    if (plain && e.parts[0] == u"SYSDATE")
        return {QStringLiteral("korva_sysdate()"), FieldType::DateTime};
    Resolved r;
    if (resolveColumn(e, scope, r)) {
        const Relation &rel = r.scope->rels[size_t(r.rel)];
        const ColumnDef &c = rel.cols[size_t(r.col)];
        if (rel.inlined)
            return {rel.colSql[size_t(r.col)], c.type};
        SqlExpr o{quoteIdent(rel.sqlAlias) + u'.' + quoteIdent(c.name), c.type};
        o.baseColumn = rel.base;
        return o;
    }
    if (e.parts.size() == 1 && orderAliases_) {
        // A select-list name inside an ORDER BY expression.
        for (const ColumnDef &c : *orderAliases_)
            if (c.name == e.parts[0])
                return {quoteIdent(c.name), c.type};
    }
    if (plain && (e.parts[0] == u"ROWNUM" || e.parts[0] == u"LEVEL" || e.parts[0] == u"ROWID"))
        unimplemented(e.parts[0]);
    const QString key = e.parts.join(u'.');
    auto it = cat_.routines.find(key);
    if (it != cat_.routines.end() && !it->second.isProcedure)
        return {routineSql(key, {}), it->second.returnType};
    invalidIdentifier(e);
}

void Emitter::coercePair(SqlExpr &a, SqlExpr &b)
{
    auto fix = [](SqlExpr &s, const SqlExpr &other) {
        const ValueKind co = valueKind(other.type);
        if (valueKind(s.type) != ValueKind::Text)
            return;
        if (co == ValueKind::Number) {
            if (s.stringLiteral && fmt::looksLikeNumber(s.literal))
                s.sql = fmt::numberToText(fmt::toNumber(s.literal));
            else
                s.sql = QStringLiteral("ora_to_number(%1)").arg(s.sql);
            s.type = FieldType::Float;
        } else if (co == ValueKind::Date) {
            s.sql = QStringLiteral("ora_to_date(%1)").arg(s.sql);
            s.type = FieldType::DateTime;
        } else if (co == ValueKind::Unknown && other.param && !s.baseColumn) {
            s.sql = QStringLiteral("ora_coerce(%1, %2)").arg(s.sql, other.sql);
        }
    };
    fix(a, b);
    fix(b, a);
}

Emitter::SqlExpr Emitter::expr(const Expr &e, Scope &scope)
{
    switch (e.kind) {
    case Expr::Name:
        return name(e, scope);
    case Expr::Number: {
        SqlExpr o{e.text, FieldType::Float};
        o.numberLiteral = true;
        o.literal = e.text;
        return o;
    }
    case Expr::String: {
        SqlExpr o{sqlString(e.text), FieldType::String};
        o.stringLiteral = true;
        o.literal = e.text;
        return o;
    }
    case Expr::Null: {
        SqlExpr o{QStringLiteral("NULL"), FieldType::Unknown};
        o.nullLiteral = true;
        return o;
    }
    case Expr::Param: {
        SqlExpr o{param(e.text), FieldType::Unknown};
        o.param = true;
        return o;
    }
    case Expr::Call:
        return call(e, scope);
    case Expr::Unary: {
        SqlExpr a = expr(*e.args[0], scope);
        if (e.op == u"NOT")
            return {QStringLiteral("(NOT %1)").arg(a.sql), FieldType::Unknown};
        if (e.op == u"-")
            return {QStringLiteral("(- %1)").arg(a.sql), valueKind(a.type) == ValueKind::Unknown ? FieldType::Float : a.type};
        return a;
    }
    case Expr::Binary:
        return binary(e, scope);
    case Expr::Case: {
        QString sql = QStringLiteral("CASE");
        size_t i = 0;
        if (e.hasOperand)
            sql += u' ' + expr(*e.args[i++], scope).sql;
        FieldType type = FieldType::Unknown;
        const size_t pairsEnd = e.args.size() - (e.hasElse ? 1 : 0);
        for (; i + 1 < pairsEnd; i += 2) {
            const SqlExpr w = expr(*e.args[i], scope);
            const SqlExpr t = expr(*e.args[i + 1], scope);
            if (type == FieldType::Unknown)
                type = t.type;
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(w.sql, t.sql);
        }
        if (e.hasElse) {
            const SqlExpr el = expr(*e.args.back(), scope);
            if (type == FieldType::Unknown)
                type = el.type;
            sql += QStringLiteral(" ELSE ") + el.sql;
        }
        return {sql + QStringLiteral(" END"), type};
    }
    case Expr::Subquery: {
        const bool saved = allowOuterMark_;
        allowOuterMark_ = false;
        QueryOut q = emitQuery(*e.query, &scope);
        allowOuterMark_ = saved;
        if (q.cols.size() != 1)
            throw db::DatabaseError(QStringLiteral("ORA-00913: too many values"));
        return {u'(' + q.sql + u')', q.cols[0].type};
    }
    case Expr::Exists: {
        const bool saved = allowOuterMark_;
        allowOuterMark_ = false;
        QueryOut q = emitQuery(*e.query, &scope);
        allowOuterMark_ = saved;
        return {QStringLiteral("EXISTS (%1)").arg(q.sql), FieldType::Unknown};
    }
    case Expr::InList: {
        SqlExpr a = expr(*e.args[0], scope);
        std::vector<SqlExpr> values;
        for (size_t i = 1; i < e.args.size(); ++i)
            values.push_back(expr(*e.args[i], scope));
        // The list takes the type of the tested value (and a text value that of a typed list).
        SqlExpr tested = a;
        coercePair(tested, values[0]);
        QStringList items;
        for (SqlExpr &v : values) {
            SqlExpr left = a;
            coercePair(left, v);
            items << v.sql;
        }
        return {QStringLiteral("(%1 %2IN (%3))").arg(tested.sql, e.negated ? QStringLiteral("NOT ") : QString(), items.join(QStringLiteral(", "))),
                FieldType::Unknown};
    }
    case Expr::InQuery: {
        SqlExpr a = expr(*e.args[0], scope);
        QueryOut q = emitQuery(*e.query, &scope);
        if (q.cols.size() != 1)
            throw db::DatabaseError(QStringLiteral("ORA-00913: too many values"));
        return {QStringLiteral("(%1 %2IN (%3))").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), q.sql),
                FieldType::Unknown};
    }
    case Expr::Between: {
        SqlExpr a = expr(*e.args[0], scope);
        SqlExpr lo = expr(*e.args[1], scope);
        SqlExpr hi = expr(*e.args[2], scope);
        SqlExpr a2 = a;
        coercePair(a, lo);
        coercePair(a2, hi);
        return {QStringLiteral("(%1 %2BETWEEN %3 AND %4)").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), lo.sql, hi.sql),
                FieldType::Unknown};
    }
    case Expr::Like: {
        const SqlExpr a = expr(*e.args[0], scope);
        const SqlExpr p = expr(*e.args[1], scope);
        QString sql = QStringLiteral("(%1 %2LIKE %3").arg(asText(a), e.negated ? QStringLiteral("NOT ") : QString(), asText(p));
        if (e.args.size() > 2)
            sql += QStringLiteral(" ESCAPE ") + expr(*e.args[2], scope).sql;
        return {sql + u')', FieldType::Unknown};
    }
    case Expr::IsNull: {
        const SqlExpr a = expr(*e.args[0], scope);
        return {QStringLiteral("(%1 IS %2NULL)").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString()), FieldType::Unknown};
    }
    }
    unimplemented(QStringLiteral("expression"));
}

Emitter::SqlExpr Emitter::binary(const Expr &e, Scope &scope)
{
    const QString &op = e.op;
    if (op == u"||") {
        // Flatten the chain: a || b || c -> ora_concat(a, b, c).
        std::vector<const Expr *> parts;
        std::vector<const Expr *> stack{&e};
        while (!stack.empty()) {
            const Expr *x = stack.back();
            stack.pop_back();
            if (x->kind == Expr::Binary && x->op == u"||") {
                stack.push_back(x->args[1].get());
                stack.push_back(x->args[0].get());
            } else {
                parts.push_back(x);
            }
        }
        QStringList args;
        for (const Expr *x : parts) {
            const SqlExpr o = expr(*x, scope);
            args << (valueKind(o.type) == ValueKind::Date ? asText(o) : o.sql);
        }
        return {QStringLiteral("ora_concat(%1)").arg(args.join(QStringLiteral(", "))), FieldType::String};
    }
    SqlExpr a = expr(*e.args[0], scope);
    SqlExpr b = expr(*e.args[1], scope);
    if (op == u"AND" || op == u"OR")
        return {QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql), FieldType::Unknown};
    if (op == u"=" || op == u"<>" || op == u"<" || op == u"<=" || op == u">" || op == u">=") {
        coercePair(a, b);
        return {QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql), FieldType::Unknown};
    }
    const ValueKind ca = valueKind(a.type), cb = valueKind(b.type);
    auto numeric = [](const SqlExpr &o) {
        return valueKind(o.type) == ValueKind::Text ? QStringLiteral("ora_to_number(%1)").arg(o.sql) : o.sql;
    };
    if (op == u"/")
        return {QStringLiteral("ora_div(%1, %2)").arg(numeric(a), numeric(b)), FieldType::Float};
    FieldType type = FieldType::Float;
    if (op == u"+" && (ca == ValueKind::Date || cb == ValueKind::Date))
        type = FieldType::DateTime;
    if (op == u"-" && ca == ValueKind::Date && cb != ValueKind::Date)
        type = FieldType::DateTime;
    if (op == u"*" && (ca == ValueKind::Date || cb == ValueKind::Date))
        throw db::DatabaseError(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE"));
    return {QStringLiteral("(%1 %2 %3)").arg(numeric(a), op, numeric(b)), type};
}

Emitter::SqlExpr Emitter::window(const QString &head, const Expr &e, Scope &scope, FieldType type)
{
    if (!e.hasWindow)
        return {head, type};
    if (e.distinct)
        unimplemented(QStringLiteral("DISTINCT in an analytic function"));
    QStringList parts;
    if (!e.partitionBy.empty()) {
        QStringList p;
        for (const auto &x : e.partitionBy)
            p << expr(*x, scope).sql;
        parts << QStringLiteral("PARTITION BY ") + p.join(QStringLiteral(", "));
    }
    if (!e.windowOrder.empty())
        parts << orderClause(e.windowOrder, &scope, {});
    return {QStringLiteral("%1 OVER (%2)").arg(head, parts.join(u' ')), type};
}

Emitter::SqlExpr Emitter::call(const Expr &e, Scope &scope)
{
    const QString key = e.parts.join(u'.');
    if (e.parts.size() == 1 && !e.quoted[0]) {
        bool handled = false;
        SqlExpr o = builtin(key, e, scope, handled);
        if (handled)
            return o;
    }
    auto it = cat_.routines.find(key);
    if (it == cat_.routines.end() || it->second.isProcedure)
        invalidIdentifier(e);
    if (e.hasWindow || e.distinct || e.star)
        unimplemented(QStringLiteral("analytic use of ") + key);
    QStringList args;
    for (const auto &a : e.args)
        args << expr(*a, scope).sql;
    return {routineSql(key, args), it->second.returnType};
}

Emitter::SqlExpr Emitter::decode(const Expr &e, Scope &scope)
{
    const size_t n = e.args.size();
    if (n < 3)
        throw db::DatabaseError(QStringLiteral("ORA-00938: not enough arguments for function"));
    const bool hasDefault = (n - 1) % 2 == 1;
    const size_t pairsEnd = hasDefault ? n - 1 : n;
    // All literal: decided now (keeps lookups such as X = DECODE(5, 0, X, 5) plain).
    bool allLiteral = isLiteral(*e.args[0]);
    for (size_t i = 1; i < pairsEnd && allLiteral; i += 2)
        allLiteral = isLiteral(*e.args[i]);
    if (allLiteral) {
        for (size_t i = 1; i < pairsEnd; i += 2)
            if (literalsMatch(*e.args[0], *e.args[i]))
                return expr(*e.args[i + 1], scope);
        if (hasDefault)
            return expr(*e.args[n - 1], scope);
        return {QStringLiteral("NULL"), FieldType::Unknown};
    }
    const SqlExpr subject = expr(*e.args[0], scope);
    std::vector<SqlExpr> results;
    QStringList whens;
    for (size_t i = 1; i < pairsEnd; i += 2) {
        SqlExpr s = subject;
        SqlExpr v = expr(*e.args[i], scope);
        if (v.nullLiteral) {
            whens << QStringLiteral("%1 IS NULL").arg(s.sql);
        } else {
            const bool literal = v.stringLiteral || v.numberLiteral;
            coercePair(s, v);
            whens << QString::fromLatin1(literal ? "%1 = %2" : "%1 IS %2").arg(s.sql, v.sql);
        }
        results.push_back(expr(*e.args[i + 1], scope));
    }
    if (hasDefault)
        results.push_back(expr(*e.args[n - 1], scope));
    // The first result decides the type; a NULL first result means text.
    const FieldType type = results[0].nullLiteral ? FieldType::String : results[0].type;
    for (SqlExpr &r : results) {
        if (valueKind(type) == ValueKind::Text && valueKind(r.type) != ValueKind::Text && !r.nullLiteral)
            r.sql = asText(r);
        else if (valueKind(type) == ValueKind::Number && valueKind(r.type) == ValueKind::Text)
            r.sql = QStringLiteral("ora_to_number(%1)").arg(r.sql);
    }
    QString sql = QStringLiteral("CASE");
    for (int i = 0; i < whens.size(); ++i)
        sql += QStringLiteral(" WHEN %1 THEN %2").arg(whens[i], results[size_t(i)].sql);
    if (hasDefault)
        sql += QStringLiteral(" ELSE ") + results.back().sql;
    return {sql + QStringLiteral(" END"), type};
}

Emitter::SqlExpr Emitter::builtin(const QString &fn, const Expr &e, Scope &scope, bool &handled)
{
    // How a call is checked before it is emitted: aggregates may count rows (*), take DISTINCT and
    // an OVER clause; ranking functions need OVER; the others take none of them.
    enum class Kind { Aggregate, Ranking, Scalar };
    struct Builtin;
    // Emits a call; `v` holds the arguments already emitted (empty when argsFirst is false).
    using Emit = SqlExpr (*)(Emitter &em, const Builtin &b, const Expr &e, Scope &scope, std::vector<SqlExpr> &v);
    struct Builtin {
        const char *name;
        Kind kind;
        size_t minArgs, maxArgs;
        bool argsFirst;
        Emit write;
        const char *sql = nullptr;              // the SQLite function, for plainly mapped names
        FieldType type = FieldType::Unknown;    // and the type it gives
    };
    constexpr size_t kMany = 1000;

    static const Emit aggregate = [](Emitter &em, const Builtin &b, const Expr &x, Scope &sc, std::vector<SqlExpr> &) -> SqlExpr {
        const QLatin1String f(b.name);
        const QString distinct = x.distinct ? QStringLiteral("DISTINCT ") : QString();
        if (x.star)
            return em.window(QStringLiteral("count(*)"), x, sc, FieldType::Float);
        const SqlExpr a = em.expr(*x.args[0], sc);
        if (f == u"COUNT")
            return em.window(QStringLiteral("count(%1%2)").arg(distinct, a.sql), x, sc, FieldType::Float);
        if (f == u"MIN" || f == u"MAX")
            return em.window(QStringLiteral("%1(%2%3)").arg(QString(f).toLower(), distinct, a.sql), x, sc,
                             valueKind(a.type) == ValueKind::Unknown ? FieldType::Unknown : a.type);
        const QString arg = valueKind(a.type) == ValueKind::Text ? QStringLiteral("ora_to_number(%1)").arg(a.sql) : a.sql;
        return em.window(QStringLiteral("%1(%2%3)").arg(f == u"SUM" ? QStringLiteral("sum") : QStringLiteral("avg"), distinct, arg),
                         x, sc, FieldType::Float);
    };
    static const Emit ranking = [](Emitter &em, const Builtin &b, const Expr &x, Scope &sc, std::vector<SqlExpr> &) -> SqlExpr {
        return em.window(QString(QLatin1String(b.name)).toLower() + QStringLiteral("()"), x, sc, FieldType::Float);
    };
    // sql(args) as they are.
    static const Emit plain = [](Emitter &, const Builtin &b, const Expr &, Scope &, std::vector<SqlExpr> &v) -> SqlExpr {
        return {QStringLiteral("%1(%2)").arg(QLatin1String(b.sql), joinSql(v)), b.type};
    };
    // sql(args) with the first argument as text, or every one.
    static const Emit firstAsText = [](Emitter &em, const Builtin &b, const Expr &, Scope &, std::vector<SqlExpr> &v) -> SqlExpr {
        QStringList sqls;
        for (size_t i = 0; i < v.size(); ++i)
            sqls << (i == 0 ? em.asText(v[i]) : v[i].sql);
        return {QStringLiteral("%1(%2)").arg(QLatin1String(b.sql), sqls.join(QStringLiteral(", "))), b.type};
    };
    static const Emit allAsText = [](Emitter &em, const Builtin &b, const Expr &, Scope &, std::vector<SqlExpr> &v) -> SqlExpr {
        QStringList sqls;
        for (const SqlExpr &o : v)
            sqls << em.asText(o);
        return {QStringLiteral("%1(%2)").arg(QLatin1String(b.sql), sqls.join(QStringLiteral(", "))), b.type};
    };
    static const Emit greatestOrLeast = [](Emitter &, const Builtin &b, const Expr &, Scope &, std::vector<SqlExpr> &v) -> SqlExpr {
        return v.size() == 1 ? v[0] : SqlExpr{QStringLiteral("%1(%2)").arg(QLatin1String(b.sql), joinSql(v)), v[0].type};
    };
    static const Emit truncOrRound = [](Emitter &, const Builtin &b, const Expr &, Scope &, std::vector<SqlExpr> &v) -> SqlExpr {
        const QString f = QString(QLatin1String(b.name)).toLower();
        const QString extra = v.size() > 1 ? QStringLiteral(", ") + v[1].sql : QString();
        const bool date = valueKind(v[0].type) == ValueKind::Date
            || (valueKind(v[0].type) == ValueKind::Unknown && v.size() > 1 && v[1].stringLiteral);
        if (date) {
            if (f == u"round")
                unimplemented(QStringLiteral("ROUND of a date"));
            return {QStringLiteral("ora_trunc_date(%1%2)").arg(v[0].sql, extra), FieldType::DateTime};
        }
        return {QStringLiteral("ora_%1(%2%3)").arg(f, v[0].sql, extra), FieldType::Float};
    };

    using FT = FieldType;
    static const Builtin builtins[] = {
        {"COUNT", Kind::Aggregate, 1, 1, false, aggregate},
        {"SUM", Kind::Aggregate, 1, 1, false, aggregate},
        {"AVG", Kind::Aggregate, 1, 1, false, aggregate},
        {"MIN", Kind::Aggregate, 1, 1, false, aggregate},
        {"MAX", Kind::Aggregate, 1, 1, false, aggregate},
        {"ROW_NUMBER", Kind::Ranking, 0, 0, false, ranking},
        {"RANK", Kind::Ranking, 0, 0, false, ranking},
        {"DENSE_RANK", Kind::Ranking, 0, 0, false, ranking},
        {"DECODE", Kind::Scalar, 3, std::numeric_limits<size_t>::max(), false,
         [](Emitter &em, const Builtin &, const Expr &x, Scope &sc, std::vector<SqlExpr> &) { return em.decode(x, sc); }},
        {"NVL", Kind::Scalar, 2, 2, true,
         [](Emitter &em, const Builtin &, const Expr &, Scope &, std::vector<SqlExpr> &v) -> SqlExpr {
             const FieldType type = v[0].nullLiteral ? v[1].type : v[0].type;
             if (valueKind(v[0].type) == ValueKind::Text && valueKind(v[1].type) != ValueKind::Text && !v[1].nullLiteral)
                 v[1].sql = em.asText(v[1]);
             return {QStringLiteral("coalesce(%1, %2)").arg(v[0].sql, v[1].sql), type};
         }},
        {"NVL2", Kind::Scalar, 3, 3, true,
         [](Emitter &, const Builtin &, const Expr &, Scope &, std::vector<SqlExpr> &v) -> SqlExpr {
             return {QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END").arg(v[0].sql, v[1].sql, v[2].sql), v[1].type};
         }},
        {"COALESCE", Kind::Scalar, 2, kMany, true,
         [](Emitter &, const Builtin &, const Expr &, Scope &, std::vector<SqlExpr> &v) -> SqlExpr {
             return {QStringLiteral("coalesce(%1)").arg(joinSql(v)), v[0].type};
         }},
        {"NULLIF", Kind::Scalar, 2, 2, true,
         [](Emitter &, const Builtin &, const Expr &, Scope &, std::vector<SqlExpr> &v) -> SqlExpr {
             return {QStringLiteral("nullif(%1, %2)").arg(v[0].sql, v[1].sql), v[0].type};
         }},
        {"GREATEST", Kind::Scalar, 1, kMany, true, greatestOrLeast, "max"},
        {"LEAST", Kind::Scalar, 1, kMany, true, greatestOrLeast, "min"},
        {"TO_CHAR", Kind::Scalar, 1, 2, true,
         [](Emitter &, const Builtin &, const Expr &, Scope &, std::vector<SqlExpr> &v) -> SqlExpr {
             const ValueKind c = valueKind(v[0].type);
             const QString f = v.size() > 1 ? QStringLiteral(", ") + v[1].sql : QString();
             if (c == ValueKind::Date)
                 return {QStringLiteral("ora_to_char_date(%1%2)").arg(v[0].sql, f), FieldType::String};
             if (c == ValueKind::Number)
                 return {QStringLiteral("ora_to_char_num(%1%2)").arg(v[0].sql, f), FieldType::String};
             return {QStringLiteral("ora_to_char(%1%2)").arg(v[0].sql, f), FieldType::String};
         }},
        {"TO_DATE", Kind::Scalar, 1, 2, true,
         [](Emitter &em, const Builtin &, const Expr &, Scope &, std::vector<SqlExpr> &v) -> SqlExpr {
             const QString f = v.size() > 1 ? QStringLiteral(", ") + v[1].sql : QString();
             return {QStringLiteral("ora_to_date(%1%2)").arg(em.asText(v[0]), f), FieldType::DateTime};
         }},
        {"TO_NUMBER", Kind::Scalar, 1, 1, true, plain, "ora_to_number", FT::Float},
        {"TRUNC", Kind::Scalar, 1, 2, true, truncOrRound},
        {"ROUND", Kind::Scalar, 1, 2, true, truncOrRound},
        {"SUBSTR", Kind::Scalar, 2, 3, true, firstAsText, "ora_substr", FT::String},
        {"INSTR", Kind::Scalar, 2, 4, true, allAsText, "ora_instr", FT::Float},
        {"LENGTH", Kind::Scalar, 1, 1, true, firstAsText, "ora_length", FT::Float},
        {"LTRIM", Kind::Scalar, 1, 2, true, firstAsText, "ora_ltrim", FT::String},
        {"RTRIM", Kind::Scalar, 1, 2, true, firstAsText, "ora_rtrim", FT::String},
        {"TRIM", Kind::Scalar, 1, 1, true, firstAsText, "ora_trim", FT::String},
        {"UPPER", Kind::Scalar, 1, 1, true, firstAsText, "ora_upper", FT::String},
        {"LOWER", Kind::Scalar, 1, 1, true, firstAsText, "ora_lower", FT::String},
        {"LPAD", Kind::Scalar, 2, 3, true, firstAsText, "ora_lpad", FT::String},
        {"RPAD", Kind::Scalar, 2, 3, true, firstAsText, "ora_rpad", FT::String},
        {"REPLACE", Kind::Scalar, 2, 3, true, allAsText, "ora_replace", FT::String},
        {"CONCAT", Kind::Scalar, 2, 2, true, allAsText, "ora_concat", FT::String},
        {"ABS", Kind::Scalar, 1, 1, true, plain, "abs", FT::Float},
        {"FLOOR", Kind::Scalar, 1, 1, true, plain, "ora_floor", FT::Float},
        {"CEIL", Kind::Scalar, 1, 1, true, plain, "ora_ceil", FT::Float},
        {"SIGN", Kind::Scalar, 1, 1, true, plain, "ora_sign", FT::Float},
        {"MOD", Kind::Scalar, 2, 2, true, plain, "ora_mod", FT::Float},
        {"ADD_MONTHS", Kind::Scalar, 2, 2, true, plain, "ora_add_months", FT::DateTime},
        {"LAST_DAY", Kind::Scalar, 1, 1, true, plain, "ora_last_day", FT::DateTime},
        {"CHR", Kind::Scalar, 1, 1, true, plain, "char", FT::String},
        {"ASCII", Kind::Scalar, 1, 1, true, plain, "unicode", FT::Float},
    };

    const Builtin *b = nullptr;
    for (const Builtin &candidate : builtins)
        if (fn == QLatin1String(candidate.name)) {
            b = &candidate;
            break;
        }
    handled = b != nullptr;
    if (!b)
        return {};

    const size_t argc = e.args.size();
    auto need = [&] {
        if (argc < b->minArgs)
            throw db::DatabaseError(QStringLiteral("ORA-00938: not enough arguments for function"));
        if (argc > b->maxArgs)
            throw db::DatabaseError(QStringLiteral("ORA-00939: too many arguments for function"));
    };
    switch (b->kind) {
    case Kind::Aggregate:
        if (e.star && fn != u"COUNT")
            throw db::DatabaseError(QStringLiteral("ORA-00936: missing expression"));
        if (!e.star)
            need();
        break;
    case Kind::Ranking:
        need();
        if (!e.hasWindow)
            throw db::DatabaseError(QStringLiteral("ORA-30484: missing OVER clause for this function"));
        break;
    case Kind::Scalar:
        if (e.hasWindow)
            unimplemented(QStringLiteral("analytic use of ") + fn);
        if (e.distinct || e.star)
            throw db::DatabaseError(QStringLiteral("ORA-30482: DISTINCT option not allowed for this function"));
        need();
        break;
    }
    std::vector<SqlExpr> v;
    if (b->argsFirst)
        for (const auto &a : e.args)
            v.push_back(expr(*a, scope));
    return b->write(*this, *b, e, scope, v);
}

} // namespace hostdb::bridge
