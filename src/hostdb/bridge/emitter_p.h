#pragma once
// Internal to the Oracle dialect bridge (korva_hostdb_bridge); not for use outside hostdb/bridge/.
// Turns parsed Oracle statements into SQLite text: names mapped to the host database's tables
// and functions, columns resolved and typed, (+) joins rewritten as LEFT JOINs, Oracle's
// functions and NULL rules mapped onto the functions registerOracleFunctions() provides.

#include "hostdb/bridge/ast_p.h"
#include "hostdb/bridge/oracle_translator.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace hostdb::bridge {

class Emitter {
public:
    explicit Emitter(const Catalog &catalog) : cat_(catalog) {}

    db::TranslatedSql run(const std::vector<ast::Statement> &statements);

    // ---- internals shared by the two implementation files ----
    struct InlinePlan;
    // One relation of a FROM list: a table, a view or a subquery, with its columns.
    struct Relation {
        QString sqlAlias;       // alias used in the SQLite text
        QString alias;          // Oracle alias (empty when none)
        QStringList table;      // table name parts (empty for a subquery)
        QString sqlSource;      // "korva_ven__pedido" or "(SELECT ...)"
        std::vector<ColumnDef> cols;
        bool base = false;
        ast::QueryPtr sub;                    // the inline view, for subqueries
        std::shared_ptr<InlinePlan> inlined;  // an outer-joined view spliced into the join chain
        std::vector<QString> colSql;          // its columns as expressions (when inlined)
    };
    struct Scope {
        std::vector<Relation> rels;
        Scope *parent = nullptr;
    };
    // An emitted SQL expression: its text, its type and what kind of operand it is.
    struct SqlExpr {
        QString sql;
        db::FieldType type = db::FieldType::Unknown;
        bool baseColumn = false;
        bool param = false;
        bool stringLiteral = false;
        bool numberLiteral = false;
        bool nullLiteral = false;
        QString literal;
    };
    struct Resolved {
        Scope *scope = nullptr;
        int rel = -1;
        int col = -1;
    };
    // The kind of value a type holds, for Oracle's implicit conversions.
    enum class ValueKind { Text, Number, Date, Unknown };
    static ValueKind valueKind(db::FieldType t);

    // How the relations of one FROM list are joined.
    struct Cond {
        ast::ExprPtr e;
        int outer = -1;          // relation marked with (+), -1 for a plain condition
        QSet<int> deps;          // other relations of the scope it names
    };
    struct JoinPlan {
        std::vector<Cond> conds;
        std::vector<bool> isOuter;
    };

private:
    struct QueryOut {
        QString sql;
        std::vector<ColumnDef> cols;
    };

    // statements and queries (emitter_query.cpp)
    QString emitStatement(const ast::Statement &s, std::vector<db::FieldType> &types);
    QueryOut emitQuery(const ast::Query &q, Scope *parent);
    QueryOut emitSelect(const ast::Select &s, Scope *parent, const std::vector<ast::OrderItem> *orderBy);
    Relation makeTableRel(const QStringList &table, const QString &alias, int pos);
    QString uniqueAlias(const QString &base);
    JoinPlan planJoins(const ast::Select &s, Scope &scope);
    QString fromClause(JoinPlan &plan, Scope &scope, QStringList &whereParts);
    QString itemName(const ast::SelectItem &it, Scope &scope);
    // emitter_inline.cpp
    bool tryInline(Relation &rel, int relIndex, const JoinPlan &plan, Scope &scope);
    QString inlineJoin(const Relation &rel, const QStringList &onSql);
    QString orderClause(const std::vector<ast::OrderItem> &items, Scope *scope, const std::vector<ColumnDef> &outCols);

public:
    // expressions (emitter_expr.cpp)
    SqlExpr expr(const ast::Expr &e, Scope &scope);
    bool resolveColumn(const ast::Expr &e, Scope &scope, Resolved &r);
    // What the writers of the built-in functions (builtins.cpp) build on.
    SqlExpr decode(const ast::Expr &e, Scope &scope);
    SqlExpr window(const QString &head, const ast::Expr &e, Scope &scope, db::FieldType type);
    QString asText(const SqlExpr &o);

private:
    SqlExpr name(const ast::Expr &e, Scope &scope);
    SqlExpr call(const ast::Expr &e, Scope &scope);
    SqlExpr builtin(const QString &fn, const ast::Expr &e, Scope &scope, bool &handled);
    SqlExpr binary(const ast::Expr &e, Scope &scope);
    void coercePair(SqlExpr &a, SqlExpr &b);
    QString param(const QString &name);
    QString routineSql(const QString &key, const QStringList &args);
    [[noreturn]] void invalidIdentifier(const ast::Expr &e);

    const Catalog &cat_;
    QStringList params_;
    QHash<QString, int> paramIndex_;   // name -> position in params_ (a lookup per marker, not a scan)
    QSet<QString> usedAliases_;
    bool allowOuterMark_ = false;
    const std::vector<ColumnDef> *orderAliases_ = nullptr;   // select-list names visible in ORDER BY
};

QString quoteIdent(const QString &name);
// The AND-ed conditions of a WHERE list.
void splitConjuncts(const ast::ExprPtr &e, std::vector<ast::ExprPtr> &out);
// Visits the names of an expression, not descending into subqueries.
void visitNames(const ast::Expr &e, const std::function<void(const ast::Expr &)> &fn);
QString sqlTableName(const QStringList &parts);
// "ORA-03001: unimplemented feature: <what>".
[[noreturn]] void unimplemented(const QString &what);

} // namespace hostdb::bridge
