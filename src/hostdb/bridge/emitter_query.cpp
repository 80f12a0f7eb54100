// Statements and query blocks: FROM lists with (+) joins, select lists, ordering, DML and
// PL/SQL blocks.

#include "hostdb/bridge/emitter_p.h"

#include "db/error.h"

#include <functional>

namespace hostdb::bridge {

using ast::Expr;
using db::FieldType;

// Being noreturn, it can close emitStatement after the switch without a value to return.
[[noreturn]] void unimplemented(const QString &what)
{
    throw db::DatabaseError(QStringLiteral("ORA-03001: unimplemented feature: ") + what);
}

namespace {

// Oracle's name for an unaliased select item: the text without blanks, upper case outside quotes.
QString derivedName(const QString &source)
{
    // Example: `sum( sal ) || 'a b'` becomes `SUM(SAL)||'a b'`.
    QString out;
    QChar quote;
    for (QChar c : source) {
        // Inside quotes everything is copied as it stands until the same quote character returns.
        // A doubled quote closes the run and reopens it at once, so it passes through unchanged.
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
            continue;
        }
        if (!c.isSpace())
            out += c.toUpper();
    }
    // Two long expressions that agree in their first 30 characters get the same name, and an ORDER
    // BY on that name then counts as ambiguous in orderClause.
    return out.left(30);
}

} // namespace

// Flattens nested ANDs from left to right, so `a = 1 AND b = 2 AND c = 3` yields three entries in
// source order. Any other node, an OR included, is kept whole. A null expression adds nothing,
// which lets planJoins pass a missing WHERE straight in.
void splitConjuncts(const ast::ExprPtr &e, std::vector<ast::ExprPtr> &out)
{
    if (!e)
        return;
    if (e->kind == Expr::Binary && e->op == u"AND") {
        splitConjuncts(e->args[0], out);
        splitConjuncts(e->args[1], out);
    } else {
        out.push_back(e);
    }
}

// Visits the column names of an expression, not descending into subqueries.
void visitNames(const Expr &e, const std::function<void(const Expr &)> &fn)
{
    if (e.kind == Expr::Name)
        fn(e);
    for (const auto &a : e.args)
        visitNames(*a, fn);
    for (const auto &a : e.partitionBy)
        visitNames(*a, fn);
    for (const auto &o : e.windowOrder)
        visitNames(*o.expr, fn);
}

// Embedded quotes are doubled, so a"b becomes "a""b".
QString quoteIdent(const QString &name)
{
    QString q = name;
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
}

// The parts HR and EMP give hr__emp, a single flat name in place of the dotted one.
QString sqlTableName(const QStringList &parts)
{
    return parts.join(QStringLiteral("__")).toLower();
}

// Returns the base itself if it is free, otherwise base_2, base_3 and so on. The set holds
// upper-case forms because SQLite compares identifiers without regard to case, so Emp and EMP must
// not both be handed out. The spelling of the base is kept in the result.
QString Emitter::uniqueAlias(const QString &base)
{
    QString a = base;
    for (int n = 2; usedAliases_.contains(a.toUpper()); ++n)
        a = base + u'_' + QString::number(n);
    usedAliases_.insert(a.toUpper());
    return a;
}

Emitter::Relation Emitter::makeTableRel(const QStringList &table, const QString &alias, int)
{
    const QString key = table.join(u'.');
    auto it = cat_.relations.find(key);
    if (it == cat_.relations.end())
        throw db::DatabaseError(QStringLiteral("ORA-00942: table or view \"%1\" does not exist")
                                    .arg(table.join(QStringLiteral("\".\""))));
    // The relation carries two aliases: `alias` is what the query wrote, possibly empty, and
    // serves to match qualifiers; `sqlAlias` is the unique name written to the output.
    Relation r;
    r.alias = alias;
    r.table = table;
    r.sqlSource = sqlTableName(table);
    r.cols = it->second;
    r.base = true;
    r.sqlAlias = uniqueAlias(alias.isEmpty() ? table.last() : alias);
    return r;
}

// Each item is tried as a column position, then as an output column name, then as a general
// expression. An empty outCols switches off the first two forms. A null scope switches off the
// last one, which is how emitQuery sorts the result of a set operation, where no single block's
// relations are visible.
QString Emitter::orderClause(const std::vector<ast::OrderItem> &items, Scope *scope, const std::vector<ColumnDef> &outCols)
{
    QStringList parts;
    for (const auto &o : items) {
        QString sql;
        const Expr &e = *o.expr;
        if (e.kind == Expr::Number && !outCols.empty()) {
            // Text that is no plain integer, such as 1.5, converts to 0 and is refused by the same
            // range check.
            const int pos = e.text.toInt();
            if (pos < 1 || pos > int(outCols.size()))
                throw db::DatabaseError(QStringLiteral("ORA-01785: ORDER BY item must be the number of a SELECT-list expression"));
            sql = QString::number(pos);
        } else if (e.kind == Expr::Name && e.parts.size() == 1 && !outCols.empty()) {
            // No hit leaves `sql` empty, so the name goes on to the general expression path below
            // and may still resolve to a column that was not selected.
            int hits = 0;
            for (const auto &c : outCols)
                if (c.name == e.parts[0])
                    ++hits;
            if (hits > 1)
                throw db::DatabaseError(QStringLiteral("ORA-00960: ambiguous column naming in select list"));
            if (hits == 1)
                sql = quoteIdent(e.parts[0]);
        }
        if (sql.isEmpty()) {
            if (!scope)
                throw db::DatabaseError(QStringLiteral("ORA-01785: ORDER BY item must be the number of a SELECT-list expression"));
            // The output columns are exposed to expr through a member only while this item is
            // emitted; the previous value is put back for whatever emission is in progress around
            // it.
            const auto *saved = orderAliases_;
            orderAliases_ = outCols.empty() ? nullptr : &outCols;
            sql = expr(e, *scope).sql;
            orderAliases_ = saved;
        }
        // The NULL placement is written out every time because the defaults are opposite: Oracle
        // treats NULL as the largest value, SQLite as the smallest. With `nulls` at 0 the Oracle
        // default applies, which is last for ascending and first for descending.
        const bool nullsFirst = o.nulls == 1 || (o.nulls == 0 && o.desc);
        parts << sql + (o.desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"))
                + (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
    }
    return QStringLiteral("ORDER BY ") + parts.join(QStringLiteral(", "));
}

Emitter::QueryOut Emitter::emitQuery(const ast::Query &q, Scope *parent)
{
    // A lone block gets the ORDER BY itself, since its items may refer to columns of the FROM list
    // that only emitSelect has in scope.
    if (q.selects.size() == 1)
        return emitSelect(*q.selects[0], parent, &q.orderBy);
    QueryOut out;
    QStringList parts;
    for (size_t i = 0; i < q.selects.size(); ++i) {
        QueryOut one = emitSelect(*q.selects[i], parent, nullptr);
        if (i == 0) {
            // Names and types of the whole result come from the first block; later blocks are
            // checked for their column count only.
            out.cols = one.cols;
        } else {
            if (one.cols.size() != out.cols.size())
                throw db::DatabaseError(QStringLiteral("ORA-01789: query block has incorrect number of result columns"));
            // setOps[i - 1] stands between blocks i - 1 and i, so three blocks give block,
            // operator, block, operator, block. SQLite spells MINUS as EXCEPT.
            parts << (q.setOps[int(i - 1)] == u"MINUS" ? QStringLiteral("EXCEPT") : q.setOps[int(i - 1)]);
        }
        parts << one.sql;
    }
    out.sql = parts.join(u'\n');
    if (!q.orderBy.empty())
        out.sql += u'\n' + orderClause(q.orderBy, nullptr, out.cols);
    return out;
}

// The FROM list. Conditions with (+) become LEFT JOINs placed after every plainly joined
// relation, each after the relations its ON condition depends on; an outer relation that a
// plain WHERE condition cannot match when NULL (Oracle keeps such conditions in WHERE) is an
// inner join anyway and stays in the plain list. Remaining conditions go to whereParts.
Emitter::JoinPlan Emitter::planJoins(const ast::Select &s, Scope &scope)
{
    const int n = int(scope.rels.size());
    std::vector<ast::ExprPtr> conds;
    splitConjuncts(s.where, conds);

    JoinPlan plan;
    std::vector<Cond> &cs = plan.conds;
    for (const auto &c : conds) {
        // An `outer` of -1 marks a plain condition; otherwise it is the index of the relation
        // carrying (+). For `a.id = b.id(+)`, `outer` becomes the index of b and `deps` holds that
        // of a.
        Cond cd{c, -1, {}};
        QSet<int> marked;
        visitNames(*c, [&](const Expr &nm) {
            Resolved r;
            // Names that belong to an enclosing query are skipped: they do not tie relations of
            // this block together and so must not influence the join order.
            if (!resolveColumn(nm, scope, r) || r.scope != &scope)
                return;
            if (nm.outerMark)
                marked.insert(r.rel);
            else
                cd.deps.insert(r.rel);
        });
        if (!marked.isEmpty()
            && ((c->kind == Expr::Binary && c->op == u"OR") || c->kind == Expr::Unary || c->kind == Expr::InList
                || c->kind == Expr::InQuery))
            throw db::DatabaseError(QStringLiteral("ORA-01719: outer join operator (+) not allowed in operand of OR or IN"));
        if (marked.size() > 1)
            throw db::DatabaseError(QStringLiteral("ORA-01468: a predicate may reference only one outer-joined table"));
        if (marked.size() == 1) {
            cd.outer = *marked.begin();
            // This catches one relation used both with and without the mark in a single condition,
            // as in `b.x(+) = b.y`.
            if (cd.deps.contains(cd.outer))
                throw db::DatabaseError(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"));
        }
        cs.push_back(std::move(cd));
    }
    // One marked condition is enough to make a relation outer; its unmarked conditions stay with
    // `outer` at -1.
    plan.isOuter.assign(size_t(n), false);
    std::vector<bool> &isOuter = plan.isOuter;
    for (const auto &c : cs)
        if (c.outer >= 0)
            isOuter[size_t(c.outer)] = true;

    // Plain conditions that a NULL column of the relation can never satisfy.
    auto rejectsNulls = [&](const Expr &c, int rel) {
        // Only a bare, unmarked column of this relation counts. Wrapped in a function it proves
        // nothing: `NVL(b.x, 0) = 0` is true for a NULL b.x.
        auto direct = [&](const Expr &a) {
            Resolved r;
            return a.kind == Expr::Name && !a.outerMark && resolveColumn(a, scope, r) && r.scope == &scope && r.rel == rel;
        };
        // These forms give NULL, never true, when the tested operand is NULL. For IN only the left
        // side is looked at, because a NULL among the list values does not stop another value from
        // matching. Answering false is the cautious choice: the relation stays a LEFT JOIN and the
        // WHERE condition still filters its rows.
        switch (c.kind) {
        case Expr::Binary:
            if (c.op == u"=" || c.op == u"<>" || c.op == u"<" || c.op == u"<=" || c.op == u">" || c.op == u">=")
                return direct(*c.args[0]) || direct(*c.args[1]);
            return false;
        case Expr::Between:
        case Expr::Like:
            return direct(*c.args[0]) || direct(*c.args[1]);
        case Expr::InList:
            return direct(*c.args[0]);
        default:
            return false;
        }
    };
    auto outerDeps = [&](int rel) {
        QSet<int> d;
        for (const auto &c : cs)
            if (c.outer == rel)
                d.unite(c.deps);
        return d;
    };
    // Repeats until nothing changes, since one conversion can allow another. Suppose c hangs on b
    // and b on a, and both b and c are rejected by plain conditions. If c is visited first it must
    // wait because b is still outer; b is converted in the same pass and c in the next. Each
    // change clears one flag that is never set again, so the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        for (int r = 0; r < n; ++r) {
            if (!isOuter[size_t(r)])
                continue;
            bool rejected = false;
            for (const auto &c : cs)
                if (c.outer < 0 && rejectsNulls(*c.e, r))
                    rejected = true;
            if (!rejected)
                continue;
            // A relation may turn inner only when every relation its marked conditions mention is
            // already inner.
            bool depsInner = true;
            for (int d : outerDeps(r))
                if (isOuter[size_t(d)])
                    depsInner = false;
            if (depsInner) {
                isOuter[size_t(r)] = false;
                // The former ON conditions become plain ones, so fromClause writes them to WHERE.
                // They also take part in rejectsNulls from now on and may reject NULLs of further
                // relations.
                for (auto &c : cs)
                    if (c.outer == r)
                        c.outer = -1;
                changed = true;
            }
        }
    }
    return plan;
}

// Turns the plan into text: the inner relations as a comma list, then the LEFT JOINs in dependency
// order. The conditions left over are appended to whereParts, so the caller can build its WHERE
// only after this call.
QString Emitter::fromClause(JoinPlan &plan, Scope &scope, QStringList &whereParts)
{
    const int n = int(scope.rels.size());
    std::vector<Cond> &cs = plan.conds;
    std::vector<bool> &isOuter = plan.isOuter;
    auto outerDeps = [&](int rel) {
        QSet<int> d;
        for (const auto &c : cs)
            if (c.outer == rel)
                d.unite(c.deps);
        return d;
    };
    auto relSql = [&](int i) {
        const Relation &r = scope.rels[size_t(i)];
        return r.sqlSource + QStringLiteral(" AS ") + quoteIdent(r.sqlAlias);
    };
    QStringList inner;
    for (int i = 0; i < n; ++i)
        if (!isOuter[size_t(i)])
            inner << relSql(i);
    // A chain of LEFT JOINs needs at least one relation to start from; if all are outer, they
    // depend on each other in a circle.
    if (inner.isEmpty())
        throw db::DatabaseError(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"));
    QString sql = inner.join(QStringLiteral(", "));

    std::vector<bool> placed(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i)
        placed[size_t(i)] = !isOuter[size_t(i)];
    // Each round places the first relation in FROM order whose dependencies are all placed. With
    // FROM a, c, b where b depends on a and c on b, the first round passes over c and takes b, and
    // the second takes c. If relations are pending but none is ready, the dependencies form a
    // cycle.
    for (;;) {
        int pick = -1;
        bool pending = false;
        for (int i = 0; i < n && pick < 0; ++i) {
            if (placed[size_t(i)])
                continue;
            pending = true;
            bool ready = true;
            for (int d : outerDeps(i))
                if (!placed[size_t(d)])
                    ready = false;
            if (ready)
                pick = i;
        }
        if (!pending)
            break;
        if (pick < 0)
            throw db::DatabaseError(QStringLiteral("ORA-01416: two tables cannot be outer-joined to each other"));
        // All conditions marked for this relation go into its ON, including those against
        // constants. A test such as `b.kind(+) = 1` thus limits which rows of b match without
        // dropping the row of the other side, as it would in WHERE.
        QStringList on;
        allowOuterMark_ = true;
        for (const auto &c : cs)
            if (c.outer == pick)
                on << expr(*c.e, scope).sql;
        allowOuterMark_ = false;
        const Relation &rel = scope.rels[size_t(pick)];
        if (rel.inlined)
            sql += inlineJoin(rel, on);
        else
            sql += QStringLiteral("\n  LEFT JOIN ") + relSql(pick) + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
        placed[size_t(pick)] = true;
    }
    // Source order is kept among the plain conditions.
    for (const auto &c : cs) {
        if (c.outer >= 0)
            continue;
        allowOuterMark_ = true;   // marks of relations turned into inner joins are dropped
        whereParts << expr(*c.e, scope).sql;
        allowOuterMark_ = false;
    }
    return sql;
}

// The name comes from the first of these that applies: the written alias, the resolved column's
// own name, the last part of an unresolved name, the expression text. `e.ename` is therefore named
// ENAME, without its qualifier.
QString Emitter::itemName(const ast::SelectItem &it, Scope &scope)
{
    if (!it.alias.isEmpty())
        return it.alias;
    Resolved r;
    // The column is looked up through r.scope, not `scope`, because the name may have resolved in
    // an enclosing query whose relation indexes differ.
    if (it.expr->kind == Expr::Name && resolveColumn(*it.expr, scope, r))
        return r.scope->rels[size_t(r.rel)].cols[size_t(r.col)].name;
    if (it.expr->kind == Expr::Name)
        return it.expr->parts.last();
    return derivedName(it.expr->source);
}

// Works in a fixed order: collect the relations, plan the joins, write the select list, then FROM
// and WHERE, and last the clauses that need the finished scope or output columns. A null orderBy
// means the caller sorts, or nobody does.
Emitter::QueryOut Emitter::emitSelect(const ast::Select &s, Scope *parent, const std::vector<ast::OrderItem> *orderBy)
{
    Scope scope;
    scope.parent = parent;
    for (const auto &f : s.from) {
        if (f.sub) {
            // The inline view gets no parent scope, so it can see neither its neighbours in the
            // FROM list nor the enclosing query.
            QueryOut sub = emitQuery(*f.sub, nullptr);
            Relation r;
            r.alias = f.alias;
            r.sqlSource = u'(' + sub.sql + u')';
            r.cols = sub.cols;
            r.sub = f.sub;
            r.sqlAlias = uniqueAlias(f.alias.isEmpty() ? QStringLiteral("SUBQ") : f.alias);
            scope.rels.push_back(std::move(r));
        } else {
            scope.rels.push_back(makeTableRel(f.table, f.alias, f.pos));
        }
    }

    // Joins first: an outer-joined inline view may be spliced into the join chain, which
    // changes how its columns are written.
    JoinPlan plan = planJoins(s, scope);
    for (int i = 0; i < int(scope.rels.size()); ++i)
        if (plan.isOuter[size_t(i)] && scope.rels[size_t(i)].sub)
            tryInline(scope.rels[size_t(i)], i, plan, scope);

    QueryOut out;
    QStringList items;
    for (const auto &it : s.items) {
        // A star is expanded into single columns because out.cols needs a name and type for each
        // one, and each must carry its plain column name as alias.
        if (it.star) {
            bool any = false;
            for (const Relation &r : scope.rels) {
                if (!it.starQualifier.isEmpty()) {
                    const QStringList &q = it.starQualifier;
                    // An alias hides the table name: with `FROM emp e`, `e.*` matches and `emp.*`
                    // does not. Without an alias, either the full dotted name or its last part
                    // matches.
                    const bool match = r.alias.isEmpty() ? (!r.table.isEmpty() && (q == r.table || (q.size() == 1 && q[0] == r.table.last())))
                                                         : (q.size() == 1 && q[0] == r.alias);
                    if (!match)
                        continue;
                }
                any = true;
                for (const ColumnDef &c : r.cols) {
                    items << quoteIdent(r.sqlAlias) + u'.' + quoteIdent(c.name) + QStringLiteral(" AS ") + quoteIdent(c.name);
                    out.cols.push_back(c);
                }
            }
            if (!any) {
                QStringList q;
                for (const QString &p : it.starQualifier)
                    q << u'"' + p + u'"';
                throw db::DatabaseError(QStringLiteral("ORA-00904: %1: invalid identifier").arg(q.join(u'.')));
            }
            continue;
        }
        const SqlExpr o = expr(*it.expr, scope);
        const QString name = itemName(it, scope);
        items << o.sql + QStringLiteral(" AS ") + quoteIdent(name);
        out.cols.push_back({name, o.type});
    }

    // fromClause fills `where` as a side effect, so it has to run before the list is tested below.
    QStringList where;
    const QString from = fromClause(plan, scope, where);
    QString sql = QStringLiteral("SELECT ") + (s.distinct ? QStringLiteral("DISTINCT ") : QString())
        + items.join(QStringLiteral(",\n       ")) + QStringLiteral("\nFROM ") + from;
    if (!where.isEmpty())
        sql += QStringLiteral("\nWHERE ") + where.join(QStringLiteral("\n  AND "));
    if (!s.groupBy.empty()) {
        QStringList g;
        for (const auto &e : s.groupBy) {
            // A number is a constant in Oracle's GROUP BY, a column position in SQLite's.
            if (e->kind == Expr::Number)
                g << u'\'' + e->text + u'\'';
            else
                g << expr(*e, scope).sql;
        }
        sql += QStringLiteral("\nGROUP BY ") + g.join(QStringLiteral(", "));
    }
    if (s.having)
        sql += QStringLiteral("\nHAVING ") + expr(*s.having, scope).sql;
    // Output columns and scope are both passed, so positions, aliases and unselected columns can
    // all be used for sorting.
    if (orderBy && !orderBy->empty())
        sql += u'\n' + orderClause(*orderBy, &scope, out.cols);
    out.sql = sql;
    return out;
}

// A SELECT fills `types` with its result columns; the other kinds clear it. As run passes the same
// vector for every statement, it ends up describing the last one.
QString Emitter::emitStatement(const ast::Statement &s, std::vector<FieldType> &types)
{
    using K = ast::Statement::Kind;
    switch (s.kind) {
    case K::Select: {
        QueryOut q = emitQuery(*s.query, nullptr);
        types.clear();
        for (const auto &c : q.cols)
            types.push_back(c.type);
        return q.sql;
    }
    // SQLite has no call statement, so the routine runs as the single item of a SELECT. `types`
    // stays empty although that SELECT yields a value.
    case K::Call: {
        const Expr &e = *s.call;
        const QString key = e.parts.join(u'.');
        auto it = cat_.routines.find(key);
        if (it == cat_.routines.end() || e.hasWindow || e.star)
            throw db::DatabaseError(QStringLiteral("ORA-06550: line 1, column %1: PLS-00201: identifier '%2' must be declared")
                                        .arg(e.pos + 1)
                                        .arg(key));
        // The scope has no relations: a call has no row whose columns its arguments could name.
        Scope empty;
        QStringList args;
        for (const auto &a : e.args)
            args << expr(*a, empty).sql;
        types.clear();
        return QStringLiteral("SELECT ") + routineSql(key, args);
    }
    case K::SetRole: {
        // The parameter is taken by value because replace changes the string in place. Quotes are
        // doubled, so it's becomes 'it''s'. A null password is written as the keyword NULL, which
        // keeps it apart from an empty one.
        auto lit = [](QString v) { return u'\'' + v.replace(u'\'', QLatin1String("''")) + u'\''; };
        types.clear();
        return QStringLiteral("SELECT korva__set_role(%1, %2)").arg(lit(s.role), s.password.isNull() ? QStringLiteral("NULL") : lit(s.password));
    }
    case K::Delete:
    case K::Update:
    case K::Insert: {
        Scope scope;
        // The target is the only relation in scope, so SET and WHERE expressions can name its
        // columns. `rel` refers into the vector, so nothing may be added to scope.rels while it is
        // in use.
        scope.rels.push_back(makeTableRel(s.table, s.alias, 0));
        const Relation &rel = scope.rels[0];
        const QString target = rel.sqlSource + QStringLiteral(" AS ") + quoteIdent(rel.sqlAlias);
        auto checkColumn = [&](const QString &col) {
            for (const auto &c : rel.cols)
                if (c.name == col)
                    return;
            throw db::DatabaseError(QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(col));
        };
        types.clear();
        if (s.kind == K::Delete) {
            QString sql = QStringLiteral("DELETE FROM ") + target;
            if (s.where)
                sql += QStringLiteral(" WHERE ") + expr(*s.where, scope).sql;
            return sql;
        }
        if (s.kind == K::Update) {
            QStringList sets;
            for (const auto &a : s.sets) {
                checkColumn(a.column);
                sets << quoteIdent(a.column) + QStringLiteral(" = ") + expr(*a.value, scope).sql;
            }
            QString sql = QStringLiteral("UPDATE ") + target + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
            if (s.where)
                sql += QStringLiteral(" WHERE ") + expr(*s.where, scope).sql;
            return sql;
        }
        QStringList cols;
        for (const auto &c : s.insertColumns) {
            checkColumn(c);
            cols << quoteIdent(c);
        }
        // The INSERT target is written without the alias that UPDATE and DELETE use, since neither
        // its VALUES nor its query refers to the target row.
        QString sql = QStringLiteral("INSERT INTO ") + rel.sqlSource;
        if (!cols.isEmpty())
            sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
        if (s.query) {
            sql += u' ' + emitQuery(*s.query, nullptr).sql;
        } else {
            QStringList vals;
            // VALUES expressions get a scope without relations; the row being inserted cannot be
            // read by them.
            Scope none;
            for (const auto &v : s.values)
                vals << expr(*v, none).sql;
            sql += QStringLiteral(" VALUES (") + vals.join(QStringLiteral(", ")) + u')';
        }
        return sql;
    }
    }
    unimplemented(QStringLiteral("statement"));
}

// Translates the statements in order and joins them into one text. Parameter names come from the
// member params_ once all statements are emitted, so they cover the whole text.
db::TranslatedSql Emitter::run(const std::vector<ast::Statement> &statements)
{
    db::TranslatedSql out;
    QStringList texts;
    for (const auto &s : statements) {
        // Aliases need to be unique only within one statement; without the reset, a second
        // statement on EMP would get EMP_2.
        usedAliases_.clear();
        texts << emitStatement(s, out.columnTypes);
    }
    // An empty list still yields valid SQL: one column and no rows.
    if (texts.isEmpty())
        texts << QStringLiteral("SELECT NULL WHERE 0");
    // Bare parameters among the result columns (their type is known only once a value is bound).
    if (!statements.empty() && statements.back().kind == ast::Statement::Select) {
        const ast::Query &q = *statements.back().query;
        const auto &items = q.selects.front()->items;
        // Items and columns can be paired by index only if their counts agree, which an expanded
        // star usually breaks. A star over a single column keeps them equal, hence the test for a
        // null item.expr. The first block is used because it also supplied the column types.
        if (items.size() == out.columnTypes.size()) {
            for (const auto &item : items)
                out.columnParams << (item.expr && item.expr->kind == Expr::Param ? item.expr->text : QString());
        }
    }
    out.sql = texts.join(QStringLiteral(";\n"));
    out.paramNames = params_;
    return out;
}

} // namespace hostdb::bridge
