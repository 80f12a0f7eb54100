// Going back to any page of the screen never reads the source again from its start: rows come
// back from the row cache, and the pages are those of a straight generation.
#include "report_fixture.h"

#include "report/row_cache.h"
#include "report/screen.h"

#include <stdexcept>

using namespace report;
using namespace rtest;

namespace {

// A forward-only source that counts how often it was started over and how many rows it read,
// and can fail when it reaches a given row.
class ForwardOnly : public Pipeline {
public:
    explicit ForwardOnly(MemoryPipeline &rows) : rows_(rows) {}
    void first() override { ++starts; rows_.first(); }
    bool eof() const override { return rows_.eof(); }
    void next() override
    {
        if (failAt >= 0 && rows_.position() + 1 == failAt)
            throw std::runtime_error("ORA-03113: end-of-file on communication channel");
        rows_.next();
        ++reads;
    }
    int fieldIndex(const QString &name) const override { return rows_.fieldIndex(name); }
    QStringList fieldNames() const override { return rows_.fieldNames(); }
    db::Value value(int index) const override { return rows_.value(index); }
    qint64 position() const override { return rows_.position(); }
    // seek() is the default: start over and read forward.

    int starts = 0;
    qint64 reads = 0;
    qint64 failAt = -1;

private:
    MemoryPipeline &rows_;
};

MemoryPipeline boxes(int n)
{
    MemoryPipeline m({QStringLiteral("PEDIDO"), QStringLiteral("CAIXA"), QStringLiteral("CLIENTE"),
                      QStringLiteral("PESO"), QStringLiteral("MOVIMENTO")});
    for (int i = 0; i < n; ++i)
        m.addRow({I(100 + i / 40), I(500000 + i), T(QStringLiteral("Cliente Ç%1").arg(i % 7)),
                  i % 5 == 0 ? db::Value() : F(10.25 + i % 9), db::Value::dateTime(45356.5 + i / 100)});
    return m;
}

std::unique_ptr<Report> groupedReport()
{
    return layout(R"({
      "name": "rep", "pipeline": "main",
      "pageHeader": { "name": "hdr", "height": 10, "elements": [
        { "type": "label", "name": "title", "caption": "Expedição", "left": 0, "top": 0, "width": 50 },
        { "type": "system", "name": "pg", "variable": "pageNoDesc", "left": 150, "top": 0, "width": 30 } ] },
      "groups": [ { "name": "g", "field": "PEDIDO",
        "header": { "name": "gh", "height": 6, "elements": [
          { "type": "field", "name": "ped", "field": "PEDIDO", "left": 0, "top": 0, "width": 20 } ] },
        "footer": { "name": "gf", "height": 6, "elements": [
          { "type": "sum", "name": "gsum", "field": "PESO", "resetGroup": "g", "left": 60, "top": 0, "width": 25, "align": "right", "format": "#,0.000;-#,0.000" } ] } } ],
      "detail": { "name": "det", "height": 5, "elements": [
        { "type": "field", "name": "cx", "field": "CAIXA", "left": 0, "top": 0, "width": 25 },
        { "type": "field", "name": "cli", "field": "CLIENTE", "left": 25, "top": 0, "width": 35 },
        { "type": "field", "name": "peso", "field": "PESO", "left": 60, "top": 0, "width": 25, "align": "right", "format": "#,0.000;-#,0.000" },
        { "type": "field", "name": "mov", "field": "MOVIMENTO", "left": 90, "top": 0, "width": 30, "format": "DD/MM/YYYY HH:NN" } ] },
      "summary": { "name": "sum", "height": 6, "elements": [
        { "type": "sum", "name": "total", "field": "PESO", "left": 60, "top": 0, "width": 25, "align": "right", "format": "#,0.000;-#,0.000" } ] }
    })");
}

} // namespace

TEST_F(ReportTest, RowCacheGivesBackEveryRowAndReadsTheSourceOnce)
{
    MemoryPipeline rows = boxes(1000), expected = boxes(1000);
    ForwardOnly src(rows);
    RowCachePipeline cache(src);
    cache.first();
    std::vector<qint64> seen;
    for (; !cache.eof(); cache.next())
        seen.push_back(cache.value(1).toInt());
    ASSERT_EQ(seen.size(), 1000u);
    EXPECT_EQ(cache.rowsCached(), 1000);
    EXPECT_GT(cache.diskBytes(), 0);

    // Any order of seeks, across block borders and to both ends, with every value type.
    for (qint64 row : {0LL, 999LL, 255LL, 256LL, 257LL, 511LL, 3LL, 998LL, 500LL, 0LL}) {
        cache.seek(row);
        ASSERT_FALSE(cache.eof()) << row;
        expected.seek(row);
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(cache.value(f), expected.value(f)) << "row " << row << " field " << f;
        EXPECT_EQ(cache.position(), row);
    }
    cache.seek(1000);
    EXPECT_TRUE(cache.eof());
    cache.first();
    EXPECT_EQ(cache.value(1).toInt(), 500000);
    EXPECT_EQ(src.starts, 1);
    EXPECT_EQ(src.reads, 1000);
}

TEST_F(ReportTest, RowCacheReadsLazilyAndKeepsAFailure)
{
    MemoryPipeline rows = boxes(600);
    ForwardOnly src(rows);
    src.failAt = 400;
    RowCachePipeline cache(src);
    cache.first();
    cache.seek(300);   // forward: read from the source up to there, no further
    EXPECT_EQ(src.reads, 300);
    EXPECT_EQ(cache.value(1).toInt(), 500300);
    cache.seek(10);
    EXPECT_EQ(cache.value(1).toInt(), 500010);
    EXPECT_THROW(cache.seek(450), std::runtime_error);
    // The error stays: the rows after it are never taken for the end of the data.
    EXPECT_FALSE(cache.eof());
    EXPECT_THROW(cache.next(), std::runtime_error);
    cache.seek(399);
    EXPECT_EQ(cache.value(1).toInt(), 500399);
    EXPECT_THROW(cache.next(), std::runtime_error);
    EXPECT_EQ(src.starts, 1);
}

TEST_F(ReportTest, ScreenRevisitsPagesWithoutStartingTheSourceOver)
{
    MemoryPipeline rows = boxes(1600);
    auto straightReport = groupedReport();
    straightReport->setPipeline(&rows);
    const std::vector<Page> straight = allPages(*straightReport);
    ASSERT_GT(straight.size(), 30u);

    MemoryPipeline rows2 = boxes(1600);
    ForwardOnly src(rows2);
    auto rep = groupedReport();
    rep->setPipeline(&src);
    {
        ScreenPageSource screen(*rep);
        EXPECT_EQ(rep->pipeline(), &src);
        screen.start();
        EXPECT_NE(rep->pipeline(), &src);   // a row cache stands in while the screen runs
        // Going to a page not generated yet, back to earlier ones, to the end and to the middle.
        const int last = static_cast<int>(straight.size());
        for (int n : {20, 1, 13, 2, last, 9, last / 2, 1, last - 1, 17}) {
            auto p = screen.page(n);
            ASSERT_TRUE(p) << n;
            EXPECT_EQ(p->texts(), straight[static_cast<size_t>(n - 1)].texts()) << "page " << n;
        }
        EXPECT_TRUE(screen.complete());
        EXPECT_EQ(screen.pageCount(), last);
        EXPECT_FALSE(screen.page(last + 1));
        EXPECT_EQ(src.starts, 1);
        EXPECT_EQ(src.reads, 1600);
        EXPECT_GT(screen.cacheDiskBytes(), 0);
    }
    EXPECT_EQ(rep->pipeline(), &src);   // the report's own pipeline again
}

TEST_F(ReportTest, ScreenErrorWhilePagingIsNeverAnEnd)
{
    MemoryPipeline rows = boxes(1200);
    ForwardOnly src(rows);
    src.failAt = 700;
    auto rep = groupedReport();
    rep->setPipeline(&src);
    ScreenPageSource screen(*rep);
    screen.start();
    int produced = 1;
    try {
        while (true) {
            screen.generateMore(1);
            produced = screen.pageCountSoFar();
        }
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("ORA-03113"), std::string::npos);
    }
    EXPECT_TRUE(screen.failed());
    EXPECT_FALSE(screen.complete());
    EXPECT_EQ(screen.pageCount(), 0);   // no total: the report did not end
    EXPECT_TRUE(screen.statusText().contains(QStringLiteral("Erro")));
    // Pages already made still come back; asking past them fails again.
    ASSERT_TRUE(screen.page(1));
    ASSERT_TRUE(screen.page(produced));
    EXPECT_THROW(screen.page(produced + 1), std::runtime_error);
    EXPECT_THROW(screen.generateAll(), std::runtime_error);
    EXPECT_EQ(src.starts, 1);
}
