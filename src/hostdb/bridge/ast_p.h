#pragma once
// Internal to the Oracle dialect bridge (korva_hostdb_bridge); not for use outside hostdb/bridge/.
// Syntax tree of the Oracle SQL subset the bridge understands.

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace hostdb::bridge::ast {

struct Query;
struct Expr;
using ExprPtr = std::shared_ptr<Expr>;
using QueryPtr = std::shared_ptr<Query>;

struct OrderItem {
    ExprPtr expr;
    bool desc = false;
    int nulls = 0;   // 0 Oracle's default, 1 NULLS FIRST, 2 NULLS LAST
};

struct Expr {
    enum Kind {
        Name,        // parts: identifier chain (column, alias.column, routine without parentheses, USER ...)
        Number,      // text
        String,      // text (never empty: '' parses as Null)
        Null,
        Param,       // text: upper-case name
        Call,        // parts: function name chain; args; distinct; star (COUNT(*)); window
        Unary,       // op: "-", "+", "NOT"; args[0]
        Binary,      // op: + - * / || = <> < <= > >= AND OR; args[0], args[1]
        Case,        // args: [operand] (when, then)* [else]; hasOperand, hasElse
        Subquery,    // query (scalar)
        Exists,      // query
        InList,      // args[0] IN (args[1..]); negated
        InQuery,     // args[0] IN (query); negated
        Between,     // args[0] BETWEEN args[1] AND args[2]; negated
        Like,        // args[0] LIKE args[1] [ESCAPE args[2]]; negated
        IsNull,      // args[0] IS [NOT] NULL; negated
    };
    Kind kind = Null;
    QStringList parts;
    std::vector<bool> quoted;   // per part of a Name
    QString text;
    QString op;
    std::vector<ExprPtr> args;
    QueryPtr query;
    bool negated = false;
    bool distinct = false;
    bool star = false;
    bool outerMark = false;   // column followed by (+)
    bool hasOperand = false;
    bool hasElse = false;
    bool hasWindow = false;
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> windowOrder;
    int pos = 0;
    QString source;           // source text, for naming unaliased select items
};

struct SelectItem {
    ExprPtr expr;               // null for * and alias.*
    QString alias;              // normalised; empty = none
    bool star = false;
    QStringList starQualifier;  // alias.* / schema.table.*
};

struct FromItem {
    QStringList table;          // normalised name parts; empty for a subquery
    QueryPtr sub;
    QString alias;              // normalised; empty = none
    int pos = 0;
};

struct Select {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromItem> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

// SELECT [set operator SELECT ...] [ORDER BY ...]
struct Query {
    std::vector<std::shared_ptr<Select>> selects;
    QStringList setOps;          // "UNION", "UNION ALL", "INTERSECT", "MINUS"
    std::vector<OrderItem> orderBy;
};

struct Assignment {
    QString column;
    ExprPtr value;
};

// One statement: a query, DML, a routine call (inside BEGIN ... END) or SET ROLE.
struct Statement {
    enum Kind { Select, Delete, Update, Insert, Call, SetRole };
    Kind kind = Select;
    QueryPtr query;              // Select; Insert ... SELECT
    QStringList table;           // Delete, Update, Insert
    QString alias;
    ExprPtr where;
    std::vector<Assignment> sets;
    QStringList insertColumns;
    std::vector<ExprPtr> values;
    ExprPtr call;                // Call: a Name or Call expression
    QString role, password;      // SetRole
};

} // namespace hostdb::bridge::ast
