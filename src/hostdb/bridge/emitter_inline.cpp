// Outer-joined inline views. SQLite materialises a view that joins several tables when it
// stands on the right of a LEFT JOIN, reading every row of it for each query. Such a view is
// spliced into the join chain instead: one LEFT JOIN per table, each guarded by an EXISTS over
// the tables after it, which yields exactly the view's rows (or one row of NULLs) per outer row
// while every step can use an index.

#include "hostdb/bridge/emitter_p.h"

namespace hostdb::bridge {

using ast::Expr;

struct Emitter::InlinePlan {
    Scope scope;                          // the view's tables under their aliases in the chain
    std::vector<int> chain;               // the order of the view's tables in the chain
    std::vector<ast::ExprPtr> conds;      // the view's WHERE conditions
    std::vector<QSet<int>> condTables;    // tables each condition names
};

namespace {

bool summarises(const Expr &e)
{
    if (e.kind == Expr::Call) {
        if (e.hasWindow)
            return true;
        const QString fn = e.parts.join(u'.');
        if (fn == u"COUNT" || fn == u"SUM" || fn == u"MIN" || fn == u"MAX" || fn == u"AVG")
            return true;
    }
    for (const auto &a : e.args)
        if (summarises(*a))
            return true;
    return false;
}

} // namespace

bool Emitter::tryInline(Relation &rel, int relIndex, const JoinPlan &plan, Scope &scope)
{
    const ast::Query &q = *rel.sub;
    if (q.selects.size() != 1)
        return false;
    const ast::Select &s = *q.selects[0];
    if (s.distinct || !s.groupBy.empty() || s.having || s.from.size() < 2)
        return false;
    for (const auto &f : s.from)
        if (f.sub)
            return false;
    for (const auto &it : s.items)
        if (it.star || summarises(*it.expr))
            return false;

    auto ip = std::make_shared<InlinePlan>();
    for (const auto &f : s.from)
        ip->scope.rels.push_back(makeTableRel(f.table, f.alias, f.pos));

    // The view's conditions and the tables they name.
    splitConjuncts(s.where, ip->conds);
    for (const auto &c : ip->conds) {
        QSet<int> tables;
        bool marked = false;
        visitNames(*c, [&](const Expr &nm) {
            Resolved r;
            marked = marked || nm.outerMark;
            if (resolveColumn(nm, ip->scope, r) && r.scope == &ip->scope)
                tables.insert(r.rel);
        });
        if (marked)
            return false;
        ip->condTables.push_back(tables);
    }

    // The join conditions must reach the view through plain columns of one of its tables; an
    // equality gives a column that is never NULL on a matched row.
    int first = -1;
    QString guard;
    for (const auto &c : plan.conds) {
        if (c.outer != relIndex)
            continue;
        bool ok = true;
        visitNames(*c.e, [&](const Expr &nm) {
            Resolved r;
            if (!resolveColumn(nm, scope, r) || r.scope != &scope || r.rel != relIndex)
                return;
            const Expr &item = *s.items[size_t(r.col)].expr;
            Resolved inner;
            if (item.kind != Expr::Name || !resolveColumn(item, ip->scope, inner) || inner.scope != &ip->scope) {
                ok = false;
                return;
            }
            if (first >= 0 && first != inner.rel)
                ok = false;
            first = inner.rel;
        });
        if (!ok)
            return false;
        if (c.e->kind == Expr::Binary && c.e->op == u"=" && guard.isEmpty()) {
            for (const auto &side : c.e->args) {
                Resolved r;
                if (side->kind == Expr::Name && resolveColumn(*side, scope, r) && r.scope == &scope && r.rel == relIndex)
                    guard = expr(*s.items[size_t(r.col)].expr, ip->scope).sql;
            }
        }
    }
    if (first < 0)
        return false;

    // Chain: the joined table first, then each table connected to those before it.
    ip->chain.push_back(first);
    const int n = int(ip->scope.rels.size());
    while (int(ip->chain.size()) < n) {
        int pick = -1;
        for (int t = 0; t < n && pick < 0; ++t) {
            if (std::find(ip->chain.begin(), ip->chain.end(), t) != ip->chain.end())
                continue;
            for (const auto &tables : ip->condTables) {
                if (!tables.contains(t))
                    continue;
                for (int c : ip->chain)
                    if (tables.contains(c))
                        pick = t;
            }
        }
        for (int t = 0; t < n && pick < 0; ++t)
            if (std::find(ip->chain.begin(), ip->chain.end(), t) == ip->chain.end())
                pick = t;
        ip->chain.push_back(pick);
    }

    std::vector<QString> cols;
    for (const auto &it : s.items) {
        const SqlExpr o = expr(*it.expr, ip->scope);
        if (it.expr->kind == Expr::Name) {
            cols.push_back(o.sql);
        } else {
            if (guard.isEmpty())
                return false;
            cols.push_back(QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE %2 END").arg(guard, o.sql));
        }
    }
    rel.colSql = std::move(cols);
    rel.inlined = std::move(ip);
    return true;
}

QString Emitter::inlineJoin(const Relation &rel, const QStringList &onSql)
{
    const InlinePlan &ip = *rel.inlined;
    const int k = int(ip.chain.size());
    auto stepOf = [&](int t) { return int(std::find(ip.chain.begin(), ip.chain.end(), t) - ip.chain.begin()); };
    QString sql;
    for (int j = 0; j < k; ++j) {
        Scope primary = ip.scope;
        const Relation &table = primary.rels[size_t(ip.chain[size_t(j)])];
        QStringList on;
        if (j == 0)
            on << onSql;
        for (size_t c = 0; c < ip.conds.size(); ++c) {
            int last = 0;
            for (int t : ip.condTables[c])
                last = std::max(last, stepOf(t));
            if (last == j)
                on << expr(*ip.conds[c], primary).sql;
        }
        if (j + 1 < k) {
            // Only a row that the rest of the view can complete.
            Scope later = ip.scope;
            QSet<int> rest;
            QStringList from;
            for (int m = j + 1; m < k; ++m) {
                Relation &r = later.rels[size_t(ip.chain[size_t(m)])];
                r.sqlAlias = uniqueAlias(r.sqlAlias);
                rest.insert(ip.chain[size_t(m)]);
                from << r.sqlSource + QStringLiteral(" AS ") + quoteIdent(r.sqlAlias);
            }
            QStringList where;
            for (size_t c = 0; c < ip.conds.size(); ++c)
                if (ip.condTables[c].intersects(rest))
                    where << expr(*ip.conds[c], later).sql;
            on << QStringLiteral("EXISTS (SELECT 1 FROM %1%2)")
                      .arg(from.join(QStringLiteral(", ")),
                           where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
        }
        if (on.isEmpty())
            on << QStringLiteral("1");
        sql += QStringLiteral("\n  LEFT JOIN ") + table.sqlSource + QStringLiteral(" AS ") + quoteIdent(table.sqlAlias)
            + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
    }
    return sql;
}

} // namespace hostdb::bridge
