#pragma once
// Query, Field and Param: what product code runs SQL with.
//
// Contract: a Query names its database by alias and finds it in its session only when it runs
// (open, execSql), logging the database in if it is neither connected nor attached; the database
// must outlive the open query, and closing or detaching the database closes it. SQL goes to the
// driver unchanged apart from the parameters, which are always bound, never spliced into the text.
// Every failure (unknown alias, missing parameter, driver error, a closed or uni-directional query
// used as a kept one) is a DatabaseError; a query whose open fails stays closed. Fields and
// params are owned by their query; a Field reference is valid until the query is closed or its
// SQL changes. Not thread-safe: one thread uses a query, its database and its session at a time.
#include "db/driver.h"
#include "db/value.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace db {

class Database;
class Session;
class Query;

class Field {
public:
    const QString &fieldName() const { return name_; }
    FieldType dataType() const { return type_; }
    // Display name: the display label, or the field name when it has none.
    QString displayName() const { return label_.isEmpty() ? name_ : label_; }
    const QString &displayLabel() const { return label_; }
    void setDisplayLabel(const QString &l) { label_ = l; }
    const QString &displayFormat() const { return format_; }
    void setDisplayFormat(const QString &f) { format_ = f; }
    int index() const { return index_; }

    const Value &value() const { return *value_; }
    bool isNull() const { return value_->isNull(); }
    QString asString() const;       // Value::toText
    double asFloat() const;         // null gives 0
    qint64 asInteger() const;       // null gives 0
    double asDateTime() const;      // null gives 0
    // Display text: the display format applied to numbers (formatFloat) and date-times
    // (formatDateTime), otherwise asString().
    QString displayText() const;

    // Cached edit of the current row (the query must be in edit state).
    void setValue(const Value &v);

private:
    friend class Query;
    QString name_;
    FieldType type_ = FieldType::Unknown;
    QString label_;
    QString format_;
    int index_ = 0;
    const Value *value_ = nullptr;
    Query *owner_ = nullptr;
};

class Param {
public:
    const QString &name() const { return name_; }
    FieldType dataType() const { return type_; }
    // A value already set is converted to the new type; one that cannot be is dropped, so the
    // parameter counts as missing rather than binding a value of the wrong type.
    void setDataType(FieldType t);
    const Value &value() const { return value_; }
    bool isBound() const { return bound_; }

    void setAsString(const QString &v) { type_ = FieldType::String; value_ = Value::text(v); bound_ = true; }
    void setAsInteger(qint64 v) { type_ = FieldType::Integer; value_ = Value::integer(v); bound_ = true; }
    void setAsFloat(double v) { type_ = FieldType::Float; value_ = Value::floating(v); bound_ = true; }
    void setAsDateTime(double days) { type_ = FieldType::DateTime; value_ = Value::dateTime(days); bound_ = true; }
    void setAsDate(double days) { type_ = FieldType::Date; value_ = Value::dateTime(days); bound_ = true; }
    // Value converted to the parameter's declared type (DatabaseError when it cannot be).
    void setValue(const Value &v);
    void clear() { value_ = Value(); bound_ = true; }

private:
    friend class Query;
    QString name_;
    FieldType type_ = FieldType::Unknown;
    Value value_;
    bool bound_ = false;
};

using Bookmark = qint64;

// A query component on a database alias. SQL is a list of lines sent joined with "\n".
// Parameters ":NAME" (":1" too) are parsed from the text when it changes; names are matched
// without regard to case; a repeated name is one parameter. Opening with a parameter that has no
// value is a DatabaseError naming it.
//
// Rows are read on demand. A uni-directional query keeps only the current row (for streaming
// writers and the report engine); otherwise rows already read are kept, so first(), bookmarks and
// recordCount() work (recordCount() reads to the end).
class Query {
public:
    explicit Query(QString databaseName, Session *session = nullptr);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    const QString &databaseName() const { return dbName_; }
    void setDatabaseName(const QString &alias);

    // SQL text. Every change closes the query and re-parses the parameter list (values of params
    // whose names survive are kept).
    const QStringList &sql() const { return sql_; }
    void setSql(const QStringList &lines);
    void setSql(const QString &text);   // split on line breaks
    void addSql(const QString &line);
    void clearSql();
    QString sqlText() const { return sql_.join(QLatin1Char('\n')); }

    std::vector<Param> &params() { return params_; }
    Param &paramByName(const QString &name);      // DatabaseError when absent
    Param *findParam(const QString &name);

    void setUniDirectional(bool on) { uniDirectional_ = on; }
    bool uniDirectional() const { return uniDirectional_; }

    void open();       // a query that returns rows; positioned on the first (eof when none)
    void execSql();    // a statement (DML, PL/SQL block); rowsAffected() tells how many
    void close();
    bool active() const { return active_; }
    qint64 rowsAffected() const { return rowsAffected_; }

    void first();
    void next();
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const;
    qint64 recordCount();   // -1 on a uni-directional query (its rows are not kept)
    qint64 recNo() const { return pos_ + 1; }
    Bookmark bookmark() const { return pos_; }
    void gotoBookmark(Bookmark b);

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field &field(int i);
    Field &fieldByName(const QString &name);      // DatabaseError "Field 'X' not found" when absent
    Field *findField(const QString &name);

    // Cached updates: edits stay in this query's buffer; nothing is written to the database.
    void edit();
    void post();
    void cancel();
    bool editing() const { return editing_; }

    Database &database();      // resolves the alias in the session; DatabaseError when unknown

private:
    friend class Field;
    void parseParams();
    bool fetchRow();
    void bindCurrent();
    void prepareStatement();
    void checkActive() const;
    void refreshFields();
    std::vector<Value> *currentRow();
    void setEditValue(int index, const Value &v);

    QString dbName_;
    Session *session_;
    QStringList sql_;
    std::vector<Param> params_;
    QHash<QString, size_t> paramIndex_;   // upper-cased name -> position in params_
    bool uniDirectional_ = false;
    bool active_ = false;
    bool eof_ = true;
    bool bof_ = true;
    bool editing_ = false;
    bool exhausted_ = false;
    qint64 pos_ = -1;
    qint64 rowsAffected_ = 0;
    Database *db_ = nullptr;
    std::unique_ptr<Statement> stmt_;
    std::vector<Field> fields_;
    std::vector<std::vector<Value>> rows_;   // rows read so far (only the current one when uni-directional)
    std::vector<Value> editBuffer_;
};

} // namespace db
