#pragma once
// A demo host database opened as the data module's alias, and what the trace tests read back: the
// PDF through pdftotext, workbooks through openpyxl, the trace's rows summed per customer.

#include "db/database.h"
#include "db/format.h"
#include "db/query.h"
#include "hostdb/core/hostdb.h"
#include "reports/trace/job.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <map>

namespace tracetest {

// Boxes, pieces and weights of one customer.
struct Sums {
    qint64 boxes = 0;
    double pieces = 0, net = 0, gross = 0;
};

inline void expectSame(const std::map<qint64, Sums> &got, const std::map<qint64, Sums> &want, const std::string &what)
{
    ASSERT_FALSE(want.empty()) << what << ": the fixture should hold boxes for this case";
    ASSERT_EQ(got.size(), want.size()) << what;
    for (const auto &[customer, w] : want) {
        const auto it = got.find(customer);
        ASSERT_NE(it, got.end()) << what << ": customer " << customer << " missing";
        const Sums &g = it->second;
        EXPECT_EQ(g.boxes, w.boxes) << what << ": boxes of " << customer;
        EXPECT_NEAR(g.pieces, w.pieces, 1e-6) << what << ": pieces of " << customer;
        EXPECT_NEAR(g.net, w.net, 1e-6) << what << ": net of " << customer;
        EXPECT_NEAR(g.gross, w.gross, 1e-6) << what << ": gross of " << customer;
    }
}

// The trace's delivered rows summed per customer (read from the first row through rows()).
inline std::map<qint64, Sums> perCustomer(trace::TraceJob &job)
{
    std::map<qint64, Sums> out;
    db::Query &q = job.rows();
    for (; !q.eof(); q.next()) {
        if (q.fieldByName(QStringLiteral("EXPEDIDA")).asInteger() != 1)
            continue;
        Sums &s = out[q.fieldByName(QStringLiteral("CODIGO_CLIENTE")).asInteger()];
        s.boxes += q.fieldByName(QStringLiteral("CAIXAS")).asInteger();
        s.pieces += q.fieldByName(QStringLiteral("PECAS")).asFloat();
        s.net += q.fieldByName(QStringLiteral("PESO")).asFloat();
        s.gross += q.fieldByName(QStringLiteral("PESO_BRUTO")).asFloat();
    }
    return out;
}

inline QString pdfText(const QString &pdf)
{
    QProcess t;
    t.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    t.waitForFinished(60000);
    return QString::fromUtf8(t.readAllStandardOutput());
}

// Every row of a workbook's first sheet; each cell as [python type name, text].
inline QJsonArray workbookCells(const QString &path)
{
    QProcess py;
    // The system's python3, which has openpyxl (scripts/install-deps.sh installs python3-openpyxl).
    py.start(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                   : QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import json, sys, openpyxl\n"
                             "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                             "print(json.dumps([[[type(v).__name__, '' if v is None else str(v)] for v in r]"
                             " for r in ws.iter_rows(values_only=True)]))\n"),
              path});
    py.waitForFinished(60000);
    const QByteArray err = py.readAllStandardError();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

// A host database file opened as "Data_Base" for one user.
class HostDb {
public:
    HostDb(const QString &path, const QString &user) : db_(QStringLiteral("Data_Base"))
    {
        db_.setDriverName(QStringLiteral("SQLITE"));
        db_.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=") + user});
        db_.open();
    }

private:
    db::Database db_;
};

inline void ensureApp()
{
    static int argc = 1;
    static char name[] = "trace_report_test";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance())
        new QGuiApplication(argc, argv);   // fonts for the report engine
    hostdb::install();
}

} // namespace tracetest
