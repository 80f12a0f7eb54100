#pragma once
// Session: the registry that ties aliases to databases and lent handles to their owner.
//
// Contract: the default session ("Default") lives for the whole process, so a host and a plug-in
// built on the shared libkorva_db meet in it: the host's open handles are registered there and a
// database of the plug-in may borrow only a handle of its own session. A session destroyed before
// its databases closes them and leaves them without a session (their next login fails); its handles
// forget it. Look-ups never throw; nullptr means none. Not thread-safe.
#include "db/driver.h"
#include <QString>
#include <memory>
#include <vector>

namespace db {

class Database;

// A database session: the registry of its databases (by alias, without regard to case) and of the
// live connection handles opened in it. The process-wide default session is "Default".
class Session {
public:
    explicit Session(QString name);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    static Session &defaultSession();
    const QString &name() const { return name_; }

    // Databases register themselves on construction and leave on destruction.
    void addDatabase(Database *db);
    void removeDatabase(Database *db);
    Database *findDatabase(const QString &alias) const;   // case-insensitive; nullptr when none

    // Handles opened in this session.
    void registerHandle(ConnectionHandle h);
    void unregisterHandle(ConnectionHandle h);
    bool ownsHandle(ConnectionHandle h) const;

private:
    QString name_;
    std::vector<Database *> databases_;
    std::vector<ConnectionHandle> handles_;
};

} // namespace db
