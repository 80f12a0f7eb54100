// Group footers, summaries (of the report and of a sub-report) and the page bands printed after
// the last row show the last row read, for fields, memos and handlers alike.
#include "report_fixture.h"

#include "report/screen.h"

using namespace report;
using namespace rtest;

namespace {

// The labels gfEvent, sumEvent and subEvent have empty captions here, so text found in them on a
// page can only come from the beforePrint handlers that Fixture binds. The event names must match
// the names given to bindHandler.
const char *kLayout = R"({
  "name": "rep", "pipeline": "main",
  "groups": [ { "name": "g", "field": "G",
    "footer": { "name": "gf", "height": 5, "beforePrint": "footerEvent", "elements": [
      { "type": "field", "name": "gfKey", "field": "G", "left": 0, "top": 0, "width": 20 },
      { "type": "memo", "name": "gfNote", "field": "NOTE", "left": 30, "top": 0, "width": 40, "height": 4 },
      { "type": "label", "name": "gfEvent", "caption": "", "left": 80, "top": 0, "width": 40 } ] } } ],
  "detail": { "name": "det", "height": 5, "elements": [
    { "type": "field", "name": "v", "field": "V", "left": 0, "top": 0, "width": 20 } ] },
  "pageFooter": { "name": "pf", "height": 5, "elements": [
    { "type": "field", "name": "pfKey", "field": "G", "left": 0, "top": 0, "width": 20 } ] },
  "summary": { "name": "sum", "height": 20, "beforePrint": "summaryEvent", "elements": [
    { "type": "field", "name": "sumKey", "field": "G", "left": 0, "top": 0, "width": 20 },
    { "type": "field", "name": "sumDate", "field": "D", "format": "dd/mm/yyyy", "left": 20, "top": 0, "width": 20 },
    { "type": "memo", "name": "sumNote", "field": "NOTE", "left": 45, "top": 0, "width": 40, "height": 4 },
    { "type": "label", "name": "sumEvent", "caption": "", "left": 90, "top": 0, "width": 40 },
    { "type": "subreport", "name": "sub", "left": 0, "top": 6, "width": 190, "height": 5, "report": {
      "name": "lotes", "pipeline": "lots",
      "detail": { "name": "sd", "height": 4, "elements": [
        { "type": "field", "name": "lot", "field": "LOTE", "left": 0, "top": 0, "width": 10 } ] },
      "summary": { "name": "ss", "height": 4, "beforePrint": "subSummaryEvent", "elements": [
        { "type": "field", "name": "lowest", "field": "MENOR", "left": 0, "top": 0, "width": 20 },
        { "type": "field", "name": "highest", "field": "MAIOR", "format": "dd/mm/yyyy", "left": 25, "top": 0, "width": 20 },
        { "type": "memo", "name": "lotNote", "field": "OBS", "left": 50, "top": 0, "width": 40, "height": 4 },
        { "type": "label", "name": "subEvent", "caption": "", "left": 95, "top": 0, "width": 40 } ] } } } ] }
})";

// Keep a Fixture where it was built: the report is given the addresses of main and lots, and the
// handlers capture this. Rows are added by each test after construction, before the first layout.
struct Fixture {
    std::unique_ptr<Report> r = layout(kLayout);
    MemoryPipeline main{{QStringLiteral("G"), QStringLiteral("V"), QStringLiteral("NOTE"), QStringLiteral("D"),
                         QStringLiteral("HIDDEN")}};
    MemoryPipeline lots{{QStringLiteral("LOTE"), QStringLiteral("MENOR"), QStringLiteral("MAIOR"), QStringLiteral("OBS"),
                         QStringLiteral("EXTRA")}};

    Fixture()
    {
        r->setPipeline(&main);
        r->bindPipeline(QStringLiteral("lots"), &lots);
        // Handlers read fields through Report::fieldValue; HIDDEN and EXTRA are on no element.
        r->bindHandler(QStringLiteral("footerEvent"), [this](EventSender &s) {
            // The value is read through s.report, the target label is looked up through the outer
            // report r. That also holds for subEvent, which sits inside the sub-report, so element
            // names have to stay unique over the whole layout.
            r->element(QStringLiteral("gfEvent")).caption = s.report.fieldValue(QStringLiteral("HIDDEN")).toText();
        });
        r->bindHandler(QStringLiteral("summaryEvent"), [this](EventSender &s) {
            r->element(QStringLiteral("sumEvent")).caption = s.report.fieldValue(QStringLiteral("HIDDEN")).toText();
        });
        r->bindHandler(QStringLiteral("subSummaryEvent"), [this](EventSender &s) {
            r->element(QStringLiteral("subEvent")).caption = s.report.fieldValue(QStringLiteral("EXTRA")).toText();
        });
    }
    static QString textOf(const Page &p, const char *element)
    {
        // Takes the first match on the page, so it suits elements printed once; those printed per
        // group or per row need itemsOf. A missing item gives a null string, which fails against
        // an expected text.
        const Item *it = p.firstOf(QString::fromLatin1(element));
        return it ? it->text : QString();
    }
};

} // namespace

TEST_F(ReportTest, FootersAndSummariesShowTheLastRowRead)
{
    Fixture f;
    // 29 February and 1 March 2024 are neighbouring days, so a date taken from an earlier row
    // shows as 29/02/2024 where 01/03/2024 is expected.
    const double d1 = db::toDays(QDate(2024, 2, 29)), d2 = db::toDays(QDate(2024, 3, 1));
    // The two rows of group "a" differ in V, NOTE and HIDDEN but share G. The key alone could not
    // tell which of them the footer shows; the memo and the handler can.
    f.main.addRow({T("a"), I(1), T("nota a1"), db::Value::dateTime(d1), T("h-a1")});
    f.main.addRow({T("a"), I(2), T("nota a2"), db::Value::dateTime(d1), T("h-a2")});
    f.main.addRow({T("b"), I(3), T("nota b"), db::Value::dateTime(d2), T("h-b")});
    // MENOR is plain text and equal in both rows, so it checks only that the field is filled.
    // MAIOR, OBS and EXTRA differ and show which row was used.
    f.lots.addRow({I(7), T("01/01/2025"), db::Value::dateTime(d1), T("obs 7"), T("x7")});
    f.lots.addRow({I(8), T("01/01/2025"), db::Value::dateTime(d2), T("obs 8"), T("x8")});

    const auto pages = allPages(*f.r);
    ASSERT_EQ(pages.size(), 1u);
    const Page &p = pages[0];
    // Group footers: the last row of each group, in the memo and in the handler too.
    const auto keys = p.itemsOf(QStringLiteral("gfKey"));
    const auto notes = p.itemsOf(QStringLiteral("gfNote"));
    const auto events = p.itemsOf(QStringLiteral("gfEvent"));
    // These sizes are asserted, not just expected, because the checks below index both entries.
    ASSERT_EQ(keys.size(), 2u);
    ASSERT_EQ(notes.size(), 2u);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(keys[0]->text, "a");
    EXPECT_EQ(notes[0]->text, "nota a2");
    // Group "a" ends where G changes, at the row "b". A footer that took its values from that row
    // would show "h-b" here instead of "h-a2".
    EXPECT_EQ(events[0]->text, "h-a2");
    EXPECT_EQ(keys[1]->text, "b");
    EXPECT_EQ(notes[1]->text, "nota b");
    EXPECT_EQ(events[1]->text, "h-b");
    // Summary of the report: the last row.
    EXPECT_EQ(Fixture::textOf(p, "sumKey"), "b");
    EXPECT_EQ(Fixture::textOf(p, "sumDate"), "01/03/2024");
    EXPECT_EQ(Fixture::textOf(p, "sumNote"), "nota b");
    EXPECT_EQ(Fixture::textOf(p, "sumEvent"), "h-b");
    // Summary of the sub-report: its own last row.
    EXPECT_EQ(p.itemsOf(QStringLiteral("lot")).size(), 2u);
    EXPECT_EQ(Fixture::textOf(p, "lowest"), "01/01/2025");
    EXPECT_EQ(Fixture::textOf(p, "highest"), "01/03/2024");
    EXPECT_EQ(Fixture::textOf(p, "lotNote"), "obs 8");
    EXPECT_EQ(Fixture::textOf(p, "subEvent"), "x8");
    // The page footer, printed after the last row, shows it as well.
    EXPECT_EQ(Fixture::textOf(p, "pfKey"), "b");

    // The screen regenerates the page from a checkpoint: the same texts.
    ScreenPageSource screen(*f.r);
    // The same report object is laid out a second time, after allPages has run through it. Page
    // numbers count from 1 here, so page(1) is compared with pages[0].
    screen.start();
    screen.generateAll();
    const auto again = screen.page(1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->texts(), p.texts());
}

TEST_F(ReportTest, SummariesOfEmptyPipelinesShowEmptyFields)
{
    Fixture f;
    // Rows in the report, none in the sub-report.
    f.main.addRow({T("a"), I(1), T("nota"), db::Value(), T("h")});
    auto pages = allPages(*f.r);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Fixture::textOf(pages[0], "sumKey"), "a");
    // A sub-report without rows leaves out its summary too: neither its fields nor the label set
    // by subSummaryEvent may appear, while the outer summary still prints.
    for (const char *e : {"lot", "lowest", "highest", "lotNote", "subEvent"})
        EXPECT_EQ(pages[0].firstOf(QString::fromLatin1(e)), nullptr) << e;

    // No rows anywhere: the summary prints with empty fields.
    Fixture empty;
    pages = allPages(*empty.r);
    ASSERT_EQ(pages.size(), 1u);
    // There is still one page, but an empty value leaves no item on it, so firstOf must return
    // null. This includes sumEvent, whose handler reads HIDDEN with no row to read from.
    for (const char *e : {"gfKey", "sumKey", "sumDate", "sumNote", "sumEvent", "pfKey", "lowest", "lotNote"})
        EXPECT_EQ(pages[0].firstOf(QString::fromLatin1(e)), nullptr) << e;
}
