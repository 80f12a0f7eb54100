/*
 * Builds the rows and the layout that the tests render, and reads back the text of the PDFs they
 * write. boxes() names its columns PEDIDO, CAIXA, CLIENTE and PESO, and the layout in
 * groupedReport() looks them up by those names, so a rename has to be made in both. The report is
 * returned without rows: a test calls setPipeline() on it before producing pages. ForwardOnly
 * wraps the same rows for a test that counts restarts or needs a read to fail.
 */
#pragma once
// Shared pieces of the output window tests: one QApplication (offscreen), a grouped report over
// generated boxes, a forward-only source that can fail, pdftotext.

#include "report/layout.h"
#include "report/pipeline.h"
#include "../support/test_app.h"

#include <QApplication>
#include <QProcess>
#include <memory>
#include <stdexcept>

namespace otest {

inline db::Value I(qint64 v) { return db::Value::integer(v); }
inline db::Value F(double v) { return db::Value::floating(v); }
inline db::Value T(const QString &v) { return db::Value::text(v); }

// n boxes in orders of 40; box numbers 500000 + i; customers "Cliente Ç0" .. "Cliente Ç6".
inline report::MemoryPipeline boxes(int n)
{
    report::MemoryPipeline m({QStringLiteral("PEDIDO"), QStringLiteral("CAIXA"), QStringLiteral("CLIENTE"),
                              QStringLiteral("PESO")});
    // For i = 100 the row is order 102, box 500100, "Cliente Ç2", 11.25. Orders only rise, so the
    // rows of one group stay together, and weights in quarters add up without binary rounding.
    for (int i = 0; i < n; ++i)
        m.addRow({I(100 + i / 40), I(500000 + i), T(QStringLiteral("Cliente Ç%1").arg(i % 7)), F(10.25 + i % 9)});
    return m;
}

inline std::unique_ptr<report::Report> groupedReport()
{
    // gsum names g as its resetGroup, while total in the summary names none. Tests search for the
    // captions, so changing one here breaks them.
    return report::loadLayoutData(QByteArray(R"({
      "name": "rep", "pipeline": "main",
      "pageHeader": { "name": "hdr", "height": 10, "elements": [
        { "type": "label", "name": "title", "caption": "Expedição de teste", "left": 0, "top": 0, "width": 60 },
        { "type": "system", "name": "pg", "variable": "pageNoDesc", "left": 160, "top": 0, "width": 30 } ] },
      "groups": [ { "name": "g", "field": "PEDIDO",
        "header": { "name": "gh", "height": 6, "elements": [
          { "type": "label", "name": "pedl", "caption": "Pedido:", "left": 0, "top": 0, "width": 15 },
          { "type": "field", "name": "ped", "field": "PEDIDO", "left": 15, "top": 0, "width": 20 } ] },
        "footer": { "name": "gf", "height": 6, "elements": [
          { "type": "sum", "name": "gsum", "field": "PESO", "resetGroup": "g", "left": 100, "top": 0, "width": 25, "align": "right", "format": "#,0.000;-#,0.000" } ] } } ],
      "detail": { "name": "det", "height": 5, "elements": [
        { "type": "field", "name": "cx", "field": "CAIXA", "left": 0, "top": 0, "width": 25 },
        { "type": "field", "name": "cli", "field": "CLIENTE", "left": 30, "top": 0, "width": 50 },
        { "type": "field", "name": "peso", "field": "PESO", "left": 100, "top": 0, "width": 25, "align": "right", "format": "#,0.000;-#,0.000" } ] },
      "summary": { "name": "sum", "height": 6, "elements": [
        { "type": "label", "name": "totl", "caption": "Total geral", "left": 0, "top": 0, "width": 30 },
        { "type": "sum", "name": "total", "field": "PESO", "left": 100, "top": 0, "width": 25, "align": "right", "format": "#,0.000;-#,0.000" } ] }
    })"), QStringLiteral("test"));
}

// A forward-only source (starting over is the only way back) that fails at a given row.
class ForwardOnly : public report::Pipeline {
public:
    explicit ForwardOnly(report::MemoryPipeline rows) : rows_(std::move(rows)) {}
    // Counted so that a test can prove the source was read from the start only once.
    void first() override { ++starts; rows_.first(); }
    bool eof() const override { return rows_.eof(); }
    void next() override
    {
        // Thrown before the rows move: with failAt = 1300 the call made at position 1299 fails,
        // that row stays current, and calling again fails again.
        if (failAt >= 0 && rows_.position() + 1 == failAt)
            throw std::runtime_error("ORA-03113: end-of-file on communication channel");
        rows_.next();
    }
    int fieldIndex(const QString &name) const override { return rows_.fieldIndex(name); }
    QStringList fieldNames() const override { return rows_.fieldNames(); }
    db::Value value(int index) const override { return rows_.value(index); }
    qint64 position() const override { return rows_.position(); }

    int starts = 0;
    // Negative: no row fails.
    qint64 failAt = -1;

private:
    report::MemoryPipeline rows_;
};

inline QString pdfText(const QString &path, int firstPage = 0, int lastPage = 0)
{
    QProcess p;
    QStringList args;
    // lastPage counts only when firstPage is above 0, so pass both; otherwise the whole document
    // is read.
    if (firstPage > 0)
        args << QStringLiteral("-f") << QString::number(firstPage) << QStringLiteral("-l") << QString::number(lastPage);
    // "-" sends the text to standard output, where a form feed closes each page; tests count
    // those.
    args << path << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    // If pdftotext can't be started, the result is an empty string.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace otest
