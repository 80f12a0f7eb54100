#include "db/database.h"
#include "db/drivers.h"
#include "db/read_snapshot.h"
#include "db/query.h"
#include "db/session.h"

#include <algorithm>

namespace db {

namespace {

const QString kOpenDatabase = QStringLiteral("Cannot perform this operation on an open database");

// NAME=value split; the name is compared without regard to case (surrounding blanks ignored).
bool lineHasName(const QString &line, const QString &name, QString *value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    const QString key = eq < 0 ? line : line.left(eq);
    if (key.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = eq < 0 ? QString() : line.mid(eq + 1);
    return true;
}

} // namespace

Database::Database(QString alias, Session *session)
    : alias_(std::move(alias)), session_(session ? session : &Session::defaultSession())
{
    session_->addDatabase(this);
}

Database::~Database()
{
    close();
    if (session_)
        session_->removeDatabase(this);
}

void Database::sessionGone()
{
    close();
    session_ = nullptr;
}

void Database::setDriverName(const QString &name)
{
    if (connected())
        throw DatabaseError(kOpenDatabase);
    driver_ = name;
}

void Database::setParams(const QStringList &lines)
{
    if (connected())
        throw DatabaseError(kOpenDatabase);
    params_ = lines;
}

QString Database::paramValue(const QString &name) const
{
    QString v;
    for (const QString &line : params_)
        if (lineHasName(line, name, &v))
            return v;
    return QString();
}

bool Database::hasParam(const QString &name) const
{
    return std::any_of(params_.begin(), params_.end(),
                       [&](const QString &line) { return lineHasName(line, name, nullptr); });
}

void Database::open()
{
    if (connected())
        return;
    if (!session_)
        throw DatabaseError(QStringLiteral("Database '%1' has no session").arg(alias_));
    if (beforeConnect_)
        beforeConnect_(*this);
    own_ = openConnection(driver_, params_, *session_);
    // A failing handler leaves the login in place; the error reaches whoever caused the login.
    if (afterConnect_)
        afterConnect_(*this);
}

void Database::close()
{
    closeDatasets();
    borrowed_ = nullptr;
    own_.reset();
}

bool Database::connected() const
{
    return own_ != nullptr || borrowed_ != nullptr;
}

void Database::attach(ConnectionHandle handle)
{
    if (!handle)
        throw DatabaseError(QStringLiteral("Invalid database handle"));
    if (!session_ || !session_->ownsHandle(handle) || handle->session() != session_)
        throw DatabaseError(QStringLiteral("Database handle does not belong to session '%1'")
                                .arg(session_ ? session_->name() : QString()));
    if (borrowed_ == handle)
        return;
    if (connected())
        throw DatabaseError(kOpenDatabase);
    borrowed_ = handle;
}

void Database::detach()
{
    closeDatasets();
    borrowed_ = nullptr;
}

ConnectionHandle Database::connection()
{
    if (!connected())
        open();
    return handle();
}

ConnectionHandle Database::handle() const
{
    return own_ ? own_.get() : borrowed_;
}

void Database::addDataset(Query *q)
{
    if (q && std::find(datasets_.begin(), datasets_.end(), q) == datasets_.end())
        datasets_.push_back(q);
}

void Database::removeDataset(Query *q)
{
    datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), q), datasets_.end());
}

void Database::closeDatasets()
{
    const std::vector<Query *> open = datasets_;
    for (Query *q : open)
        q->close();
    datasets_.clear();
}

std::unique_ptr<Connection> openConnection(const QString &driver, const QStringList &params, Session &session)
{
    const QString d = driver.trimmed().toUpper();
    std::unique_ptr<Connection> conn;
    if (d == QLatin1String("SQLITE"))
        conn = openSqliteConnection(params);
    else if (d == QLatin1String("ODBC") || d == QLatin1String("ORACLE"))
        conn = openOdbcConnection(params, d);
    else
        throw DatabaseError(QStringLiteral("Unknown database driver '%1'").arg(driver));
    conn->setSession(&session);
    session.registerHandle(conn.get());
    return conn;
}

} // namespace db

namespace db {

QString paramOf(const QStringList &params, const QString &name)
{
    QString v;
    for (const QString &line : params)
        if (lineHasName(line, name, &v))
            return v;
    return QString();
}

} // namespace db

namespace db {

void beginReadSnapshot(ConnectionHandle connection, bool withTwin)
{
    if (!sqliteReadSnapshot(connection, true, withTwin) && !odbcReadSnapshot(connection, true))
        throw DatabaseError(QStringLiteral("No connection to read a snapshot from"));
}

ConnectionHandle snapshotTwin(ConnectionHandle connection)
{
    return connection ? sqliteSnapshotTwin(connection) : nullptr;
}

void endReadSnapshot(ConnectionHandle connection)
{
    if (!sqliteReadSnapshot(connection, false) && !odbcReadSnapshot(connection, false))
        throw DatabaseError(QStringLiteral("No connection to read a snapshot from"));
}

} // namespace db
