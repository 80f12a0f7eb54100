/*
 * Runs SQL through a prepared statement and presents its rows as a cursor with fields and a local
 * edit buffer. Setting the text closes the query and rebuilds the parameter list; open and execSql
 * then share one path that checks values, finds the database, prepares and binds. Rows are pulled
 * from the statement as the cursor moves, and pos_ indexes the current one. Fields hold pointers
 * to values rather than copies, so code that moves the cursor or switches between stored row and
 * edit buffer must call refreshFields afterwards.
 */
#include "db/query.h"
#include "db/database.h"
#include "db/session.h"
#include "db/sql_params.h"

#include <QRegularExpression>

namespace db {

namespace {

// Fields point here when there is no current row, so Field::value() always has something to
// dereference once refreshFields has run.
const Value kNoValue;

const QString kClosedDataset = QStringLiteral("Cannot perform this operation on a closed dataset");
const QString kUniDirectional = QStringLiteral("Operation not allowed on a unidirectional dataset");

} // namespace

Query::Query(QString databaseName, Session *session)
    : dbName_(std::move(databaseName)), session_(session ? session : &Session::defaultSession())
{
}

Query::~Query()
{
    close();
}

void Query::setDatabaseName(const QString &alias)
{
    // Closing first unregisters from the old database while db_ still points to it. SQL and
    // parameter values are kept for the new alias.
    close();
    dbName_ = alias;
}

void Query::setSql(const QStringList &lines)
{
    close();
    sql_ = lines;
    parseParams();
}

void Query::setSql(const QString &text)
{
    // "\r\n" comes first in the alternation so that a Windows line end counts as one break:
    // "a\r\nb" gives two lines, not three. Empty text gives an empty list, where split would give
    // one empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    setSql(text.isEmpty() ? QStringList() : text.split(lineBreak));
}

void Query::addSql(const QString &line)
{
    QStringList lines = sql_;
    lines << line;
    setSql(lines);
}

void Query::clearSql()
{
    setSql(QStringList());
}

// Rebuilds params_ in order of first appearance, keyed by upper-cased name. With ":id" and later
// ":ID" there is one parameter, spelled "id". Type, value and bound flag carry over from the old
// list, so params_ must stay intact until the loop ends. References to earlier Param objects do
// not survive this.
void Query::parseParams()
{
    const std::vector<ParamMarker> markers = findParamMarkers(sqlText());
    QHash<QString, size_t> oldIndex;
    oldIndex.swap(paramIndex_);
    std::vector<Param> fresh;
    for (const ParamMarker &m : markers) {
        const QString key = m.name.toUpper();
        if (paramIndex_.contains(key))
            continue;
        Param p;
        p.name_ = m.name;
        if (const auto old = oldIndex.constFind(key); old != oldIndex.cend() && *old < params_.size()) {
            const Param &o = params_[*old];
            p.type_ = o.type_;
            p.value_ = o.value_;
            p.bound_ = o.bound_;
        }
        paramIndex_.insert(key, fresh.size());
        fresh.push_back(std::move(p));
    }
    params_ = std::move(fresh);
}

// The index is only a shortcut: params() hands out the vector itself, so a caller can reorder or
// shrink it. The hit is therefore checked by size and name, with a linear search as fallback.
Param *Query::findParam(const QString &name)
{
    const auto it = paramIndex_.constFind(name.toUpper());
    if (it != paramIndex_.cend() && *it < params_.size()
        && params_[*it].name_.compare(name, Qt::CaseInsensitive) == 0)
        return &params_[*it];
    for (Param &p : params_)
        if (p.name_.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param &Query::paramByName(const QString &name)
{
    if (Param *p = findParam(name))
        return *p;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

Database &Query::database()
{
    Database *d = session_->findDatabase(dbName_);
    if (!d)
        throw DatabaseError(QStringLiteral("Unknown database: %1").arg(dbName_));
    return *d;
}

void Query::prepareStatement()
{
    // Checked before the database is looked up, so a missing value fails without causing a login.
    // A parameter set to null through clear() counts as bound.
    for (const Param &p : params_)
        if (!p.bound_)
            throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(p.name_));
    Database &d = database();
    ConnectionHandle conn = d.connection();   // logs in when neither connected nor attached
    stmt_ = conn->prepare(sqlText());
    db_ = &d;
    bindCurrent();
}

// Walks the names the statement reports, not params_, so a name that the local parse did not find
// is also caught here.
void Query::bindCurrent()
{
    for (const QString &name : stmt_->paramNames()) {
        Param *p = findParam(name);
        if (!p || !p->bound_)
            throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(p ? p->name_ : name));
        stmt_->bind(name, p->value_);
    }
}

void Query::open()
{
    // An open query is left as it is; new parameter values take effect only after close() and
    // another open().
    if (active_)
        return;
    try {
        prepareStatement();
        rows_.clear();
        exhausted_ = false;
        pos_ = -1;
        const bool row = fetchRow();
        fields_.clear();
        const auto &cols = stmt_->columns();
        fields_.resize(cols.size());
        for (size_t i = 0; i < cols.size(); ++i) {
            Field &f = fields_[i];
            f.name_ = cols[i].name;
            f.type_ = cols[i].type;
            f.index_ = static_cast<int>(i);
            f.owner_ = this;
        }
        pos_ = row ? 0 : -1;
        eof_ = !row;
        bof_ = true;
        active_ = true;
        editing_ = false;
        // Registered only after the rows and fields are built, so the handler below can drop db_
        // without unregistering.
        db_->addDataset(this);
        refreshFields();
    } catch (...) {
        stmt_.reset();
        rows_.clear();
        fields_.clear();
        db_ = nullptr;
        active_ = false;
        throw;
    }
}

void Query::execSql()
{
    close();
    try {
        prepareStatement();
        // Steps to the end, discarding any rows, before the affected count is read; the statement
        // must still exist at that point.
        while (stmt_->step()) {
        }
        rowsAffected_ = stmt_->rowsAffected();
    } catch (...) {
        stmt_.reset();
        db_ = nullptr;
        throw;
    }
    stmt_.reset();
    db_ = nullptr;
}

// Can be called repeatedly or on a query that never opened. An edit in progress is discarded, not
// posted; SQL, parameters and rowsAffected_ remain.
void Query::close()
{
    if (db_)
        db_->removeDataset(this);
    db_ = nullptr;
    stmt_.reset();
    rows_.clear();
    fields_.clear();
    editBuffer_.clear();
    active_ = false;
    editing_ = false;
    exhausted_ = false;
    eof_ = true;
    bof_ = true;
    pos_ = -1;
}

bool Query::fetchRow()
{
    if (exhausted_ || !stmt_)
        return false;
    bool stepped = false;
    try {
        stepped = stmt_->step();
    } catch (...) {
        // A statement that failed is finished: stepping it again would start it over.
        exhausted_ = true;
        throw;
    }
    if (!stepped) {
        exhausted_ = true;
        return false;
    }
    const int n = static_cast<int>(stmt_->columns().size());
    std::vector<Value> row;
    row.reserve(n);
    for (int i = 0; i < n; ++i)
        row.push_back(stmt_->value(i));
    // Cleared only after a step has delivered a row, so reaching the end leaves the last row
    // readable.
    if (uniDirectional_)
        rows_.clear();
    rows_.push_back(std::move(row));
    return true;
}

void Query::checkActive() const
{
    if (!active_)
        throw DatabaseError(kClosedDataset);
}

std::vector<Value> *Query::currentRow()
{
    if (!active_ || pos_ < 0 || rows_.empty())
        return nullptr;
    // Only one row is held in this mode while pos_ keeps counting, so pos_ cannot be used as an
    // index.
    if (uniDirectional_)
        return &rows_.back();
    if (pos_ >= static_cast<qint64>(rows_.size()))
        return nullptr;
    return &rows_[static_cast<size_t>(pos_)];
}

void Query::refreshFields()
{
    // During an edit the fields show the buffer, leaving the stored row untouched until post().
    std::vector<Value> *row = editing_ ? &editBuffer_ : currentRow();
    for (size_t i = 0; i < fields_.size(); ++i)
        fields_[i].value_ = row && i < row->size() ? &(*row)[i] : &kNoValue;
}

void Query::first()
{
    checkActive();
    if (editing_)
        post();
    if (uniDirectional_) {
        // Allowed only while still on the first row or when there are none; after one successful
        // next(), pos_ is 1 and this throws.
        if (pos_ > 0)
            throw DatabaseError(kUniDirectional);
    } else {
        pos_ = rows_.empty() ? -1 : 0;
        eof_ = rows_.empty();
    }
    bof_ = true;
    refreshFields();
}

void Query::next()
{
    checkActive();
    if (editing_)
        post();
    if (pos_ < 0) {
        eof_ = true;
        return;
    }
    // Rows already kept are revisited before the statement is stepped. With two rows, the first
    // call moves pos_ from 0 to 1; the second finds nothing, leaves pos_ at 1 and sets eof_.
    if (!uniDirectional_ && pos_ + 1 < static_cast<qint64>(rows_.size())) {
        ++pos_;
        eof_ = false;
        bof_ = false;
    } else if (fetchRow()) {
        ++pos_;
        eof_ = false;
        bof_ = false;
    } else {
        eof_ = true;   // stays on the last row
    }
    refreshFields();
}

bool Query::isEmpty() const
{
    return !active_ || pos_ < 0;
}

qint64 Query::recordCount()
{
    checkActive();
    if (uniDirectional_)
        return -1;   // the rows are not kept: the count is unknown
    // Reads ahead without touching pos_, so the cursor stays on its row.
    while (fetchRow()) {
    }
    refreshFields();   // rows may have moved in memory
    return static_cast<qint64>(rows_.size());
}

void Query::gotoBookmark(Bookmark b)
{
    checkActive();
    if (editing_)
        post();
    if (uniDirectional_) {
        if (b != pos_)
            throw DatabaseError(kUniDirectional);
        return;
    }
    // Reads just far enough: bookmark 5 with three rows kept fetches three more. If the result
    // ends earlier, the throw below leaves the position unchanged.
    while (b >= static_cast<qint64>(rows_.size()) && fetchRow()) {
    }
    if (b < 0 || b >= static_cast<qint64>(rows_.size()))
        throw DatabaseError(QStringLiteral("Record not found"));
    pos_ = b;
    eof_ = false;
    bof_ = false;
    refreshFields();
}

Field &Query::field(int i)
{
    if (i < 0 || i >= fieldCount())
        throw DatabaseError(QStringLiteral("Field index out of range"));
    return fields_[static_cast<size_t>(i)];
}

Field *Query::findField(const QString &name)
{
    for (Field &f : fields_)
        if (f.name_.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

Field &Query::fieldByName(const QString &name)
{
    if (Field *f = findField(name))
        return *f;
    throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

void Query::edit()
{
    checkActive();
    if (editing_)
        return;
    std::vector<Value> *row = currentRow();
    if (!row)
        throw DatabaseError(QStringLiteral("Cannot modify an empty dataset"));
    editBuffer_ = *row;
    editing_ = true;
    refreshFields();
}

void Query::setEditValue(int index, const Value &v)
{
    if (!editing_ || index < 0 || index >= static_cast<int>(editBuffer_.size()))
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // Assigned in place, so the field pointers into the buffer stay valid.
    editBuffer_[static_cast<size_t>(index)] = v;
}

void Query::post()
{
    checkActive();
    if (!editing_)
        return;
    // Copies the buffer into the kept row in memory. refreshFields must follow the clear below,
    // since the fields still point into the buffer.
    if (std::vector<Value> *row = currentRow())
        *row = editBuffer_;
    editing_ = false;
    editBuffer_.clear();
    refreshFields();
}

void Query::cancel()
{
    if (!editing_)
        return;
    editing_ = false;
    editBuffer_.clear();
    refreshFields();
}

} // namespace db

