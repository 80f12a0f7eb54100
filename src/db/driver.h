#pragma once
// Driver interface: what a connection to one database engine offers the layer above.

#include "db/error.h"
#include "db/value.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace db {

enum class FieldType { Unknown, String, Integer, Float, BCD, Date, DateTime, Memo, Blob };

struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Unknown;
};

// One prepared statement. Parameters are named without the colon, upper-cased; each distinct name
// appears once in paramNames() in order of first appearance.
class Statement {
public:
    virtual ~Statement() = default;
    virtual const QStringList &paramNames() const = 0;
    virtual void bind(const QString &name, const Value &v) = 0;
    // Executes or advances; true while a row is current.
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual const std::vector<ColumnInfo> &columns() const = 0;
    virtual Value value(int column) const = 0;
    virtual qint64 rowsAffected() const = 0;
};

class Session;

// A live connection: the "handle" that a host opens and the plug-in borrows.
class Connection {
public:
    // Leaves its session's handle registry (databases that borrowed it are detached).
    virtual ~Connection();
    virtual std::unique_ptr<Statement> prepare(const QString &sql) = 0;
    virtual QString userName() const = 0;
    virtual QString driverName() const = 0;
    Session *session() const { return session_; }
    void setSession(Session *s) { session_ = s; }
private:
    Session *session_ = nullptr;
};

using ConnectionHandle = Connection *;

} // namespace db
