#pragma once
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
