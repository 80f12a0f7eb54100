// Expressions: column resolution, Oracle's operators and functions, implicit conversions.

#include "hostdb/bridge/emitter.h"
#include "hostdb/bridge/oracle_format.h"

#include "db/error.h"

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

bool isAggregate(const QString &fn)
{
    return fn == u"COUNT" || fn == u"SUM" || fn == u"MIN" || fn == u"MAX" || fn == u"AVG";
}

bool isRanking(const QString &fn)
{
    return fn == u"ROW_NUMBER" || fn == u"RANK" || fn == u"DENSE_RANK";
}

QString joinSql(const std::vector<Emitter::Out> &outs)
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

Emitter::Cat Emitter::category(FieldType t)
{
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        return Cat::S;
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::BCD:
        return Cat::N;
    case FieldType::Date:
    case FieldType::DateTime:
        return Cat::D;
    default:
        return Cat::U;
    }
}

QString Emitter::param(const QString &name)
{
    int i = int(params_.indexOf(name));
    if (i < 0) {
        params_ << name;
        i = int(params_.size()) - 1;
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
QString Emitter::asText(const Out &o)
{
    switch (category(o.type)) {
    case Cat::D:
        return QStringLiteral("ora_to_char_date(%1)").arg(o.sql);
    case Cat::N:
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
            const Rel &rel = s->rels[size_t(i)];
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

Emitter::Out Emitter::name(const Expr &e, Scope &scope)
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
        const Rel &rel = r.scope->rels[size_t(r.rel)];
        const ColumnDef &c = rel.cols[size_t(r.col)];
        if (rel.inlined)
            return {rel.colSql[size_t(r.col)], c.type};
        Out o{quoteIdent(rel.sqlAlias) + u'.' + quoteIdent(c.name), c.type};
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

void Emitter::coercePair(Out &a, Out &b)
{
    auto fix = [this](Out &s, const Out &other) {
        const Cat co = category(other.type);
        if (category(s.type) != Cat::S)
            return;
        if (co == Cat::N) {
            if (s.stringLiteral && fmt::looksLikeNumber(s.literal))
                s.sql = fmt::numberToText(fmt::toNumber(s.literal));
            else
                s.sql = QStringLiteral("ora_to_number(%1)").arg(s.sql);
            s.type = FieldType::Float;
        } else if (co == Cat::D) {
            s.sql = QStringLiteral("ora_to_date(%1)").arg(s.sql);
            s.type = FieldType::DateTime;
        } else if (co == Cat::U && other.param && !s.baseColumn) {
            s.sql = QStringLiteral("ora_coerce(%1, %2)").arg(s.sql, other.sql);
        }
    };
    fix(a, b);
    fix(b, a);
}

Emitter::Out Emitter::expr(const Expr &e, Scope &scope)
{
    switch (e.kind) {
    case Expr::Name:
        return name(e, scope);
    case Expr::Number: {
        Out o{e.text, FieldType::Float};
        o.numberLiteral = true;
        o.literal = e.text;
        return o;
    }
    case Expr::String: {
        Out o{sqlString(e.text), FieldType::String};
        o.stringLiteral = true;
        o.literal = e.text;
        return o;
    }
    case Expr::Null: {
        Out o{QStringLiteral("NULL"), FieldType::Unknown};
        o.nullLiteral = true;
        return o;
    }
    case Expr::Param: {
        Out o{param(e.text), FieldType::Unknown};
        o.param = true;
        return o;
    }
    case Expr::Call:
        return call(e, scope);
    case Expr::Unary: {
        Out a = expr(*e.args[0], scope);
        if (e.op == u"NOT")
            return {QStringLiteral("(NOT %1)").arg(a.sql), FieldType::Unknown};
        if (e.op == u"-")
            return {QStringLiteral("(- %1)").arg(a.sql), category(a.type) == Cat::U ? FieldType::Float : a.type};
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
            const Out w = expr(*e.args[i], scope);
            const Out t = expr(*e.args[i + 1], scope);
            if (type == FieldType::Unknown)
                type = t.type;
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(w.sql, t.sql);
        }
        if (e.hasElse) {
            const Out el = expr(*e.args.back(), scope);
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
        Out a = expr(*e.args[0], scope);
        std::vector<Out> values;
        for (size_t i = 1; i < e.args.size(); ++i)
            values.push_back(expr(*e.args[i], scope));
        // The list takes the type of the tested value (and a text value that of a typed list).
        Out tested = a;
        coercePair(tested, values[0]);
        QStringList items;
        for (Out &v : values) {
            Out left = a;
            coercePair(left, v);
            items << v.sql;
        }
        return {QStringLiteral("(%1 %2IN (%3))").arg(tested.sql, e.negated ? QStringLiteral("NOT ") : QString(), items.join(QStringLiteral(", "))),
                FieldType::Unknown};
    }
    case Expr::InQuery: {
        Out a = expr(*e.args[0], scope);
        QueryOut q = emitQuery(*e.query, &scope);
        if (q.cols.size() != 1)
            throw db::DatabaseError(QStringLiteral("ORA-00913: too many values"));
        return {QStringLiteral("(%1 %2IN (%3))").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), q.sql),
                FieldType::Unknown};
    }
    case Expr::Between: {
        Out a = expr(*e.args[0], scope);
        Out lo = expr(*e.args[1], scope);
        Out hi = expr(*e.args[2], scope);
        Out a2 = a;
        coercePair(a, lo);
        coercePair(a2, hi);
        return {QStringLiteral("(%1 %2BETWEEN %3 AND %4)").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), lo.sql, hi.sql),
                FieldType::Unknown};
    }
    case Expr::Like: {
        const Out a = expr(*e.args[0], scope);
        const Out p = expr(*e.args[1], scope);
        QString sql = QStringLiteral("(%1 %2LIKE %3").arg(asText(a), e.negated ? QStringLiteral("NOT ") : QString(), asText(p));
        if (e.args.size() > 2)
            sql += QStringLiteral(" ESCAPE ") + expr(*e.args[2], scope).sql;
        return {sql + u')', FieldType::Unknown};
    }
    case Expr::IsNull: {
        const Out a = expr(*e.args[0], scope);
        return {QStringLiteral("(%1 IS %2NULL)").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString()), FieldType::Unknown};
    }
    }
    unimplemented(QStringLiteral("expression"));
}

Emitter::Out Emitter::binary(const Expr &e, Scope &scope)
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
            const Out o = expr(*x, scope);
            args << (category(o.type) == Cat::D ? asText(o) : o.sql);
        }
        return {QStringLiteral("ora_concat(%1)").arg(args.join(QStringLiteral(", "))), FieldType::String};
    }
    Out a = expr(*e.args[0], scope);
    Out b = expr(*e.args[1], scope);
    if (op == u"AND" || op == u"OR")
        return {QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql), FieldType::Unknown};
    if (op == u"=" || op == u"<>" || op == u"<" || op == u"<=" || op == u">" || op == u">=") {
        coercePair(a, b);
        return {QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql), FieldType::Unknown};
    }
    const Cat ca = category(a.type), cb = category(b.type);
    auto numeric = [this](const Out &o) {
        return category(o.type) == Cat::S ? QStringLiteral("ora_to_number(%1)").arg(o.sql) : o.sql;
    };
    if (op == u"/")
        return {QStringLiteral("ora_div(%1, %2)").arg(numeric(a), numeric(b)), FieldType::Float};
    FieldType type = FieldType::Float;
    if (op == u"+" && (ca == Cat::D || cb == Cat::D))
        type = FieldType::DateTime;
    if (op == u"-" && ca == Cat::D && cb != Cat::D)
        type = FieldType::DateTime;
    if (op == u"*" && (ca == Cat::D || cb == Cat::D))
        throw db::DatabaseError(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE"));
    return {QStringLiteral("(%1 %2 %3)").arg(numeric(a), op, numeric(b)), type};
}

Emitter::Out Emitter::window(const QString &head, const Expr &e, Scope &scope, FieldType type)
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

Emitter::Out Emitter::call(const Expr &e, Scope &scope)
{
    const QString key = e.parts.join(u'.');
    if (e.parts.size() == 1 && !e.quoted[0]) {
        bool handled = false;
        Out o = builtin(key, e, scope, handled);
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

Emitter::Out Emitter::decode(const Expr &e, Scope &scope)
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
    const Out subject = expr(*e.args[0], scope);
    std::vector<Out> results;
    QStringList whens;
    for (size_t i = 1; i < pairsEnd; i += 2) {
        Out s = subject;
        Out v = expr(*e.args[i], scope);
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
    for (Out &r : results) {
        if (category(type) == Cat::S && category(r.type) != Cat::S && !r.nullLiteral)
            r.sql = asText(r);
        else if (category(type) == Cat::N && category(r.type) == Cat::S)
            r.sql = QStringLiteral("ora_to_number(%1)").arg(r.sql);
    }
    QString sql = QStringLiteral("CASE");
    for (int i = 0; i < whens.size(); ++i)
        sql += QStringLiteral(" WHEN %1 THEN %2").arg(whens[i], results[size_t(i)].sql);
    if (hasDefault)
        sql += QStringLiteral(" ELSE ") + results.back().sql;
    return {sql + QStringLiteral(" END"), type};
}

Emitter::Out Emitter::builtin(const QString &fn, const Expr &e, Scope &scope, bool &handled)
{
    handled = true;
    const size_t argc = e.args.size();
    auto need = [&](size_t lo, size_t hi) {
        if (argc < lo)
            throw db::DatabaseError(QStringLiteral("ORA-00938: not enough arguments for function"));
        if (argc > hi)
            throw db::DatabaseError(QStringLiteral("ORA-00939: too many arguments for function"));
    };
    auto args = [&]() {
        std::vector<Out> v;
        for (const auto &a : e.args)
            v.push_back(expr(*a, scope));
        return v;
    };
    if (isAggregate(fn)) {
        if (e.star && fn != u"COUNT")
            throw db::DatabaseError(QStringLiteral("ORA-00936: missing expression"));
        if (!e.star)
            need(1, 1);
        const QString distinct = e.distinct ? QStringLiteral("DISTINCT ") : QString();
        if (e.star)
            return window(QStringLiteral("count(*)"), e, scope, FieldType::Float);
        const Out a = expr(*e.args[0], scope);
        if (fn == u"COUNT")
            return window(QStringLiteral("count(%1%2)").arg(distinct, a.sql), e, scope, FieldType::Float);
        if (fn == u"MIN" || fn == u"MAX")
            return window(QStringLiteral("%1(%2%3)").arg(fn.toLower(), distinct, a.sql), e, scope,
                          category(a.type) == Cat::U ? FieldType::Unknown : a.type);
        const QString arg = category(a.type) == Cat::S ? QStringLiteral("ora_to_number(%1)").arg(a.sql) : a.sql;
        return window(QStringLiteral("%1(%2%3)").arg(fn == u"SUM" ? QStringLiteral("sum") : QStringLiteral("avg"), distinct, arg),
                      e, scope, FieldType::Float);
    }
    if (isRanking(fn)) {
        need(0, 0);
        if (!e.hasWindow)
            throw db::DatabaseError(QStringLiteral("ORA-30484: missing OVER clause for this function"));
        return window(fn.toLower() + QStringLiteral("()"), e, scope, FieldType::Float);
    }
    if (e.hasWindow)
        unimplemented(QStringLiteral("analytic use of ") + fn);
    if (e.distinct || e.star)
        throw db::DatabaseError(QStringLiteral("ORA-30482: DISTINCT option not allowed for this function"));

    if (fn == u"DECODE")
        return decode(e, scope);
    if (fn == u"NVL") {
        need(2, 2);
        auto v = args();
        FieldType type = v[0].nullLiteral ? v[1].type : v[0].type;
        if (category(v[0].type) == Cat::S && category(v[1].type) != Cat::S && !v[1].nullLiteral)
            v[1].sql = asText(v[1]);
        return {QStringLiteral("coalesce(%1, %2)").arg(v[0].sql, v[1].sql), type};
    }
    if (fn == u"NVL2") {
        need(3, 3);
        auto v = args();
        return {QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END").arg(v[0].sql, v[1].sql, v[2].sql), v[1].type};
    }
    if (fn == u"COALESCE") {
        need(2, 1000);
        auto v = args();
        return {QStringLiteral("coalesce(%1)").arg(joinSql(v)), v[0].type};
    }
    if (fn == u"NULLIF") {
        need(2, 2);
        auto v = args();
        return {QStringLiteral("nullif(%1, %2)").arg(v[0].sql, v[1].sql), v[0].type};
    }
    if (fn == u"GREATEST" || fn == u"LEAST") {
        need(1, 1000);
        auto v = args();
        if (argc == 1)
            return v[0];
        return {QStringLiteral("%1(%2)").arg(fn == u"GREATEST" ? QStringLiteral("max") : QStringLiteral("min"), joinSql(v)), v[0].type};
    }
    if (fn == u"TO_CHAR") {
        need(1, 2);
        auto v = args();
        const Cat c = category(v[0].type);
        const QString f = argc > 1 ? QStringLiteral(", ") + v[1].sql : QString();
        if (c == Cat::D)
            return {QStringLiteral("ora_to_char_date(%1%2)").arg(v[0].sql, f), FieldType::String};
        if (c == Cat::N)
            return {QStringLiteral("ora_to_char_num(%1%2)").arg(v[0].sql, f), FieldType::String};
        return {QStringLiteral("ora_to_char(%1%2)").arg(v[0].sql, f), FieldType::String};
    }
    if (fn == u"TO_DATE") {
        need(1, 2);
        auto v = args();
        const QString f = argc > 1 ? QStringLiteral(", ") + v[1].sql : QString();
        return {QStringLiteral("ora_to_date(%1%2)").arg(asText(v[0]), f), FieldType::DateTime};
    }
    if (fn == u"TO_NUMBER") {
        need(1, 1);
        auto v = args();
        return {QStringLiteral("ora_to_number(%1)").arg(v[0].sql), FieldType::Float};
    }
    if (fn == u"TRUNC" || fn == u"ROUND") {
        need(1, 2);
        auto v = args();
        const QString extra = argc > 1 ? QStringLiteral(", ") + v[1].sql : QString();
        const bool date = category(v[0].type) == Cat::D
            || (category(v[0].type) == Cat::U && argc > 1 && v[1].stringLiteral);
        if (date) {
            if (fn == u"ROUND")
                unimplemented(QStringLiteral("ROUND of a date"));
            return {QStringLiteral("ora_trunc_date(%1%2)").arg(v[0].sql, extra), FieldType::DateTime};
        }
        return {QStringLiteral("ora_%1(%2%3)").arg(fn.toLower(), v[0].sql, extra), FieldType::Float};
    }
    struct TextFn {
        const char *name, *sql;
        size_t lo, hi;
        FieldType type;
    };
    static const TextFn textFns[] = {
        {"SUBSTR", "ora_substr", 2, 3, FieldType::String},   {"INSTR", "ora_instr", 2, 4, FieldType::Float},
        {"LENGTH", "ora_length", 1, 1, FieldType::Float},    {"LTRIM", "ora_ltrim", 1, 2, FieldType::String},
        {"RTRIM", "ora_rtrim", 1, 2, FieldType::String},     {"TRIM", "ora_trim", 1, 1, FieldType::String},
        {"UPPER", "ora_upper", 1, 1, FieldType::String},     {"LOWER", "ora_lower", 1, 1, FieldType::String},
        {"LPAD", "ora_lpad", 2, 3, FieldType::String},       {"RPAD", "ora_rpad", 2, 3, FieldType::String},
        {"REPLACE", "ora_replace", 2, 3, FieldType::String}, {"CONCAT", "ora_concat", 2, 2, FieldType::String},
    };
    for (const TextFn &t : textFns) {
        if (fn != QLatin1String(t.name))
            continue;
        need(t.lo, t.hi);
        auto v = args();
        QStringList sqls;
        for (size_t i = 0; i < v.size(); ++i)
            sqls << ((i == 0 || fn == u"CONCAT" || fn == u"INSTR" || fn == u"REPLACE") ? asText(v[i]) : v[i].sql);
        return {QStringLiteral("%1(%2)").arg(QLatin1String(t.sql), sqls.join(QStringLiteral(", "))), t.type};
    }
    struct NumFn {
        const char *name, *sql;
        size_t args;
        FieldType type;
    };
    static const NumFn numFns[] = {
        {"ABS", "abs", 1, FieldType::Float},           {"FLOOR", "ora_floor", 1, FieldType::Float},
        {"CEIL", "ora_ceil", 1, FieldType::Float},     {"SIGN", "ora_sign", 1, FieldType::Float},
        {"MOD", "ora_mod", 2, FieldType::Float},       {"ADD_MONTHS", "ora_add_months", 2, FieldType::DateTime},
        {"LAST_DAY", "ora_last_day", 1, FieldType::DateTime}, {"CHR", "char", 1, FieldType::String},
        {"ASCII", "unicode", 1, FieldType::Float},
    };
    for (const NumFn &t : numFns) {
        if (fn != QLatin1String(t.name))
            continue;
        need(t.args, t.args);
        auto v = args();
        return {QStringLiteral("%1(%2)").arg(QLatin1String(t.sql), joinSql(v)), t.type};
    }
    handled = false;
    return {};
}

} // namespace hostdb::bridge
