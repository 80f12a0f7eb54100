#pragma once
// Internal to the Oracle dialect bridge (korva_hostdb_bridge); not for use outside hostdb/bridge/.
// Recursive-descent parser for the Oracle SQL subset: queries, DML, SET ROLE and anonymous
// PL/SQL blocks made of procedure calls and DML.

#include "hostdb/bridge/ast_p.h"

#include <QString>
#include <vector>

namespace hostdb::bridge {

// Throws db::DatabaseError ("ORA-00936: missing expression", "ORA-03001: unimplemented feature: ...").
std::vector<ast::Statement> parseSql(const QString &sql);

} // namespace hostdb::bridge
