/*
 * Turns Oracle SQL text into statement trees in one forward pass over a token list. Choices are
 * made by looking ahead without moving, and the first mismatch throws db::DatabaseError, so the
 * caller gets the whole list or nothing. Control goes from a block or statement into queries, then
 * down a ladder of expression methods, from OR through comparisons and arithmetic to single
 * operands. Operands climb back to the top for parentheses, arguments and subqueries. The methods
 * share the token position and the nesting depth, which live in the parser object for one text.
 */
#include "hostdb/bridge/parser_p.h"

#include "db/error.h"
#include "hostdb/bridge/lexer_p.h"

#include <QSet>

namespace hostdb::bridge {

using namespace ast;

namespace {

// Marked noreturn because callers rely on it: several branches end with this call and have no
// return or break after it.
[[noreturn]] void error(const QString &msg)
{
    throw db::DatabaseError(msg);
}

// For Oracle syntax that the parser recognises but does not support. Naming the feature here gives
// a clearer message than letting the leftover words fail later as a general syntax error.
[[noreturn]] void unimplemented(const QString &what)
{
    error(QStringLiteral("ORA-03001: unimplemented feature: ") + what);
}

// Words that cannot be an alias without AS and, apart from LEFT and RIGHT, cannot begin an
// operand. This is what stops "FROM t WHERE" from reading WHERE as the alias of t. Adding a word
// also takes it away as an unquoted column name at the start of an expression. NULL, CASE and
// EXISTS are absent because parsePrimary tests them itself.
const QSet<QString> &reserved()
{
    static const QSet<QString> words = {
        "FROM", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "MINUS", "INTERSECT", "CONNECT", "START",
        "AND", "OR", "NOT", "IS", "IN", "LIKE", "BETWEEN", "ESCAPE", "THEN", "WHEN", "ELSE", "END", "AS",
        "ON", "JOIN", "LEFT", "RIGHT", "INNER", "FULL", "CROSS", "NATURAL", "USING", "FOR", "SET",
        "VALUES", "WITH", "SELECT", "DISTINCT", "MODEL", "PIVOT", "UNPIVOT", "FETCH", "OFFSET"};
    return words;
}

// Deepest nesting of expressions and subqueries the parser accepts. Every later pass (emitter,
// destructors) walks the tree recursively, so the limit keeps them all on the stack. SQLite's own
// parser refuses less than 100 levels of its SQL, so a deeper statement could never run anyway.
constexpr int kMaxNesting = 100;

// One object parses one text. The token vector is not changed after construction, so a reference
// obtained from peek() or next() stays valid after the position moves on, and many methods depend
// on that.
class Parser {
public:
    Parser(const QString &sql, std::vector<Token> tokens) : sql_(sql), t_(std::move(tokens)) {}

    // Only a block can give more than one statement, or none at all, as with "BEGIN NULL; END;".
    // Outside a block one trailing semicolon is allowed, and anything after it is an error.
    std::vector<Statement> parseAll()
    {
        std::vector<Statement> out;
        if (peek().isWord("BEGIN")) {
            parseBlock(out);
        } else {
            out.push_back(parseStatement());
            if (peek().isOp(";"))
                next();
        }
        // Without this check, text that the grammar stopped at would be dropped silently. In "a =
        // b = c", for example, the comparison ends after b and the second "=" is caught here.
        if (peek().kind != Token::End)
            error(QStringLiteral("ORA-00933: SQL command not properly ended"));
        return out;
    }

private:
    // One level deeper for the life of the object (an operand, a subquery, a chained operator).
    class Nest {
    public:
        // `levels`: 1 to go one level deeper at once, 0 for a chain that deepens at each operator.
        explicit Nest(Parser &p, int levels = 1) : p_(p)
        {
            for (int i = 0; i < levels; ++i)
                deeper();
        }
        // Gives back exactly the levels this object took, so sibling operands do not add up; only
        // what is nested inside a live Nest counts.
        ~Nest() { p_.depth_ -= levels_; }
        Nest(const Nest &) = delete;
        Nest &operator=(const Nest &) = delete;
        // Called before the right operand is parsed, because a left-associative chain puts all
        // earlier operators below the new one. In a top-level select item the query and the
        // expression already hold two levels, so a chain of 98 plus signs between plain columns
        // reaches 100 and fits, while the 99th throws.
        void deeper()
        {
            ++levels_;
            if (++p_.depth_ > kMaxNesting)
                error(QStringLiteral("ORA-03001: unimplemented feature: expressions or subqueries nested more "
                                     "than %1 levels deep (near position %2)")
                          .arg(kMaxNesting)
                          .arg(p_.peek().pos + 1));
        }
    private:
        Parser &p_;
        int levels_ = 0;
    };

    // Looking past the end returns the last token again, so lookahead such as peek(k + 1) needs no
    // bounds check. The token list must therefore not be empty.
    const Token &peek(int ahead = 0) const
    {
        const size_t i = std::min(p_ + size_t(ahead), t_.size() - 1);
        return t_[i];
    }
    // The position may run past the end, but the read is clamped, so repeated calls there keep
    // returning the last token.
    const Token &next() { return t_[std::min(p_++, t_.size() - 1)]; }
    bool acceptWord(const char *w)
    {
        if (peek().isWord(w)) {
            next();
            return true;
        }
        return false;
    }
    bool acceptOp(const char *op)
    {
        if (peek().isOp(op)) {
            next();
            return true;
        }
        return false;
    }
    void expectOp(const char *op, const char *msg)
    {
        if (!acceptOp(op))
            error(QString::fromUtf8(msg));
    }
    void expectWord(const char *w, const char *msg)
    {
        if (!acceptWord(w))
            error(QString::fromUtf8(msg));
    }

    // ---- statements ---------------------------------------------------------------------------

    void parseBlock(std::vector<Statement> &out)
    {
        // The caller has already seen BEGIN. Each pass of the loop takes one statement and its
        // semicolon; the semicolon after END is optional.
        next();   // BEGIN
        for (;;) {
            const Token &tk = peek();
            if (tk.isWord("END")) {
                next();
                acceptOp(";");
                break;
            }
            if (tk.kind == Token::End)
                error(QStringLiteral("ORA-06550: line 1, column %1: PLS-00103: Encountered the symbol "
                                     "\"end-of-file\"").arg(tk.pos + 1));
            // NULL is the statement that does nothing, so it adds no entry to the result.
            if (tk.isWord("NULL")) {
                next();
            } else if (tk.isWord("DELETE") || tk.isWord("UPDATE") || tk.isWord("INSERT")) {
                // Only these three verbs go to the general statement parser. SELECT and SET are
                // reserved words, so inside a block they reach the PLS-00103 branch below.
                out.push_back(parseStatement());
            } else if (tk.kind == Token::Ident && !reserved().contains(tk.text) && !tk.isWord("BEGIN")
                       && !tk.isWord("DECLARE") && !tk.isWord("IF") && !tk.isWord("LOOP")) {
                // A procedure call is read as an ordinary operand, with or without an argument
                // list. That also lets CASE and EXISTS through, since both start with an
                // identifier, so the kind is checked afterwards.
                Statement s;
                s.kind = Statement::Call;
                s.call = parsePrimary();
                if (s.call->kind != Expr::Name && s.call->kind != Expr::Call)
                    error(QStringLiteral("ORA-06550: line 1, column %1: PLS-00103: invalid statement").arg(tk.pos + 1));
                // Tested here because the target of an assignment parses as a plain name;
                // otherwise the message would complain about a missing semicolon.
                if (peek().isOp(":="))
                    unimplemented(QStringLiteral("PL/SQL assignment"));
                out.push_back(std::move(s));
            } else {
                error(QStringLiteral("ORA-06550: line 1, column %1: PLS-00103: Encountered the symbol \"%2\"")
                          .arg(tk.pos + 1)
                          .arg(tk.text));
            }
            if (!acceptOp(";"))
                error(QStringLiteral("ORA-06550: line 1, column %1: PLS-00103: Encountered the symbol \"%2\" "
                                     "when expecting \";\"")
                          .arg(peek().pos + 1)
                          .arg(peek().text));
        }
    }

    Statement parseStatement()
    {
        // Refers to the first token of the statement even after acceptWord has moved on, so the
        // last branches can still judge and name that word.
        const Token &tk = peek();
        Statement s;
        // An opening parenthesis is sent to the query parser only so that it is refused there as a
        // parenthesised query block.
        if (tk.isWord("SELECT") || tk.isOp("(")) {
            s.kind = Statement::Select;
            s.query = parseQuery();
        } else if (tk.isWord("WITH")) {
            unimplemented(QStringLiteral("WITH"));
        } else if (acceptWord("DELETE")) {
            s.kind = Statement::Delete;
            acceptWord("FROM");
            s.table = parseDottedName();
            s.alias = parseOptionalAlias(false);
            if (acceptWord("WHERE"))
                s.where = parseExpr();
        } else if (acceptWord("UPDATE")) {
            s.kind = Statement::Update;
            s.table = parseDottedName();
            s.alias = parseOptionalAlias(false);
            expectWord("SET", "ORA-00971: missing SET keyword");
            do {
                // A qualified target is accepted but only its last part is kept: "SET p.total = 1"
                // stores the column TOTAL. The value stops at a comma or WHERE, neither of which
                // can continue an expression.
                QStringList col = parseDottedName();
                expectOp("=", "ORA-00927: missing equal sign");
                s.sets.push_back({col.last(), parseExpr()});
            } while (acceptOp(","));
            if (acceptWord("WHERE"))
                s.where = parseExpr();
        } else if (acceptWord("INSERT")) {
            s.kind = Statement::Insert;
            expectWord("INTO", "ORA-00925: missing INTO keyword");
            s.table = parseDottedName();
            // VALUES is already reserved and SELECT too, so this test mainly keeps the alias step
            // for real identifiers. An alias comes before the column list, as in "INSERT INTO t x
            // (a)".
            if (peek().kind == Token::Ident && !peek().isWord("VALUES") && !peek().isWord("SELECT"))
                s.alias = parseOptionalAlias(false);
            // A parenthesis opens the column list unless SELECT follows it, which takes two tokens
            // of lookahead. With no list, insertColumns stays empty.
            if (peek().isOp("(") && !peek(1).isWord("SELECT")) {
                next();
                do
                    s.insertColumns << parseDottedName().last();
                while (acceptOp(","));
                expectOp(")", "ORA-00907: missing right parenthesis");
            }
            if (acceptWord("VALUES")) {
                expectOp("(", "ORA-00906: missing left parenthesis");
                do
                    s.values.push_back(parseExpr());
                while (acceptOp(","));
                expectOp(")", "ORA-00907: missing right parenthesis");
            } else {
                // Without VALUES the rows come from a query, and s.values stays empty. Exactly one
                // of the two sources is filled.
                s.query = parseQuery();
            }
        } else if (acceptWord("SET")) {
            if (!acceptWord("ROLE"))
                unimplemented(QStringLiteral("SET ") + peek().text);
            s.kind = Statement::SetRole;
            s.role = parseName();
            if (acceptWord("IDENTIFIED")) {
                expectWord("BY", "ORA-00924: missing BY keyword");
                // An unquoted password uses the raw spelling, since the token's text is in the
                // form used to compare keywords. Numbers and string literals are refused as
                // passwords.
                const Token &pw = next();
                if (pw.kind != Token::Ident && pw.kind != Token::QuotedIdent)
                    error(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(s.role));
                s.password = pw.kind == Token::Ident ? pw.raw : pw.text;   // passwords are case-sensitive
            }
        } else if (tk.kind == Token::Ident) {
            unimplemented(tk.text);
        } else {
            error(QStringLiteral("ORA-00900: invalid SQL statement"));
        }
        return s;
    }

    // ---- queries ------------------------------------------------------------------------------

    QueryPtr parseQuery()
    {
        // Counts one level for each query, so subqueries inside FROM, IN, EXISTS and parentheses
        // share the same limit as expressions.
        Nest nest(*this);
        auto q = std::make_shared<Query>();
        // The query is a flat list: setOps[i] stands between selects[i] and selects[i + 1], so
        // there is always one operator fewer than there are selects. Operators stay in text order,
        // and INTERSECT gets no precedence over UNION. "a UNION b MINUS c" gives three selects and
        // the operators UNION, MINUS.
        q->selects.push_back(parseSelectCore());
        for (;;) {
            if (acceptWord("UNION")) {
                q->setOps << (acceptWord("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION"));
            } else if (acceptWord("INTERSECT")) {
                q->setOps << QStringLiteral("INTERSECT");
            } else if (acceptWord("MINUS")) {
                q->setOps << QStringLiteral("MINUS");
            } else {
                break;
            }
            q->selects.push_back(parseSelectCore());
        }
        // Read after the last select, so the ordering belongs to the combined result and not to
        // the final select alone.
        if (peek().isWord("ORDER")) {
            next();
            expectWord("BY", "ORA-00924: missing BY keyword");
            q->orderBy = parseOrderList();
        }
        if (peek().isWord("FOR"))
            unimplemented(QStringLiteral("FOR UPDATE"));
        if (peek().isWord("FETCH") || peek().isWord("OFFSET"))
            unimplemented(peek().text);
        return q;
    }

    std::shared_ptr<Select> parseSelectCore()
    {
        if (peek().isOp("("))
            unimplemented(QStringLiteral("parenthesised query block"));
        // All clauses are read in fixed order; one that is out of place is left unread and fails
        // in the caller. FROM is required, as in Oracle's classic syntax where DUAL serves for a
        // query without a table.
        expectWord("SELECT", "ORA-00928: missing SELECT keyword");
        auto s = std::make_shared<Select>();
        if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
            s->distinct = true;
        else
            acceptWord("ALL");
        do
            s->items.push_back(parseSelectItem());
        while (acceptOp(","));
        expectWord("FROM", "ORA-00923: FROM keyword not found where expected");
        do
            s->from.push_back(parseFromItem());
        while (acceptOp(","));
        // Join words are reserved, so the FROM item before them did not swallow them as an alias
        // and they are still visible here.
        if (peek().isWord("JOIN") || peek().isWord("LEFT") || peek().isWord("RIGHT") || peek().isWord("INNER")
            || peek().isWord("FULL") || peek().isWord("CROSS") || peek().isWord("NATURAL"))
            unimplemented(QStringLiteral("ANSI join"));
        if (acceptWord("WHERE"))
            s->where = parseExpr();
        if (peek().isWord("CONNECT") || peek().isWord("START"))
            unimplemented(QStringLiteral("CONNECT BY"));
        if (acceptWord("GROUP")) {
            expectWord("BY", "ORA-00924: missing BY keyword");
            do
                s->groupBy.push_back(parseExpr());
            while (acceptOp(","));
        }
        if (acceptWord("HAVING"))
            s->having = parseExpr();
        return s;
    }

    SelectItem parseSelectItem()
    {
        SelectItem item;
        if (acceptOp("*")) {
            item.star = true;
            return item;
        }
        // alias.* / schema.table.*
        int k = 0;
        // Measures the qualifier without consuming anything, because "p.id" and "p.*" look alike
        // up to the last token. For "korva_ven.pedido.*" k goes 0, 2, 4 and token 4 is the star.
        // For "p.id * 2" k stops at 2 on ID, so the item is parsed as an expression from its
        // start.
        while ((peek(k).kind == Token::Ident || peek(k).kind == Token::QuotedIdent) && peek(k + 1).isOp("."))
            k += 2;
        if (k > 0 && peek(k).isOp("*")) {
            for (int i = 0; i < k; i += 2) {
                item.starQualifier << next().text;
                next();   // the dot
            }
            next();
            item.star = true;
            return item;
        }
        const int start = peek().pos;
        item.expr = parseExpr();
        // Keeps the item's own text, cut from its first token to the start of the next one. In
        // "SELECT nvl(a,0) total FROM t" that is from 7 to 16, and trimming drops the space before
        // the alias. Parentheses stay in this text although they leave no node in the tree.
        item.expr->source = sql_.mid(start, peek().pos - start).trimmed();
        item.alias = parseOptionalAlias(true);
        return item;
    }

    // Returns an empty string when there is no alias. After AS any identifier is taken, even a
    // reserved word; without AS a reserved word is left for the next clause. With allowAs false,
    // AS itself is left unread, being reserved.
    QString parseOptionalAlias(bool allowAs)
    {
        if (allowAs && acceptWord("AS")) {
            const Token &tk = next();
            if (tk.kind != Token::Ident && tk.kind != Token::QuotedIdent)
                error(QStringLiteral("ORA-00923: FROM keyword not found where expected"));
            return tk.text;
        }
        const Token &tk = peek();
        if (tk.kind == Token::QuotedIdent || (tk.kind == Token::Ident && !reserved().contains(tk.text))) {
            next();
            return tk.text;
        }
        return QString();
    }

    FromItem parseFromItem()
    {
        FromItem f;
        // The position of the table or of the opening parenthesis. Either sub or table is filled,
        // and that tells the two forms apart.
        f.pos = peek().pos;
        if (acceptOp("(")) {
            if (!peek().isWord("SELECT"))
                unimplemented(QStringLiteral("parenthesised join"));
            f.sub = parseQuery();
            expectOp(")", "ORA-00907: missing right parenthesis");
        } else {
            f.table = parseDottedName();
            if (peek().isOp("@"))
                unimplemented(QStringLiteral("database link"));
        }
        // Oracle has no AS before a table alias, so it is refused here rather than accepted as an
        // extension.
        if (peek().isWord("AS"))
            error(QStringLiteral("ORA-00933: SQL command not properly ended"));
        f.alias = parseOptionalAlias(false);
        return f;
    }

    std::vector<OrderItem> parseOrderList()
    {
        std::vector<OrderItem> out;
        do {
            OrderItem o;
            o.expr = parseExpr();
            if (acceptWord("DESC"))
                o.desc = true;
            else
                acceptWord("ASC");
            // The values 1 and 2 mean FIRST and LAST. If the clause is missing, the field keeps
            // its default, so a later step can tell "not given" from either choice. This list also
            // serves the ORDER BY inside OVER.
            if (acceptWord("NULLS")) {
                if (acceptWord("FIRST"))
                    o.nulls = 1;
                else if (acceptWord("LAST"))
                    o.nulls = 2;
                else
                    error(QStringLiteral("ORA-00933: SQL command not properly ended"));
            }
            out.push_back(std::move(o));
        } while (acceptOp(","));
        return out;
    }

    // Takes any identifier, reserved or not, because the grammar has already decided that a name
    // must stand here.
    QString parseName()
    {
        const Token &tk = next();
        if (tk.kind != Token::Ident && tk.kind != Token::QuotedIdent)
            error(QStringLiteral("ORA-00903: invalid table name"));
        return tk.text;
    }

    QStringList parseDottedName()
    {
        QStringList parts{parseName()};
        // The dot is consumed only if an identifier follows, so a star or stray dot after the name
        // remains for the caller to judge. The number of parts is not limited here.
        while (peek().isOp(".") && (peek(1).kind == Token::Ident || peek(1).kind == Token::QuotedIdent)) {
            next();
            parts << next().text;
        }
        return parts;
    }

    // ---- expressions --------------------------------------------------------------------------

    ExprPtr make(Expr::Kind k, int pos)
    {
        auto e = std::make_shared<Expr>();
        e->kind = k;
        e->pos = pos;
        return e;
    }

    // Takes the position of the left operand, so a chain points to where it starts and not to its
    // last operator.
    ExprPtr binary(const QString &op, ExprPtr a, ExprPtr b)
    {
        auto e = make(Expr::Binary, a->pos);
        e->op = op;
        e->args = {std::move(a), std::move(b)};
        return e;
    }

public:
    // The entry for every nested expression, and the place where parentheses, arguments and list
    // members each cost a level.
    ExprPtr parseExpr()
    {
        Nest nest(*this);
        return parseOr();
    }

private:
    ExprPtr parseOr()
    {
        // Starts at zero levels and deepens once per operator, since "a OR b OR c" becomes
        // OR(OR(a, b), c). Operands come from parseAnd, so in "a OR b AND c" the AND is built
        // first.
        Nest chain(*this, 0);
        ExprPtr e = parseAnd();
        while (acceptWord("OR")) {
            chain.deeper();
            e = binary(QStringLiteral("OR"), e, parseAnd());
        }
        return e;
    }

    ExprPtr parseAnd()
    {
        Nest chain(*this, 0);
        ExprPtr e = parseNot();
        while (acceptWord("AND")) {
            chain.deeper();
            e = binary(QStringLiteral("AND"), e, parseNot());
        }
        return e;
    }

    ExprPtr parseNot()
    {
        // NOT sits between AND and the comparisons: "NOT a = 1 AND b = 2" becomes AND(NOT(a = 1),
        // b = 2). Repeated NOTs recurse, each holding a level until its operand is finished.
        if (peek().isWord("NOT")) {
            Nest nest(*this);
            const int pos = next().pos;
            auto e = make(Expr::Unary, pos);
            e->op = QStringLiteral("NOT");
            e->args = {parseNot()};
            return e;
        }
        return parseComparison();
    }

    ExprPtr parseComparison()
    {
        // Both sides are additive expressions, and at most one comparison is read. A bare operand
        // passes through unchanged, which is how arithmetic and plain values travel up the ladder.
        ExprPtr left = parseAdditive();
        static const char *const ops[] = {"=", "<>", "!=", "^=", "<=", ">=", "<", ">"};
        for (const char *op : ops) {
            if (peek().isOp(op)) {
                next();
                if (peek().isWord("ANY") || peek().isWord("ALL") || peek().isWord("SOME"))
                    unimplemented(peek().text + QStringLiteral(" comparison"));
                // The three spellings of "not equal" become "<>", so later steps meet a single
                // form.
                QString o = QString::fromLatin1(op);
                if (o == u"!=" || o == u"^=")
                    o = QStringLiteral("<>");
                return binary(o, left, parseAdditive());
            }
        }
        // These predicates are placed at their keyword, not at the left operand. NOT is taken only
        // when IN, BETWEEN or LIKE follows, which needs the second token.
        const int pos = peek().pos;
        bool negated = false;
        if (peek().isWord("NOT") && (peek(1).isWord("IN") || peek(1).isWord("BETWEEN") || peek(1).isWord("LIKE"))) {
            next();
            negated = true;
        }
        if (acceptWord("IN")) {
            expectOp("(", "ORA-00906: missing left parenthesis");
            ExprPtr e;
            if (peek().isWord("SELECT")) {
                e = make(Expr::InQuery, pos);
                // The tested value is args[0] in both forms of IN. For a list the members follow
                // it: "x NOT IN (1, 2)" gives args x, 1, 2 with negated set. An empty list fails
                // with ORA-00936 when the first member is parsed.
                e->query = parseQuery();
                e->args = {left};
            } else {
                e = make(Expr::InList, pos);
                e->args = {left};
                do
                    e->args.push_back(parseExpr());
                while (acceptOp(","));
            }
            expectOp(")", "ORA-00907: missing right parenthesis");
            e->negated = negated;
            return e;
        }
        if (acceptWord("BETWEEN")) {
            auto e = make(Expr::Between, pos);
            // The bounds are read below the AND level on purpose. With parseExpr here, "x BETWEEN
            // 1 AND 5 AND y = 2" would lose its first AND to the lower bound. The args are value,
            // low, high.
            ExprPtr lo = parseAdditive();
            expectWord("AND", "ORA-00905: missing keyword");
            e->args = {left, lo, parseAdditive()};
            e->negated = negated;
            return e;
        }
        if (acceptWord("LIKE")) {
            auto e = make(Expr::Like, pos);
            // A third argument exists only when ESCAPE was given, so the size of args shows
            // whether there is one.
            e->args = {left, parseAdditive()};
            if (acceptWord("ESCAPE"))
                e->args.push_back(parseAdditive());
            e->negated = negated;
            return e;
        }
        if (negated)
            error(QStringLiteral("ORA-00920: invalid relational operator"));
        if (acceptWord("IS")) {
            auto e = make(Expr::IsNull, pos);
            e->negated = acceptWord("NOT");
            expectWord("NULL", "ORA-00908: missing NULL keyword");
            e->args = {left};
            return e;
        }
        return left;
    }

    ExprPtr parseAdditive()
    {
        Nest chain(*this, 0);
        ExprPtr e = parseMultiplicative();
        for (;;) {
            // The level is added before the operator is consumed, so the right operand is already
            // counted at its final depth. "||" shares the level of plus and minus: "1 + 2 || 'x'"
            // joins the sum 3 with x.
            if (peek().isOp("+") || peek().isOp("-") || peek().isOp("||"))
                chain.deeper();
            if (acceptOp("+"))
                e = binary(QStringLiteral("+"), e, parseMultiplicative());
            else if (acceptOp("-"))
                e = binary(QStringLiteral("-"), e, parseMultiplicative());
            else if (acceptOp("||"))
                e = binary(QStringLiteral("||"), e, parseMultiplicative());
            else
                return e;
        }
    }

    ExprPtr parseMultiplicative()
    {
        Nest chain(*this, 0);
        ExprPtr e = parseUnary();
        for (;;) {
            // Works as parseAdditive does, one step tighter: "a / b * c" becomes *(/(a, b), c).
            if (peek().isOp("*") || peek().isOp("/"))
                chain.deeper();
            if (acceptOp("*"))
                e = binary(QStringLiteral("*"), e, parseUnary());
            else if (acceptOp("/"))
                e = binary(QStringLiteral("/"), e, parseUnary());
            else
                return e;
        }
    }

    ExprPtr parseUnary()
    {
        // A sign binds tighter than multiplication, so "-a * b" is *(-a, b). It recurses to accept
        // repeated signs.
        if (peek().isOp("-") || peek().isOp("+")) {
            Nest nest(*this);
            const Token &tk = next();
            auto e = make(Expr::Unary, tk.pos);
            e->op = tk.text;
            e->args = {parseUnary()};
            return e;
        }
        if (peek().isWord("PRIOR"))
            unimplemented(QStringLiteral("PRIOR"));
        return parsePrimary();
    }

public:
    ExprPtr parsePrimary()
    {
        // Reads one operand. Its first token decides the form, and tk stays usable after next()
        // because the token list does not move.
        const Token &tk = peek();
        switch (tk.kind) {
        case Token::Number: {
            next();
            auto e = make(Expr::Number, tk.pos);
            e->text = tk.text;
            return e;
        }
        case Token::String: {
            next();
            if (tk.text.isEmpty())
                return make(Expr::Null, tk.pos);   // '' is NULL
            auto e = make(Expr::String, tk.pos);
            e->text = tk.text;
            return e;
        }
        case Token::Param: {
            next();
            auto e = make(Expr::Param, tk.pos);
            e->text = tk.text;
            return e;
        }
        case Token::Op:
            if (tk.isOp("(")) {
                next();
                ExprPtr e;
                if (peek().isWord("SELECT")) {
                    e = make(Expr::Subquery, tk.pos);
                    e->query = parseQuery();
                } else {
                    // Parentheses leave no node: the inner expression is returned as it is, and
                    // the shape of the tree holds the grouping. "(a + b) * c" becomes *(+(a, b),
                    // c), so whoever writes the tree out as text must put parentheses back where
                    // precedence needs them.
                    e = parseExpr();
                    if (peek().isOp(","))
                        unimplemented(QStringLiteral("expression list"));
                }
                expectOp(")", "ORA-00907: missing right parenthesis");
                return e;
            }
            error(QStringLiteral("ORA-00936: missing expression"));
        case Token::Ident:
            if (tk.isWord("NULL")) {
                next();
                return make(Expr::Null, tk.pos);
            }
            if (tk.isWord("CASE"))
                return parseCase();
            if (tk.isWord("EXISTS")) {
                next();
                expectOp("(", "ORA-00906: missing left parenthesis");
                auto e = make(Expr::Exists, tk.pos);
                e->query = parseQuery();
                expectOp(")", "ORA-00907: missing right parenthesis");
                return e;
            }
            // DATE counts as a literal only when a string follows, so a column called DATE still
            // parses. INTERVAL and TIMESTAMP have no such test and are refused even as names.
            if (tk.isWord("DATE") && peek(1).kind == Token::String)
                unimplemented(QStringLiteral("DATE literal"));
            if (tk.isWord("INTERVAL") || tk.isWord("TIMESTAMP"))
                unimplemented(tk.text);
            // Catches a missing operand such as "SELECT a, FROM t", where FROM would otherwise be
            // read as a column. LEFT and RIGHT are let through as names or calls.
            if (reserved().contains(tk.text) && !tk.isWord("LEFT") && !tk.isWord("RIGHT"))
                error(QStringLiteral("ORA-00936: missing expression"));
            return parseNameOrCall();
        case Token::QuotedIdent:
            return parseNameOrCall();
        default:
            error(QStringLiteral("ORA-00936: missing expression"));
        }
    }

private:
    ExprPtr parseNameOrCall()
    {
        // Starts as a name and turns into a call only when a parenthesis follows, so parts means
        // the same for both kinds. The quoted list runs parallel to parts, one flag for each.
        auto e = make(Expr::Name, peek().pos);
        {
            const Token &first = next();
            e->parts << first.text;
            e->quoted.push_back(first.kind == Token::QuotedIdent);
        }
        while (peek().isOp(".") && (peek(1).kind == Token::Ident || peek(1).kind == Token::QuotedIdent)) {
            next();
            const Token &part = next();
            e->parts << part.text;
            e->quoted.push_back(part.kind == Token::QuotedIdent);
        }
        // The outer-join mark arrives as a single token, which keeps it apart from a call's
        // opening parenthesis. It ends the name, so a marked column cannot become a call.
        if (acceptOp("(+)")) {
            e->outerMark = true;
            return e;
        }
        if (!peek().isOp("("))
            return e;
        next();
        e->kind = Expr::Call;
        // A qualified name is joined with dots before the tests, so a package function whose last
        // part is TRIM or CAST is not mistaken for the built-in one.
        const QString fname = e->parts.join(u'.');
        if (fname == u"TRIM" && (peek().isWord("LEADING") || peek().isWord("TRAILING") || peek().isWord("BOTH")))
            unimplemented(QStringLiteral("TRIM with LEADING/TRAILING/BOTH"));
        if (fname == u"CAST" || fname == u"EXTRACT")
            unimplemented(fname);
        if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
            e->distinct = true;
        else
            acceptWord("ALL");
        if (!peek().isOp(")")) {
            // The star is an argument only when the parenthesis closes right after it, as in
            // COUNT(*). It is recorded as a flag and args stays empty, as it also does for a call
            // with no arguments.
            if (peek().isOp("*") && peek(1).isOp(")")) {
                next();
                e->star = true;
            } else {
                do
                    e->args.push_back(parseExpr());
                while (acceptOp(","));
            }
        }
        expectOp(")", "ORA-00907: missing right parenthesis");
        if (peek().isWord("KEEP") || peek().isWord("WITHIN"))
            unimplemented(peek().text);
        if (acceptWord("OVER")) {
            // Needed as a separate flag because "OVER ()" is valid and leaves both the partition
            // and the order lists empty.
            e->hasWindow = true;
            expectOp("(", "ORA-00906: missing left parenthesis");
            if (acceptWord("PARTITION")) {
                expectWord("BY", "ORA-00924: missing BY keyword");
                do
                    e->partitionBy.push_back(parseExpr());
                while (acceptOp(","));
            }
            if (acceptWord("ORDER")) {
                expectWord("BY", "ORA-00924: missing BY keyword");
                e->windowOrder = parseOrderList();
            }
            if (peek().isWord("ROWS") || peek().isWord("RANGE"))
                unimplemented(QStringLiteral("window frame"));
            expectOp(")", "ORA-00907: missing right parenthesis");
        }
        return e;
    }

    ExprPtr parseCase()
    {
        // All parts go into one list: the operand if any, then WHEN and THEN in pairs, then ELSE
        // if any. "CASE x WHEN 1 THEN 'a' ELSE 'b' END" gives x, 1, 'a', 'b'. Three entries can
        // mean an operand with one pair or one pair with an ELSE, so readers need hasOperand and
        // hasElse to divide the list.
        auto e = make(Expr::Case, next().pos);
        if (!peek().isWord("WHEN")) {
            e->hasOperand = true;
            e->args.push_back(parseExpr());
        }
        if (!peek().isWord("WHEN"))
            error(QStringLiteral("ORA-00905: missing keyword"));
        while (acceptWord("WHEN")) {
            e->args.push_back(parseExpr());
            expectWord("THEN", "ORA-00905: missing keyword");
            e->args.push_back(parseExpr());
        }
        if (acceptWord("ELSE")) {
            e->hasElse = true;
            e->args.push_back(parseExpr());
        }
        expectWord("END", "ORA-00905: missing keyword");
        return e;
    }

    // A reference, so the text must outlive the parser; parseSql keeps both within one call. It is
    // used only to cut out the source of select items.
    const QString &sql_;
    std::vector<Token> t_;
    size_t p_ = 0;
    int depth_ = 0;
};

} // namespace

// The trees own their nodes through shared pointers and hold copies of the token text, so the
// result stays usable after the parser and its tokens are gone.
std::vector<Statement> parseSql(const QString &sql)
{
    Parser p(sql, tokenize(sql));
    return p.parseAll();
}

} // namespace hostdb::bridge
