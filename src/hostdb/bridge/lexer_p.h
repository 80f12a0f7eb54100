#pragma once
// Internal to the Oracle dialect bridge (korva_hostdb_bridge); not for use outside hostdb/bridge/.
// Tokens of the Oracle SQL subset: identifiers (unquoted ones upper-cased), numbers, text
// literals, :NAME parameters, operators; comments are dropped.

#include <QString>
#include <vector>

namespace hostdb::bridge {

struct Token {
    enum Kind { Ident, QuotedIdent, Number, String, Param, Op, End };
    Kind kind = End;
    QString text;   // Ident: upper case; QuotedIdent: as written; String: the value; Param: upper-case name
    int pos = 0;    // offset in the source
    QString raw;    // Ident: as written (passwords keep their case)

    bool isOp(const char *op) const { return kind == Op && text == QLatin1String(op); }
    bool isWord(const char *w) const { return kind == Ident && text == QLatin1String(w); }
};

// Throws db::DatabaseError for text that is not SQL (unterminated literal, stray character).
std::vector<Token> tokenize(const QString &sql);

} // namespace hostdb::bridge
