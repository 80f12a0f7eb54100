/*
 * Keeps two lists of raw pointers, databases and connection handles, and owns neither. Both sides
 * report their own end: a dying connection unregisters itself, and a dying session tells its
 * handles and databases to forget it.
 */
#include "db/session.h"
#include "db/database.h"

#include <algorithm>

namespace db {

Connection::~Connection()
{
    if (session_)
        session_->unregisterHandle(this);
}

Session::Session(QString name) : name_(std::move(name)) {}

Session::~Session()
{
    // A handle that outlives the session would otherwise call unregisterHandle() on freed memory
    // from its destructor.
    for (ConnectionHandle h : handles_)
        h->setSession(nullptr);
    for (Database *d : databases_)
        d->sessionGone();
}

Session &Session::defaultSession()
{
    // Never destroyed: databases and handles of static objects may outlive any exit-time order.
    static Session *session = new Session(QStringLiteral("Default"));
    return *session;
}

void Session::addDatabase(Database *db)
{
    // Null and repeated pointers are ignored, so one entry per database is enough for
    // findDatabase().
    if (db && std::find(databases_.begin(), databases_.end(), db) == databases_.end())
        databases_.push_back(db);
}

void Session::removeDatabase(Database *db)
{
    databases_.erase(std::remove(databases_.begin(), databases_.end(), db), databases_.end());
}

Database *Session::findDatabase(const QString &alias) const
{
    for (Database *d : databases_)
        if (d->alias().compare(alias, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

void Session::registerHandle(ConnectionHandle h)
{
    if (h && !ownsHandle(h))
        handles_.push_back(h);
}

void Session::unregisterHandle(ConnectionHandle h)
{
    const auto it = std::find(handles_.begin(), handles_.end(), h);
    // An unknown handle ends here, before any database is touched.
    if (it == handles_.end())
        return;
    handles_.erase(it);
    // A database still working on a handle that goes away must not keep a dangling pointer.
    const std::vector<Database *> dbs = databases_;
    // Walks the copy, so a change to databases_ during detach() cannot invalidate the loop.
    for (Database *d : dbs)
        if (d->attached() && d->handle() == h)
            d->detach();
}

bool Session::ownsHandle(ConnectionHandle h) const
{
    return h && std::find(handles_.begin(), handles_.end(), h) != handles_.end();
}

} // namespace db
