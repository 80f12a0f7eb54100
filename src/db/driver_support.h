#pragma once
// Rules the drivers and the embedded host database share.

#include "db/driver.h"

#include <QString>
#include <QStringList>

namespace db {

// Value of NAME in a NAME=value parameter list (the name without regard to case, blanks around it
// ignored); empty when missing.
QString paramOf(const QStringList &params, const QString &name);

// Field type of a declared column type: DATE and TIMESTAMP -> DateTime, CLOB -> Memo, BLOB -> Blob,
// any INT -> Integer, NUMBER/REAL/FLOAT/NUMERIC/DOUBLE/DECIMAL -> Float, CHAR and TEXT -> String,
// else Unknown. Case does not matter; null or empty is Unknown.
FieldType fieldTypeOfDeclaration(const char *declaredType);

} // namespace db
