#pragma once
// What the plug-in tests share: the application, one small demo database for the whole program,
// and a host session on it as the demo user.

#include "host_session.h"
#include "shipping_row.h"

#include "hostdb/core/hostdb.h"

#include "../support/test_app.h"

#include <QTemporaryDir>
#include <memory>

namespace plugintest {


// The plug-in's own-login settings are looked for in a folder of the test's, not the user's.
inline QApplication *app()
{
    static QTemporaryDir config;
    static const bool configured = qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    (void)configured;
    return testApp();
}

inline const QString &demoDb()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("demo.db"));
        hostdb::install();
        hostdb::DemoOptions o;
        o.boxes = 300;
        hostdb::createDatabase(p, o);
        return p;
    }();
    return path;
}

// The host's connection to the demo database as DEMO, hand-over rows written.
inline std::unique_ptr<host::HostSession> openHostSession(host::HostOptions &options)
{
    app();
    options.db = demoDb();
    options.user = QStringLiteral("DEMO");
    auto session = std::make_unique<host::HostSession>(options);
    session->open();
    return session;
}

} // namespace plugintest
