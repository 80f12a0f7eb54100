// Find in the preview without a window: directions, wrapping, continuing from a hit, stopping.
#include "output_test_app.h"

#include "windows/page_search.h"
#include "report/screen.h"

#include <gtest/gtest.h>

using namespace output;
using namespace otest;

namespace {

class PageSearchTest : public ::testing::Test {
protected:
    // The members are built before this runs, so screen already refers to a report that has no
    // rows yet. They are attached here, before start().
    void SetUp() override
    {
        testApp();
        rep->setPipeline(&rows);
        screen.start();
    }
    // Runs the search to its end; the number of steps it took.
    int run(PageSearch &s)
    {
        int steps = 0;
        // The call that ends the search isn't counted, so a search over in one step gives 0.
        // Callers read the outcome from s.
        while (s.step(1) == PageSearch::State::Running)
            ++steps;
        return steps;
    }
    // The page that shows box 500000 + i.
    int pageOf(int i)
    {
        // Compared with whole texts, so a number inside a longer text doesn't count.
        const QString box = QString::number(500000 + i);
        for (int n = 1; screen.page(n); ++n)
            for (const QString &t : screen.page(n)->texts())
                if (t == box)
                    return n;
        // Pages count from 1, so 0 can't be mistaken for one.
        return 0;
    }

    report::MemoryPipeline rows = boxes(900);
    std::unique_ptr<report::Report> rep = groupedReport();
    // Holds a reference to *rep, so it must stay declared after rep: built later, destroyed
    // earlier.
    report::ScreenPageSource screen{*rep};
};

} // namespace

TEST_F(PageSearchTest, DirectionsWrappingAndContinuing)
{
    const int p100 = pageOf(100), p700 = pageOf(700);
    // The wrapping cases need the two boxes on pages well apart, in this order.
    ASSERT_GT(p700, p100 + 5);
    struct Case {
        const char *text;
        PageSearch::Direction dir;
        int from;
        int wantPage;   // 0: not found
    };
    const Case cases[] = {
        {"500700", PageSearch::Direction::Forward, 1, p700},
        {"500100", PageSearch::Direction::Backward, p700, p100},
        {"500100", PageSearch::Direction::Forward, p700, p100},    // wraps past the end
        {"500700", PageSearch::Direction::Backward, p100, p700},   // wraps past the start
        {"TOTAL GERAL", PageSearch::Direction::Forward, 1, screen.pageCountSoFar() > 0 ? -1 : -1},
        {"Picanha", PageSearch::Direction::Forward, 3, 0},
        {"", PageSearch::Direction::Forward, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        PageSearch s(screen);
        s.start(QString::fromUtf8(c.text), c.dir, c.from);
        run(s);
        if (c.wantPage == 0) {
            EXPECT_EQ(s.state(), PageSearch::State::NotFound);
            continue;
        }
        // Fatal, because the lines below index the page with the hit.
        ASSERT_EQ(s.state(), PageSearch::State::Found);
        // A negative wantPage means the last page, whose number is asked for only after the search
        // has run.
        EXPECT_EQ(s.hitPage(), c.wantPage < 0 ? screen.pageCount() : c.wantPage);
        const report::Item &it = screen.page(s.hitPage())->items[static_cast<size_t>(s.hitItem())];
        EXPECT_TRUE(it.text.contains(QString::fromUtf8(c.text), Qt::CaseInsensitive));
        // The point is half the width in and a third of the height above it.y: x 10, w 40, y 30, h
        // 9 gives (30, 27). A box lying wholly below it.y fails.
        EXPECT_TRUE(s.hitBox().contains(QPointF(it.x + it.w / 2, it.y - it.h / 3)));
    }
}

TEST_F(PageSearchTest, NextHitsInOrderThenBack)
{
    // "Cliente Ç3" shows on every page: forward hits go down the page, then to the next page.
    PageSearch s(screen);
    std::vector<std::pair<int, int>> hits;
    // Each search starts on the page of the last hit with the same object, so it must go on after
    // that hit instead of finding it again. The twelfth match is row 3 + 11 * 7 = 80.
    for (int k = 0; k < 12; ++k) {
        s.start(QStringLiteral("cliente ç3"), PageSearch::Direction::Forward, k == 0 ? 1 : s.hitPage());
        run(s);
        ASSERT_EQ(s.state(), PageSearch::State::Found);
        hits.emplace_back(s.hitPage(), s.hitItem());
    }
    // Pairs compare the page first, then the item: (1, 40) comes before (2, 5). A repeated hit
    // fails too.
    for (size_t k = 1; k < hits.size(); ++k)
        EXPECT_LT(hits[k - 1], hits[k]);
    // Without a hit past page 1, the step from one page to the next would go untested.
    EXPECT_GT(hits.back().first, 1);
    // Back once: the hit before.
    s.start(QStringLiteral("cliente ç3"), PageSearch::Direction::Backward, s.hitPage());
    run(s);
    // The last entry is the hit the search started from, so the one before it is expected.
    EXPECT_EQ(std::pair(s.hitPage(), s.hitItem()), hits[hits.size() - 2]);
}

TEST_F(PageSearchTest, StoppedHalfWay)
{
    PageSearch s(screen);
    // No row holds this text, so only stop() or running out of pages ends the search.
    s.start(QStringLiteral("Alcatra"), PageSearch::Direction::Forward, 1);
    EXPECT_EQ(s.step(2), PageSearch::State::Running);
    s.stop();
    EXPECT_EQ(s.state(), PageSearch::State::Stopped);
    EXPECT_EQ(s.pagesSearched(), 2);
    // A step after stop() must neither resume nor count more pages.
    EXPECT_EQ(s.step(5), PageSearch::State::Stopped);
    EXPECT_EQ(s.pagesSearched(), 2);
}

TEST_F(PageSearchTest, PagesProducedAreSearchedInTheirKeptTexts)
{
    // The answer has to be true here: a false would rule out a page nobody has read.
    EXPECT_TRUE(screen.pageMayContain(5, QStringLiteral("500100")));   // not produced yet: unknown
    const int p100 = pageOf(100);
    screen.generateAll();
    ASSERT_TRUE(screen.complete());
    // Once produced, a page must answer exactly: true for the page of box 500100, false for the
    // others.
    for (int n = 1; n <= screen.pageCount(); ++n)
        EXPECT_EQ(screen.pageMayContain(n, QStringLiteral("500100")), n == p100) << n;
    EXPECT_TRUE(screen.pageMayContain(screen.pageCount(), QStringLiteral("total GERAL")));
    EXPECT_FALSE(screen.pageMayContain(1, QStringLiteral("Picanha")));
}
