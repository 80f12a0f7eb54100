#pragma once
// The recall trace window's fixture: one QApplication (offscreen), a small demo host database
// opened on the alias "Data_Base" as user DEMO with company 1 current, a scripted interaction seam
// answering the message boxes, and the window shown; plus read-backs of what it writes.

#include "db/database.h"
#include "db/format.h"
#include "db/query.h"
#include "hostdb/core/hostdb.h"
#include "reports/trace/form/tf_rastreio_lote.h"
#include "ui/interaction.h"
#include "../../support/test_app.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace trace_fixture {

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

// One statement or query on the open database, its parameters bound in order as :P1, :P2, ...
inline std::unique_ptr<db::Query> query(const QString &sql, const QList<double> &params = {})
{
    auto q = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    q->setSql({sql});
    for (qsizetype i = 0; i < params.size(); ++i)
        q->paramByName(QStringLiteral("P%1").arg(i + 1)).setAsFloat(params[i]);
    return q;
}

inline QString pdfText(const QString &path)
{
    QProcess t;
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    t.waitForFinished(60000);
    return QString::fromUtf8(t.readAllStandardOutput());
}

// Every row of a workbook's first worksheet, each cell as text (numbers as Python prints them),
// read by openpyxl (scripts/install-deps.sh installs python3-openpyxl).
inline QList<QStringList> workbookRows(const QString &path)
{
    QProcess py;
    py.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import json, sys, openpyxl\n"
                             "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                             "print(json.dumps([['' if v is None else str(v) for v in r] for r in ws.iter_rows(values_only=True)]))\n"),
              path});
    py.waitForFinished(60000);
    const QByteArray err = py.readAllStandardError();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    QList<QStringList> rows;
    for (const QJsonValue &r : QJsonDocument::fromJson(py.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &c : r.toArray())
            cells << c.toString();
        rows << cells;
    }
    return rows;
}

class TraceWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"));
        database->setDriverName(QStringLiteral("SQLITE"));
        database->setParams({QStringLiteral("SERVER NAME=") + demoDatabase(), QStringLiteral("USER NAME=DEMO")});
        database->open();
        query(QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(1); END;"))->execSql();
        form = std::make_unique<trace::TF_RastreioLote>();
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    void TearDown() override
    {
        form.reset();
        database.reset();
    }

    QString focused() const { return form->focusWidget() ? form->focusWidget()->objectName() : QString(); }

    db::FormatSettings::Scope locale{db::FormatSettings::point()};
    ui::ScriptedInteraction script;
    ui::InteractionScope scope{script};
    std::unique_ptr<db::Database> database;
    std::unique_ptr<trace::TF_RastreioLote> form;
};

} // namespace trace_fixture
