#pragma once
// Internal to the Oracle dialect bridge (korva_hostdb_bridge); not for use outside hostdb/bridge/.
// Oracle's built-in functions as a table (builtins.cpp): each name with the kind of call it is, the
// arguments it takes and the writer of its SQLite text. Emitter::builtin checks a call against its
// row, emits the arguments when the row asks for them, and hands them to the writer.

#include "hostdb/bridge/emitter_p.h"

#include <QString>
#include <cstddef>
#include <vector>

namespace hostdb::bridge {

// Aggregates may count rows (*), take DISTINCT and an OVER clause; ranking functions need OVER;
// the others take none of them.
enum class BuiltinKind { Aggregate, Ranking, Scalar };

struct Builtin;
// Writes a call; `v` holds the arguments already emitted (empty when argsFirst is false).
using BuiltinWriter = Emitter::SqlExpr (*)(Emitter &em, const Builtin &b, const ast::Expr &e, Emitter::Scope &scope,
                                           std::vector<Emitter::SqlExpr> &v);

struct Builtin {
    const char *name;
    BuiltinKind kind;
    size_t minArgs, maxArgs;
    bool argsFirst;
    BuiltinWriter write;
    const char *sql = nullptr;                  // the SQLite function, for plainly mapped names
    db::FieldType type = db::FieldType::Unknown;  // and the type it gives
};

// The row of an upper-case function name; null when it is not a built-in function.
const Builtin *findBuiltin(const QString &name);

} // namespace hostdb::bridge
