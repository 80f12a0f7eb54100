#pragma once
#include "db/driver.h"
#include "db/value.h"

namespace db {

// A value converted to a field type (null stays null); DatabaseError when it cannot be.
Value convertValue(const Value &v, FieldType type);

} // namespace db
