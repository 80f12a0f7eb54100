#pragma once
// The host's side of the hand-over: its own connection through db/ (alias "KORVA_HOST"), and the
// rows it writes into korva.korva_session before DBSync.

#include "db/database.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace host {

struct HostOptions {
    QString db;              // embedded host database file
    QString dsn;             // ODBC data source (server database)
    QString user;
    QString passwordFile;    // first line: the password of --dsn
    int language = 1;        // 1 Portuguese, 2 Spanish, 3 English
    int company = 1;
    QStringList plugins;     // --plugin, once per library; empty: every plug-in of the host's table
    QString screenshots;     // folder: draw every window and quit
    bool check = false;      // load the plug-in, DBSync, LibExit, unload and quit
    std::optional<qint64> clockOffset;   // seconds; embedded database only (demonstrations)
    bool help = false;
};

// Parses the command line (argv[0] excluded); false with `error` set on a bad option.
bool parseOptions(const QStringList &args, HostOptions &out, QString &error);
QString usage();

// The demo database: $KORVA_DEMO_DB or <data folder>/korva/demo.db.
QString defaultDemoDatabase();
// Builds it when missing (progress on stderr); throws db::DatabaseError when it cannot.
void ensureDemoDatabase(const QString &path);

// The connection parameters the host uses, and passes on (the password never goes into a row).
QStringList connectionParams(const HostOptions &o);
// The hand-over rows, in n_value order: (name, value).
QList<std::pair<QString, QString>> handOverRows(const HostOptions &o);

class HostSession {
public:
    explicit HostSession(const HostOptions &options);
    // Opens the connection (throws db::DatabaseError) and writes the hand-over rows.
    void open();
    void writeHandOverRows();
    // Deletes the hand-over rows DBSync did not take (the library failed to load, or DBSync failed),
    // so that the next session on the database never reads this one's.
    void removeHandOverRows();
    db::ConnectionHandle handle() const { return database_.handle(); }
    db::Database &database() { return database_; }

private:
    HostOptions options_;
    db::Database database_;
};

// The host's connection as korva-host opens it: without --db or --dsn the demo database (built when
// missing, options.db set to it), the clock offset of an embedded database applied, the session
// opened with its hand-over rows written. Null with `error` set (the user's message) when it fails.
std::unique_ptr<HostSession> openHostSession(HostOptions &options, QString &error);

} // namespace host
