#pragma once
// Database: a named connection point of a session (an alias) that queries reach by name.
//
// Contract: a database registers itself in its session for its whole life and leaves it when
// destroyed. It either logs in on its own (its parameter list, through a driver; the connection is
// its own and closed with it) or borrows a live handle of its session (attach; the handle stays the
// lender's and is never closed here). Closing or detaching first closes every query open on it.
// Parameters cannot change while connected. Failures are DatabaseError with the driver's text.
// Not thread-safe: it is used from the thread that uses its session.
#include "db/driver.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace db {

class Session;
class Query;

// A database component: alias, driver, NAME=value parameter list, login prompt off.
// Drivers: "SQLITE" (embedded; parameter "DATABASE" = file, "USER NAME" = user) and "ODBC"
// (parameter "ODBC DSN" or "ODBC CONNECT" = a connection string; SQL is passed unchanged).
// The host's production driver name "ORACLE" is served by ODBC.
class Database {
public:
    explicit Database(QString alias, Session *session = nullptr);   // nullptr: default session
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &alias() const { return alias_; }
    Session &session() const { return *session_; }

    void setDriverName(const QString &name);
    const QString &driverName() const { return driver_; }
    void setLoginPrompt(bool on) { loginPrompt_ = on; }
    bool loginPrompt() const { return loginPrompt_; }

    // Parameter list; throws DatabaseError when connected or attached.
    void setParams(const QStringList &lines);
    const QStringList &params() const { return params_; }
    // NAME=value look-up without regard to case; empty when missing.
    QString paramValue(const QString &name) const;
    bool hasParam(const QString &name) const;

    // Logs in with the parameter list (driver opens a new connection), then runs the after-connect
    // handler. A query that needs the connection calls this when neither connected nor attached.
    void open();
    // Closes every dataset working on it; closes the own connection; detaches a borrowed one.
    void close();
    bool connected() const;     // own login or attached
    bool attached() const { return borrowed_ != nullptr; }

    // Borrow a live handle: it must belong to this database's session (DatabaseError otherwise);
    // the after-connect handler does not run.
    void attach(ConnectionHandle handle);
    // Closes the datasets and drops the borrowed handle; never closes the host's connection.
    void detach();

    // The connection for queries (logs in when needed). Owned connections are registered in the
    // session as handles, so a host can lend them.
    ConnectionHandle connection();
    ConnectionHandle handle() const;   // current handle or nullptr

    void setAfterConnect(std::function<void(Database &)> handler) { afterConnect_ = std::move(handler); }
    // Runs before a login of its own, while the parameters can still change (it may set them); an
    // exception from it ends the login before any connection is opened.
    void setBeforeConnect(std::function<void(Database &)> handler) { beforeConnect_ = std::move(handler); }

    // Datasets register while open so that close()/detach() can close them.
    void addDataset(Query *q);
    void removeDataset(Query *q);
    void closeDatasets();

    // Called by a session that is destroyed before its databases: closes and forgets it.
    void sessionGone();

private:
    QString alias_;
    Session *session_;
    QString driver_ = QStringLiteral("SQLITE");
    bool loginPrompt_ = false;
    QStringList params_;
    std::unique_ptr<Connection> own_;
    ConnectionHandle borrowed_ = nullptr;
    std::function<void(Database &)> afterConnect_;
    std::function<void(Database &)> beforeConnect_;
    std::vector<Query *> datasets_;
};

// Opens a connection with a driver directly (what a host does before lending the handle).
std::unique_ptr<Connection> openConnection(const QString &driver, const QStringList &params, Session &session);

} // namespace db
