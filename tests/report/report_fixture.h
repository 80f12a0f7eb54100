#pragma once
// Shared helpers of the report engine tests: a QGuiApplication for fonts, layouts from JSON,
// in-memory pipelines, and pdftotext.

#include "report/displaylist.h"
#include "report/engine.h"
#include "report/fonts.h"
#include "report/layout.h"
#include "report/pipeline.h"

#include "../support/test_app.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace rtest {

inline void ensureApp()
{
    testApp();   // widgets too: the print dialog
}

inline std::unique_ptr<report::Report> layout(const char *json)
{
    return report::loadLayoutData(QByteArray(json), QStringLiteral("test"));
}

inline std::vector<report::Page> allPages(report::Report &r)
{
    report::Generator g(r);
    g.begin();
    std::vector<report::Page> pages;
    while (!g.done())
        pages.push_back(g.nextPage());
    return pages;
}

inline double mm(double pt) { return pt / report::kPtPerMm; }

// Top of a text item's line box, in mm from the top of the paper.
inline double topMm(const report::Item &it)
{
    return mm(it.y - report::FontMetrics::instance().ascent(it.font));
}

inline QString pdfText(const QString &path, bool layoutMode = true)
{
    QProcess p;
    QStringList args;
    if (layoutMode)
        args << QStringLiteral("-layout");
    args << path << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline db::Value I(qint64 v) { return db::Value::integer(v); }
inline db::Value F(double v) { return db::Value::floating(v); }
inline db::Value T(const QString &v) { return db::Value::text(v); }

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override { ensureApp(); }
};

} // namespace rtest
