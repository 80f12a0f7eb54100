// Expressions: column resolution, Oracle's operators and functions, implicit conversions.

#include "hostdb/bridge/builtins_p.h"
#include "hostdb/bridge/emitter_p.h"
#include "hostdb/bridge/oracle_format.h"

#include "db/error.h"


namespace hostdb::bridge {

using ast::Expr;
using db::FieldType;

namespace {

// Turns parsed expression trees into SQLite text, each piece paired with the type it yields.
// expr() switches on the node kind and recurses with the same Scope, leaving names, calls and
// binary operators to their own methods. The type and the literal or parameter flags travel up
// with the text in a SqlExpr, and coercePair() and asText() read them to decide where a conversion
// must be written. Emitting also changes the Emitter: parameter markers are numbered in the order
// they are first met, so what is emitted, and when, matters. Failures are thrown as DatabaseError
// with Oracle's codes.
QString sqlString(const QString &s)
{
    QString q = s;
    q.replace(u'\'', QLatin1String("''"));
    return u'\'' + q + u'\'';
}

// A parameter or a signed number (a Unary node) does not count, so either one sends DECODE down
// its general CASE path.
bool isLiteral(const Expr &e)
{
    return e.kind == Expr::Number || e.kind == Expr::String || e.kind == Expr::Null;
}

// Oracle's comparison of two literals for DECODE: numbers numerically, text exactly,
// NULL matching NULL.
bool literalsMatch(const Expr &a, const Expr &b)
{
    // With at least one side NULL, the kinds are equal only when both are.
    if (a.kind == Expr::Null || b.kind == Expr::Null)
        return a.kind == b.kind;
    if (a.kind == Expr::String && b.kind == Expr::String)
        return a.text == b.text;
    // Text that is not a number is no match here, rather than a conversion error. Past this check
    // 5 and 5.0 are equal, because they are compared as doubles.
    if (!fmt::looksLikeNumber(a.text) || !fmt::looksLikeNumber(b.text))
        return false;
    return a.text.toDouble() == b.text.toDouble();
}

} // namespace

// Types not listed, among them the Unknown of parameters, NULL and conditions, give
// ValueKind::Unknown, which the conversions below mostly leave alone.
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

// A repeated name reuses its first number: A, B, A gives ?1, ?2, ?1 and leaves params_ as A, B.
// SQLite counts parameters from 1, hence the i + 1.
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

// The SQLite name is the key in lower case with each dot doubled into underscores: PKG.TOTAL with
// arguments 1 and 2 gives pkg__total(1, 2). Without arguments the parentheses stay.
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
        // A literal is converted now, by way of a double, so 1.5 and 1.50 give the same text.
        // Other numbers are converted when the query runs.
        return o.numberLiteral ? sqlString(fmt::numberToText(o.literal.toDouble())) : QStringLiteral("ora_text(%1)").arg(o.sql);
    default:
        return o.sql;
    }
}

// Searches the innermost scope first and moves outward through the parents. False means that no
// relation has the column, which lets name() try other meanings; an ambiguous name, or a qualifier
// that fits a relation lacking the column, throws instead.
bool Emitter::resolveColumn(const Expr &e, Scope &scope, Resolved &r)
{
    const QStringList &p = e.parts;
    if (p.size() > 3)
        return false;
    const QString &colName = p.last();
    for (Scope *s = &scope; s; s = s->parent) {
        // Reset for each scope, so a column of an inner query hides one of the same name further
        // out and only two matches in the same scope are ambiguous.
        int foundRel = -1, foundCol = -1;
        for (int i = 0; i < int(s->rels.size()); ++i) {
            const Relation &rel = s->rels[size_t(i)];
            if (p.size() == 2) {
                // An alias replaces the table name: after FROM ORDERS O, only O.ID matches and
                // ORDERS.ID does not.
                const bool match = rel.alias.isEmpty() ? (!rel.table.isEmpty() && rel.table.last() == p[0]) : rel.alias == p[0];
                if (!match)
                    continue;
            } else if (p.size() == 3) {
                // SCHEMA.TABLE.COLUMN reaches only a relation without an alias whose table was
                // itself written with two parts.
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
            // The result points into the caller's scope, so it holds only while that scope lives
            // and its relations stay in place.
            r = {s, foundRel, foundCol};
            return true;
        }
    }
    return false;
}

// The order of the tests is the order of precedence: USER and SYSDATE win over columns, columns
// over ORDER BY aliases, and catalog functions come last.
Emitter::SqlExpr Emitter::name(const Expr &e, Scope &scope)
{
    if (e.outerMark && !allowOuterMark_)
        throw db::DatabaseError(QStringLiteral("ORA-01719: outer join operator (+) not allowed in operand of OR or IN"));
    // A quoted name is an ordinary identifier, so "USER" in quotes skips the special words and is
    // looked up as a column.
    const bool plain = e.parts.size() == 1 && !e.quoted[0];
    if (plain && e.parts[0] == u"USER")
        return {QStringLiteral("korva_user()"), FieldType::String};
    if (plain && e.parts[0] == u"SYSDATE")
        return {QStringLiteral("korva_sysdate()"), FieldType::DateTime};
    Resolved r;
    if (resolveColumn(e, scope, r)) {
        const Relation &rel = r.scope->rels[size_t(r.rel)];
        const ColumnDef &c = rel.cols[size_t(r.col)];
        // A spliced view has no alias of its own in the SQL; tryInline() stored an expression for
        // each of its columns, at the same index as in cols.
        if (rel.inlined)
            return {rel.colSql[size_t(r.col)], c.type};
        SqlExpr o{quoteIdent(rel.sqlAlias) + u'.' + quoteIdent(c.name), c.type};
        // coercePair() reads this flag to leave a table's own column unwrapped against a
        // parameter; SQLite cannot use a plain index on a column inside a function call.
        o.baseColumn = rel.base;
        return o;
    }
    if (e.parts.size() == 1 && orderAliases_) {
        // A select-list name inside an ORDER BY expression.
        for (const ColumnDef &c : *orderAliases_)
            if (c.name == e.parts[0])
                return {quoteIdent(c.name), c.type};
    }
    // Tested after the columns, so a relation that really has a column of this name still
    // resolves.
    if (plain && (e.parts[0] == u"ROWNUM" || e.parts[0] == u"LEVEL" || e.parts[0] == u"ROWID"))
        unimplemented(e.parts[0]);
    // Oracle lets a function without arguments be called without parentheses, so a name that is no
    // column may still be a catalog function. Procedures yield no value and are refused.
    const QString key = e.parts.join(u'.');
    auto it = cat_.routines.find(key);
    if (it != cat_.routines.end() && !it->second.isProcedure)
        return {routineSql(key, {}), it->second.returnType};
    invalidIdentifier(e);
}

// Converts the text side of a pair to the type of the other side, in place; two texts, or two
// values that are not text, stay as they are. At most one side changes: a text column against 5
// becomes ora_to_number(column). Pass a copy when the operand is needed again.
void Emitter::coercePair(SqlExpr &a, SqlExpr &b)
{
    auto fix = [](SqlExpr &s, const SqlExpr &other) {
        const ValueKind co = valueKind(other.type);
        if (valueKind(s.type) != ValueKind::Text)
            return;
        if (co == ValueKind::Number) {
            // A numeric string literal becomes a bare number, so N = '10' compares the column N
            // with 10 and no function call. Other text is left for ora_to_number to handle when
            // the query runs.
            if (s.stringLiteral && fmt::looksLikeNumber(s.literal))
                s.sql = fmt::numberToText(fmt::toNumber(s.literal));
            else
                s.sql = QStringLiteral("ora_to_number(%1)").arg(s.sql);
            s.type = FieldType::Float;
        } else if (co == ValueKind::Date) {
            s.sql = QStringLiteral("ora_to_date(%1)").arg(s.sql);
            s.type = FieldType::DateTime;
        } else if (co == ValueKind::Unknown && other.param && !s.baseColumn) {
            // A parameter has no type until it is bound, so ora_coerce is given both values to
            // settle it then. Numbered markers allow the parameter to appear twice in the text.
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
        // The type Unknown is shared with parameters and conditions, so decode() needs this flag
        // to recognise a NULL.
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
        // A unary plus is dropped, and the operand keeps its literal flags.
        return a;
    }
    case Expr::Binary:
        return binary(e, scope);
    case Expr::Case: {
        QString sql = QStringLiteral("CASE");
        size_t i = 0;
        // The arguments are laid out as an optional operand, WHEN and THEN pairs, then an optional
        // ELSE. Taking the operand moves i on to the first pair.
        if (e.hasOperand)
            sql += u' ' + expr(*e.args[i++], scope).sql;
        FieldType type = FieldType::Unknown;
        // With an operand, two pairs and an ELSE there are 6 arguments: pairsEnd is 5, the pairs
        // start at 1 and 3, and the loop stops at 5.
        const size_t pairsEnd = e.args.size() - (e.hasElse ? 1 : 0);
        for (; i + 1 < pairsEnd; i += 2) {
            const SqlExpr w = expr(*e.args[i], scope);
            const SqlExpr t = expr(*e.args[i + 1], scope);
            // The first branch with a known type names the type of the whole CASE, so a leading
            // NULL does not decide it.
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
        // Permission to use (+) belongs to the enclosing condition, so it is withdrawn while the
        // subquery is emitted and put back afterwards. Passing the scope as parent lets the
        // subquery name outer columns.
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
        // The first value alone decides how the tested side is written, so the list must hold at
        // least one.
        coercePair(tested, values[0]);
        QStringList items;
        for (SqlExpr &v : values) {
            // A fresh copy for each value, so that a conversion made for one does not carry over
            // to the next. A numeric N IN ('1', '2') becomes N IN (1, 2).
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
        // SQL has room for one tested value, and it takes the form the lower bound gives it. The
        // upper bound is converted against this separate copy.
        SqlExpr a2 = a;
        coercePair(a, lo);
        coercePair(a2, hi);
        return {QStringLiteral("(%1 %2BETWEEN %3 AND %4)").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), lo.sql, hi.sql),
                FieldType::Unknown};
    }
    case Expr::Like: {
        const SqlExpr a = expr(*e.args[0], scope);
        const SqlExpr p = expr(*e.args[1], scope);
        // All the pieces go in through a single arg() call. With chained calls, a pattern such as
        // '%2' would itself be taken for a placeholder.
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
        // An explicit stack spares the recursion on long chains. The right operand is pushed first
        // so that the left is popped first: for (a || b) || c the parts come out as a, b, c.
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
            // Dates are put into the default text format here, while their type is still known;
            // numbers reach ora_concat as they are.
            args << (valueKind(o.type) == ValueKind::Date ? asText(o) : o.sql);
        }
        return {QStringLiteral("ora_concat(%1)").arg(args.join(QStringLiteral(", "))), FieldType::String};
    }
    SqlExpr a = expr(*e.args[0], scope);
    SqlExpr b = expr(*e.args[1], scope);
    if (op == u"AND" || op == u"OR")
        return {QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql), FieldType::Unknown};
    // Only these spellings are comparisons. Another way of writing "not equal" would fall through
    // to the arithmetic below, so it has to arrive as <>.
    if (op == u"=" || op == u"<>" || op == u"<" || op == u"<=" || op == u">" || op == u">=") {
        coercePair(a, b);
        return {QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql), FieldType::Unknown};
    }
    const ValueKind ca = valueKind(a.type), cb = valueKind(b.type);
    auto numeric = [](const SqlExpr &o) {
        return valueKind(o.type) == ValueKind::Text ? QStringLiteral("ora_to_number(%1)").arg(o.sql) : o.sql;
    };
    // SQLite's own division of two integers drops the fraction, giving 0 for 1 / 2 where Oracle
    // gives 0.5, so division goes through ora_div.
    if (op == u"/")
        return {QStringLiteral("ora_div(%1, %2)").arg(numeric(a), numeric(b)), FieldType::Float};
    FieldType type = FieldType::Float;
    if (op == u"+" && (ca == ValueKind::Date || cb == ValueKind::Date))
        type = FieldType::DateTime;
    // A date minus a date stays a number, in Oracle a count of days. A date minus anything else,
    // an untyped parameter included, is taken to be a date.
    if (op == u"-" && ca == ValueKind::Date && cb != ValueKind::Date)
        type = FieldType::DateTime;
    if (op == u"*" && (ca == ValueKind::Date || cb == ValueKind::Date))
        throw db::DatabaseError(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE"));
    return {QStringLiteral("(%1 %2 %3)").arg(numeric(a), op, numeric(b)), type};
}

Emitter::SqlExpr Emitter::window(const QString &head, const Expr &e, Scope &scope, FieldType type)
{
    // Without OVER the head comes back unchanged, so a writer can pass both plain and analytic
    // calls through here.
    if (!e.hasWindow)
        return {head, type};
    // SQLite does not accept DISTINCT in a window function.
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
    // A built-in wins over a catalog routine of the same name. A quoted or dotted name skips the
    // built-ins and goes straight to the catalog.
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
    // After the subject, an odd number of arguments means a default at the end. With n = 4 there
    // is one pair and a default, and pairsEnd is 3; with n = 5 there are two pairs and no default.
    const bool hasDefault = (n - 1) % 2 == 1;
    const size_t pairsEnd = hasDefault ? n - 1 : n;
    // All literal: decided now (keeps lookups such as X = DECODE(5, 0, X, 5) plain).
    bool allLiteral = isLiteral(*e.args[0]);
    for (size_t i = 1; i < pairsEnd && allLiteral; i += 2)
        allLiteral = isLiteral(*e.args[i]);
    if (allLiteral) {
        // Only the chosen result is emitted, so parameters in the others get no number and their
        // names are not resolved. DECODE(5, 0, X, 5) finds that 5 does not match 0 and returns the
        // default 5.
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
        // Each search value converts its own copy of the subject, since one may be a number and
        // the next text.
        SqlExpr s = subject;
        SqlExpr v = expr(*e.args[i], scope);
        // DECODE lets NULL match NULL, which = never does in SQL.
        if (v.nullLiteral) {
            whens << QStringLiteral("%1 IS NULL").arg(s.sql);
        } else {
            const bool literal = v.stringLiteral || v.numberLiteral;
            coercePair(s, v);
            // A non-literal search value may be NULL at run time, so it is compared with IS, under
            // which two NULLs match. A literal here is not NULL, and = suffices: a NULL subject
            // just fails the WHEN.
            whens << QString::fromLatin1(literal ? "%1 = %2" : "%1 IS %2").arg(s.sql, v.sql);
        }
        results.push_back(expr(*e.args[i + 1], scope));
    }
    if (hasDefault)
        results.push_back(expr(*e.args[n - 1], scope));
    // The first result decides the type; a NULL first result means text.
    const FieldType type = results[0].nullLiteral ? FieldType::String : results[0].type;
    // Results are brought to the type of the first, the default included: in DECODE(X, 1, 'A', 2)
    // the final 2 is emitted as text. NULL results need no conversion.
    for (SqlExpr &r : results) {
        if (valueKind(type) == ValueKind::Text && valueKind(r.type) != ValueKind::Text && !r.nullLiteral)
            r.sql = asText(r);
        else if (valueKind(type) == ValueKind::Number && valueKind(r.type) == ValueKind::Text)
            r.sql = QStringLiteral("ora_to_number(%1)").arg(r.sql);
    }
    QString sql = QStringLiteral("CASE");
    for (int i = 0; i < whens.size(); ++i)
        sql += QStringLiteral(" WHEN %1 THEN %2").arg(whens[i], results[size_t(i)].sql);
    // With a default, results holds one entry more than whens, and that last entry is the default.
    if (hasDefault)
        sql += QStringLiteral(" ELSE ") + results.back().sql;
    return {sql + QStringLiteral(" END"), type};
}

// An unknown name sets handled to false and returns an empty expression, which tells call() to try
// the catalog. A known one is checked against its row before any argument is emitted.
Emitter::SqlExpr Emitter::builtin(const QString &fn, const Expr &e, Scope &scope, bool &handled)
{
    const Builtin *b = findBuiltin(fn);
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
    case BuiltinKind::Aggregate:
        if (e.star && fn != u"COUNT")
            throw db::DatabaseError(QStringLiteral("ORA-00936: missing expression"));
        // A call with * has no argument list to count, so the limits of the row apply only to the
        // other form.
        if (!e.star)
            need();
        break;
    case BuiltinKind::Ranking:
        need();
        if (!e.hasWindow)
            throw db::DatabaseError(QStringLiteral("ORA-30484: missing OVER clause for this function"));
        break;
    case BuiltinKind::Scalar:
        if (e.hasWindow)
            unimplemented(QStringLiteral("analytic use of ") + fn);
        if (e.distinct || e.star)
            throw db::DatabaseError(QStringLiteral("ORA-30482: DISTINCT option not allowed for this function"));
        need();
        break;
    }
    std::vector<SqlExpr> v;
    // When the row does not ask for this, the writer gets an empty v and works from e. Emitting an
    // argument records its parameters, so one that may be left out should not be emitted
    // beforehand.
    if (b->argsFirst)
        for (const auto &a : e.args)
            v.push_back(expr(*a, scope));
    return b->write(*this, *b, e, scope, v);
}

} // namespace hostdb::bridge
