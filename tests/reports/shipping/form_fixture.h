#pragma once
// The shipping windows' fixture: one QApplication (offscreen), a small demo host database opened
// on the alias "Data_Base" as user DEMO, the current company set per test, and a scripted
// interaction seam answering the message boxes.

#include "db/database.h"
#include "db/format.h"
#include "db/query.h"
#include "hostdb/core/hostdb.h"
#include "ui/interaction.h"
#include "../../support/test_app.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace shipping_fixture {

// One demo database for the whole test program.
inline QString demoDatabase()
{
    static QTemporaryDir *dir = nullptr;
    if (!dir) {
        dir = new QTemporaryDir;
        hostdb::install();
        hostdb::DemoOptions o;
        o.boxes = 3000;
        o.seed = 7;
        hostdb::createDatabase(dir->filePath(QStringLiteral("demo.db")), o);
    }
    return dir->filePath(QStringLiteral("demo.db"));
}

// Runs one statement (set-up of the host's side: current company, changed rows).
inline void exec(const QString &sql)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql({sql});
    q.execSql();
}

class ShippingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setDriverName(QStringLiteral("SQLITE"));
        database->setParams({QStringLiteral("SERVER NAME=") + demoDatabase(), QStringLiteral("USER NAME=") + user()});
        database->open();
    }
    void TearDown() override { database.reset(); }

    virtual QString user() const { return QStringLiteral("DEMO"); }
    // The session's current company (KORVA.PKG_KORVA.GET_EMPRESA).
    static void setEmpresa(int code) { exec(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(%1); END;").arg(code)); }

    db::FormatSettings::Scope locale{db::FormatSettings::point()};
    ui::ScriptedInteraction script;
    ui::InteractionScope scope{script};
    std::unique_ptr<db::Database> database;
};

} // namespace shipping_fixture
