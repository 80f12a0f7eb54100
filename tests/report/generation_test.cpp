// Pagination, groups, sums, regions, memos and sub-reports, asserted on the display lists.
#include "report_fixture.h"

#include "db/format.h"

using namespace report;
using namespace rtest;

namespace {

const char *kListing = R"({
  "name": "rep", "pipeline": "main",
  "pageHeader": { "name": "hdr", "height": 20, "elements": [
    { "type": "label", "name": "title", "caption": "Listagem", "left": 0, "top": 0, "width": 100, "height": 6, "font": "14 bold" } ] },
  "detail": { "name": "det", "height": 5, "elements": [
    { "type": "field", "name": "code", "field": "CODE", "left": 0, "top": 0, "width": 20, "height": 4, "font": "7" } ] },
  "pageFooter": { "name": "ftr", "height": 10, "elements": [
    { "type": "system", "name": "pageno", "variable": "pageNoDesc", "left": 150, "top": 2, "width": 30, "height": 4 } ] }
})";

// Builds one row per number from 1 to n, so a row's CODE equals its position in the report. With n
// = 0 the pipeline has its column but no rows.
MemoryPipeline numbered(int n)
{
    MemoryPipeline p({QStringLiteral("CODE")});
    for (int i = 1; i <= n; ++i)
        p.addRow({I(i)});
    return p;
}

} // namespace

TEST_F(ReportTest, DetailBandsFillPagesBetweenHeaderAndFooter)
{
    auto r = layout(kListing);
    MemoryPipeline p = numbered(120);
    r->setPipeline(&p);
    const auto pages = allPages(*r);
    // 297 - 2 x 6.35 - 20 - 10 = 254.3 mm of body: 50 detail bands of 5 mm.
    ASSERT_EQ(pages.size(), 3u);
    // 254.3 / 5 is 50.86, and a band is not split, so 50 rows fit and 4.3 mm stay free above the
    // footer. The 120 rows therefore split into 50, 50 and 20.
    const int expected[] = {50, 50, 20};
    // Counts on across the pages, so a row lost or printed twice at a page break fails the
    // comparison.
    int next = 1;
    for (size_t i = 0; i < pages.size(); ++i) {
        const auto codes = pages[i].itemsOf(QStringLiteral("code"));
        ASSERT_EQ(static_cast<int>(codes.size()), expected[i]) << "page " << i + 1;
        for (size_t k = 0; k < codes.size(); ++k) {
            EXPECT_EQ(codes[k]->text, QString::number(next++));
            // Row k starts 5k mm below the header: k = 0 at 26.35 mm, k = 49 at 271.35 mm. The
            // count starts again on every page.
            EXPECT_NEAR(topMm(*codes[k]), 6.35 + 20 + 5.0 * static_cast<double>(k), 0.01);
        }
        ASSERT_NE(pages[i].firstOf(QStringLiteral("title")), nullptr);
        const Item *pn = pages[i].firstOf(QStringLiteral("pageno"));
        ASSERT_NE(pn, nullptr);
        EXPECT_EQ(pn->text, QStringLiteral("Página %1").arg(i + 1));
        // The footer is tied to the bottom of the page and not to the last row: its element is at
        // 282.65 mm on the third page too, where 20 rows leave most of the body empty.
        EXPECT_NEAR(topMm(*pn), 297 - 6.35 - 10 + 2, 0.01);
    }
}

TEST_F(ReportTest, EmptyPipelineStillPrintsHeaderSummaryAndFooter)
{
    auto r = layout(R"({
      "name": "rep", "pipeline": "main",
      "pageHeader": { "name": "hdr", "height": 10, "elements": [
        { "type": "label", "name": "title", "caption": "Cabeçalho", "left": 0, "top": 0, "width": 50 } ] },
      "title": { "name": "tit", "height": 5, "elements": [
        { "type": "label", "name": "tt", "caption": "Título", "left": 0, "top": 0, "width": 50 } ] },
      "groups": [ { "name": "g", "field": "G", "header": { "name": "gh", "height": 5, "elements": [
        { "type": "field", "name": "gtext", "field": "G", "left": 0, "top": 0, "width": 50 } ] } } ],
      "detail": { "name": "det", "height": 5, "elements": [
        { "type": "field", "name": "v", "field": "V", "left": 0, "top": 0, "width": 20 } ] },
      "pageFooter": { "name": "ftr", "height": 10, "elements": [
        { "type": "label", "name": "foot", "caption": "Rodapé", "left": 0, "top": 0, "width": 50 } ] },
      "summary": { "name": "sum", "height": 6, "elements": [
        { "type": "label", "name": "total", "caption": "TOTAL", "left": 0, "top": 0, "width": 20 },
        { "type": "sum", "name": "tv", "field": "V", "left": 30, "top": 0, "width": 20, "format": "#,0.000;-#,0.000" } ] }
    })");
    MemoryPipeline p({QStringLiteral("G"), QStringLiteral("V")});
    r->setPipeline(&p);
    // Stays in force until the end of the test. The decimal commas expected below depend on it,
    // whatever the settings were before.
    db::FormatSettings::Scope scope(db::FormatSettings::comma());
    const auto pages = allPages(*r);
    ASSERT_EQ(pages.size(), 1u);
    // Without rows neither the group header nor the detail band prints, but the sum still does, as
    // a formatted zero. The page footer comes last in the list although its place on the page is
    // fixed.
    EXPECT_EQ(pages[0].texts(), (QStringList{"Cabeçalho", "Título", "TOTAL", "0,000", "Rodapé"}));
    // With rows, the title prints once, before the first group header.
    p.addRow({T("a"), I(1)});
    // Rows added after setPipeline show up in the next run, because the report holds a pointer to
    // the pipeline. The pipeline must therefore stay alive for as long as the report is generated
    // from it.
    p.addRow({T("b"), I(2)});
    EXPECT_EQ(allPages(*r).at(0).texts(), (QStringList{"Cabeçalho", "Título", "a", "1", "b", "2", "TOTAL", "3,000", "Rodapé"}));
}

// Footers close from the inside out: when the outer key changes, the inner footer prints before
// the outer one. A sum with "resetGroup" starts again with each new group of that name, and one
// without it runs through the whole report.
TEST_F(ReportTest, GroupFootersPrintSumsThatRestartAndSummaryComesLast)
{
    auto r = layout(R"({
      "name": "rep", "pipeline": "main",
      "groups": [
        { "name": "gOuter", "field": "A",
          "footer": { "name": "fo", "height": 5, "elements": [
            { "type": "field", "name": "foKey", "field": "A", "left": 0, "top": 0, "width": 20 },
            { "type": "sum", "name": "foSum", "field": "V", "resetGroup": "gOuter", "left": 30, "top": 0, "width": 20, "align": "right", "format": "#,0.000;-#,0.000" } ] } },
        { "name": "gInner", "field": "B",
          "header": { "name": "hi", "height": 5, "elements": [
            { "type": "field", "name": "hiKey", "field": "B", "left": 0, "top": 0, "width": 20 } ] },
          "footer": { "name": "fi", "height": 5, "elements": [
            { "type": "sum", "name": "fiSum", "field": "V", "resetGroup": "gInner", "left": 30, "top": 0, "width": 20 },
            { "type": "sum", "name": "fiRun", "field": "V", "left": 60, "top": 0, "width": 20 } ] } } ],
      "detail": { "name": "det", "height": 5, "elements": [
        { "type": "field", "name": "v", "field": "V", "left": 0, "top": 0, "width": 20 } ] },
      "summary": { "name": "sum", "height": 5, "elements": [
        { "type": "sum", "name": "total", "field": "V", "left": 30, "top": 0, "width": 20, "format": "#,0.000;-#,0.000" } ] }
    })");
    MemoryPipeline p({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("V")});
    // The inner sums are 1.5 + 2 = 3.5, then 3, 10 and 0. The running total beside them goes 3.5,
    // 6.5, 16.5, 16.5, and the outer sums are 6.5 for x and 10 for y.
    p.addRow({T("x"), I(1), F(1.5)});
    p.addRow({T("x"), I(1), F(2)});
    p.addRow({T("x"), I(2), F(3)});
    p.addRow({T("y"), I(2), F(10)});   // inner key repeats across an outer break: still a new group
    p.addRow({T("y"), I(3), db::Value()});
    r->setPipeline(&p);
    db::FormatSettings::Scope scope(db::FormatSettings::comma());
    const auto pages = allPages(*r);
    ASSERT_EQ(pages.size(), 1u);
    // The outer key "x" is printed after the break to "y" has been found, so a footer must take
    // its fields from the last row of the group it closes. The null detail value leaves no text at
    // all, which is why "3" is followed directly by the sum "0". Sums without a format print
    // "3,5", those with one "6,500".
    EXPECT_EQ(pages[0].texts(), (QStringList{
        "1", "1,5", "2", "3,5", "3,5",            // inner group 1: rows, its sum, running total
        "2", "3", "3", "6,5",                     // inner group 2
        "x", "6,500",                             // outer footer: key of its last row, its sum
        "2", "10", "10", "16,5",
        "3", "0", "16,5",                         // a null value adds nothing
        "y", "10,000",
        "16,500"}));                              // summary after the last footers
}

TEST_F(ReportTest, BandThatDoesNotFitMovesToNextPageWithHeaderAndFooter)
{
    auto r = layout(R"({
      "name": "rep", "pipeline": "main",
      "pageHeader": { "name": "hdr", "height": 30, "elements": [
        { "type": "label", "name": "title", "caption": "Cab", "left": 0, "top": 0, "width": 50 } ] },
      "groups": [ { "name": "g", "field": "G", "header": { "name": "gh", "height": 40, "elements": [
        { "type": "field", "name": "gkey", "field": "G", "left": 0, "top": 0, "width": 50 } ] } } ],
      "detail": { "name": "det", "height": 50, "elements": [
        { "type": "field", "name": "v", "field": "V", "left": 0, "top": 0, "width": 20 } ] },
      "pageFooter": { "name": "ftr", "height": 10, "elements": [
        { "type": "system", "name": "pageno", "variable": "pageNo", "left": 0, "top": 0, "width": 20 } ] }
    })");
    // Body: 284.3 - 30 - 10 = 244.3 mm: g1 header (40) + 4 details (200) = 240 mm; the next group
    // header (40 mm) does not fit and opens page 2 below its page header.
    MemoryPipeline p({QStringLiteral("G"), QStringLiteral("V")});
    // The values start at 0 on purpose: a zero must print as "0", unlike a null, which prints
    // nothing.
    for (int i = 0; i < 4; ++i)
        p.addRow({T("g1"), I(i)});
    p.addRow({T("g2"), I(9)});
    r->setPipeline(&p);
    const auto pages = allPages(*r);
    ASSERT_EQ(pages.size(), 2u);
    // The last "1" is the page number from the footer, not a detail value. Page 1 ends with 4.3 mm
    // unused, as a band goes to the next page whole.
    EXPECT_EQ(pages[0].texts(), (QStringList{"Cab", "g1", "0", "1", "2", "3", "1"}));
    EXPECT_EQ(pages[1].texts(), (QStringList{"Cab", "g2", "9", "2"}));
    // The moved header starts right under the repeated page header, at 36.35 mm. Nothing of the
    // space it was refused on page 1 is carried over.
    EXPECT_NEAR(topMm(*pages[1].firstOf(QStringLiteral("gkey"))), 6.35 + 30, 0.01);
}

// A band with "newPage" starts a page of its own below the page header, even where it would fit;
// on a page that holds nothing yet it prints where it is.
TEST_F(ReportTest, BandWithNewPageStartsAPageOfItsOwn)
{
    // Kept in a string because two separate reports are built from the same layout, one with rows
    // and one without.
    const QString json = QStringLiteral(R"({
      "name": "rep", "pipeline": "main",
      "pageHeader": { "name": "hdr", "height": 10, "elements": [
        { "type": "label", "name": "title", "caption": "Cab", "left": 0, "top": 0, "width": 50 } ] },
      "detail": { "name": "det", "height": 5, "elements": [
        { "type": "field", "name": "v", "field": "V", "left": 0, "top": 0, "width": 20 } ] },
      "summary": { "name": "sum", "height": 8, "newPage": true, "elements": [
        { "type": "label", "name": "bal", "caption": "Balanço", "left": 0, "top": 1, "width": 50 } ] }
    })");
    // The UTF-8 buffer is a temporary that is gone after this statement, so the pointer is valid
    // during the call and no longer.
    auto r = layout(json.toUtf8().constData());
    MemoryPipeline p({QStringLiteral("V")});
    p.addRow({I(1)});
    p.addRow({I(2)});
    r->setPipeline(&p);
    const auto pages = allPages(*r);
    // The body is 284.3 - 10 = 274.3 mm, while the details and the summary need 10 + 8 = 18 mm.
    // Height alone would give one page, so the second comes from "newPage".
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].texts(), (QStringList{"Cab", "1", "2"}));
    EXPECT_EQ(pages[1].texts(), (QStringList{"Cab", "Balanço"}));
    EXPECT_NEAR(topMm(*pages[1].firstOf(QStringLiteral("bal"))), 6.35 + 10 + 1, 0.01);

    // Without rows the summary is the first band of page 1: no empty page before it.
    auto empty = layout(json.toUtf8().constData());
    MemoryPipeline none({QStringLiteral("V")});
    empty->setPipeline(&none);
    const auto one = allPages(*empty);
    ASSERT_EQ(one.size(), 1u);
    // The page header does not count as content here: "Cab" is already printed when the summary
    // arrives, and still no new page is started.
    EXPECT_EQ(one[0].texts(), (QStringList{"Cab", "Balanço"}));
}

// The region covers 5 to 15 mm of the band. "below" starts exactly at its bottom edge and follows
// it, while "beside" starts at 2 mm, above the region's top, and must stay put although it lies
// within the region's width.
TEST_F(ReportTest, HiddenRegionMovesWhatLiesBelowUpAndAStretchingOneDown)
{
    auto r = layout(R"({
      "name": "rep", "pipeline": "main",
      "summary": { "name": "sum", "height": 30, "stretch": true, "elements": [
        { "type": "label", "name": "above", "caption": "acima", "left": 0, "top": 0, "width": 50 },
        { "type": "region", "name": "reg", "left": 0, "top": 5, "width": 190, "height": 10, "stretch": true, "children": [
          { "type": "label", "name": "cap", "caption": "Observação:", "left": 0, "top": 6, "width": 20, "font": "9 bold" },
          { "type": "memo", "name": "memo", "caption": "curta", "stretch": true, "left": 22, "top": 6, "width": 40, "height": 4, "font": "9" } ] },
        { "type": "label", "name": "below", "caption": "abaixo", "left": 0, "top": 15, "width": 50 },
        { "type": "label", "name": "beside", "caption": "ao lado", "left": 100, "top": 2, "width": 50 } ] }
    })");
    MemoryPipeline p({QStringLiteral("X")});
    // No rows are needed, since the summary prints for an empty pipeline as well.
    r->setPipeline(&p);
    // There is no page header in this layout, so the band starts at the top margin.
    const double bandTop = 6.35;

    // The page is copied into a variable of the test, so the item pointers taken from it stay
    // valid until the next assignment to it.
    auto page = allPages(*r).at(0);
    EXPECT_NEAR(topMm(*page.firstOf(QStringLiteral("below"))), bandTop + 15, 0.01);
    // The children's positions count from the band and not from the region: "cap" has top 6 and
    // prints at 6 mm, not at 5 + 6.
    EXPECT_NEAR(topMm(*page.firstOf(QStringLiteral("cap"))), bandTop + 6, 0.01);

    // Elements can be changed between runs, and the next allPages lays the report out again with
    // the new state.
    r->element(QStringLiteral("reg")).visible = false;
    page = allPages(*r).at(0);
    // Hiding the region hides its children too, although their own visible flags were not touched.
    EXPECT_EQ(page.firstOf(QStringLiteral("cap")), nullptr);
    EXPECT_EQ(page.firstOf(QStringLiteral("memo")), nullptr);
    // The full region height is given back: 15 - 10 = 5 mm.
    EXPECT_NEAR(topMm(*page.firstOf(QStringLiteral("below"))), bandTop + 5, 0.01);
    EXPECT_NEAR(topMm(*page.firstOf(QStringLiteral("beside"))), bandTop + 2, 0.01);

    // Shown again with a memo that wraps to several lines: the region grows and pushes "below".
    r->element(QStringLiteral("reg")).visible = true;
    r->element(QStringLiteral("memo")).caption = QString(QStringLiteral("palavra ")).repeated(40);
    page = allPages(*r).at(0);
    const auto lines = page.itemsOf(QStringLiteral("memo"));
    // The formula below holds only if the region really grows. From top 6 to the region's bottom
    // at 15 there are 9 mm, and four lines of 9 pt text need at least 4 x 3.175 = 12.7 mm.
    ASSERT_GT(lines.size(), 3u);
    // Each wrapped line is an item of its own, so the number of items is the number of lines. The
    // spacing comes in points and is converted, as the positions here are in millimetres.
    const double ls = mm(FontMetrics::instance().lineSpacing(lines[0]->font));
    const double regionBottom = 6 + lines.size() * ls;   // memo top (relative to band) + its lines
    // The added part is the growth past the old bottom edge at 15 mm. The sum comes down to
    // bandTop + regionBottom, so "below" again touches the region without a gap.
    EXPECT_NEAR(topMm(*page.firstOf(QStringLiteral("below"))), bandTop + 15 + (regionBottom - 15), 0.01);
    EXPECT_NEAR(topMm(*page.firstOf(QStringLiteral("above"))), bandTop, 0.01);
}

TEST_F(ReportTest, MemoWrapsAtWordsWithFontMetricsAndStretchesItsBand)
{
    auto r = layout(R"({
      "name": "rep", "pipeline": "main",
      "detail": { "name": "det", "height": 6, "stretch": true, "elements": [
        { "type": "memo", "name": "memo", "field": "OBS", "stretch": true, "left": 10, "top": 1, "width": 30, "height": 4, "font": "9" } ] }
    })");
    const QString text = QStringLiteral("Entrega urgente na câmara fria número três, conferir lacres e a temperatura "
                                        "antes da saída; Ø 12 mm\r\nSegunda linha");
    // The long text is followed by a short row, whose position shows how far the first band grew.
    MemoryPipeline p({QStringLiteral("OBS")}, {{T(text)}, {T(QStringLiteral("curta"))}});
    r->setPipeline(&p);
    const auto pages = allPages(*r);
    ASSERT_EQ(pages.size(), 1u);
    const auto items = pages[0].itemsOf(QStringLiteral("memo"));
    // Four or more lines for the first row and one for the second, so that there are real wraps to
    // check below.
    ASSERT_GE(items.size(), 5u);
    FontMetrics &fm = FontMetrics::instance();
    const quint8 font = items[0]->font;
    // In points, the unit in which FontMetrics measures.
    const double width = 30 * kPtPerMm;
    QStringList lines;
    // The last item belongs to the second row and is left out. Written as i + 1 < size because
    // size() is unsigned and subtracting from it could wrap around.
    for (size_t i = 0; i + 1 < items.size(); ++i)
        lines << items[i]->text;
    // A CR LF in the text forces a new line and leaves no character of its own in the output.
    EXPECT_EQ(lines.last(), QStringLiteral("Segunda linha"));
    EXPECT_EQ(items.back()->text, QStringLiteral("curta"));
    // Every line fits, and the next line's first word would not have fitted on it.
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_LE(fm.width(font, lines[i]), width + 0.01) << lines[i].toStdString();
        // The line before "Segunda linha" ended at the forced break and not for lack of room, so
        // the next word may well have fitted there. With five lines, indexes 0 to 2 are checked
        // and 3 is skipped.
        if (i + 1 < lines.size() - 1) {
            const QString next = lines[i + 1].section(QLatin1Char(' '), 0, 0);
            EXPECT_GT(fm.width(font, lines[i] + QLatin1Char(' ') + next), width) << lines[i].toStdString();
        }
    }
    // Joining the lines must give back the whole text, so no word is lost, doubled or cut. Double
    // spaces are reduced first, in case a line keeps the space it was broken at. The right side
    // works on a copy because replace changes the string in place and text is const.
    EXPECT_EQ(lines.join(QLatin1Char(' ')).replace(QStringLiteral("  "), QStringLiteral(" ")),
              QString(text).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    // The second row's band starts below the grown first one.
    const double ls = mm(fm.lineSpacing(font));
    // The band keeps its 6 mm as a minimum and otherwise ends with the last memo line, counted
    // from the memo's top at 1 mm. The final + 1 below is the same offset inside the second band.
    const double firstBand = std::max(6.0, 1 + lines.size() * ls);
    EXPECT_NEAR(topMm(*items.back()), 6.35 + firstBand + 1, 0.01);
}

TEST_F(ReportTest, SubReportMovesBelowAGrownRegionAndContinuesOnTheNextPage)
{
    auto r = layout(R"({
      "name": "rep", "pipeline": "main",
      "pageHeader": { "name": "hdr", "height": 10, "elements": [
        { "type": "label", "name": "title", "caption": "Cab", "left": 0, "top": 0, "width": 50 } ] },
      "detail": { "name": "det", "height": 5, "elements": [
        { "type": "field", "name": "v", "field": "V", "left": 0, "top": 0, "width": 20 } ] },
      "summary": { "name": "sum", "height": 20, "stretch": true, "elements": [
        { "type": "label", "name": "total", "caption": "TOTAL", "left": 0, "top": 0, "width": 20 },
        { "type": "region", "name": "reg", "left": 0, "top": 4, "width": 190, "height": 8, "stretch": true, "children": [
          { "type": "memo", "name": "memo", "caption": "", "stretch": true, "left": 20, "top": 5, "width": 60, "height": 4, "font": "9" } ] },
        { "type": "subreport", "name": "sub", "left": 0, "top": 14, "width": 190, "height": 5, "report": {
          "name": "resumo", "pipeline": "lots",
          "title": { "name": "st", "height": 6, "elements": [
            { "type": "label", "name": "lotCap", "caption": "Lote", "left": 30, "top": 1, "width": 10 } ] },
          "detail": { "name": "sd", "height": 4, "elements": [
            { "type": "field", "name": "lot", "field": "LOTE", "left": 30, "top": 0, "width": 10 } ] },
          "summary": { "name": "ss", "height": 4, "elements": [
            { "type": "sum", "name": "lotSum", "field": "LOTE", "left": 30, "top": 0, "width": 10 } ] } } } ] }
    })");
    MemoryPipeline main({QStringLiteral("V")}, {{I(1)}, {I(2)}});
    MemoryPipeline lots({QStringLiteral("LOTE")});
    for (int i = 1; i <= 3; ++i)
        lots.addRow({I(i)});
    r->setPipeline(&main);
    // The sub-report finds its rows by the name "lots" from its own layout, separately from the
    // main pipeline.
    r->bindPipeline(QStringLiteral("lots"), &lots);

    // The two detail rows take 10 mm below the header, so the summary starts at 26.35 mm. Later
    // positions are all measured from here.
    const double summaryTop = 6.35 + 10 + 2 * 5;
    auto pages = allPages(*r);
    ASSERT_EQ(pages.size(), 1u);
    // The memo is empty at first, so the region keeps its designed height and the sub-report stays
    // at 14 mm. Its title label is 1 mm further down, at 41.35 mm.
    EXPECT_NEAR(topMm(*pages[0].firstOf(QStringLiteral("lotCap"))), summaryTop + 14 + 1, 0.01);
    EXPECT_EQ(pages[0].itemsOf(QStringLiteral("lot")).size(), 3u);
    EXPECT_EQ(pages[0].firstOf(QStringLiteral("lotSum"))->text, QStringLiteral("6"));

    // A memo of many lines grows the region; the sub-report moves down by the growth.
    r->element(QStringLiteral("memo")).caption = QString(QStringLiteral("observação ")).repeated(30);
    pages = allPages(*r);
    const auto memo = pages[0].itemsOf(QStringLiteral("memo"));
    // The region ends at 12 mm and the memo starts at 5, so growth needs more than 7 mm of text.
    // Three lines of 9 pt are at least 9.5 mm, which keeps the growth below positive.
    ASSERT_GT(memo.size(), 2u);
    const double ls = mm(FontMetrics::instance().lineSpacing(memo[0]->font));
    // For example, five lines of 4 mm would end at 5 + 20 = 25 mm, which is 13 mm past the
    // region's bottom at 12.
    const double growth = 5 + memo.size() * ls - 8 - 4;   // content bottom minus region bottom, relative to region
    EXPECT_NEAR(topMm(*pages[0].firstOf(QStringLiteral("lotCap"))), summaryTop + 14 + growth + 1, 0.01);

    // Hidden region: the sub-report moves up by the region's height.
    r->element(QStringLiteral("reg")).visible = false;
    pages = allPages(*r);
    // The title label is now at 26.35 + 6 + 1 = 33.35 mm. The long memo has no effect any more, as
    // it is hidden with its region.
    EXPECT_NEAR(topMm(*pages[0].firstOf(QStringLiteral("lotCap"))), summaryTop + 14 - 8 + 1, 0.01);

    // Many lots: the sub-report continues on the next page below the page header.
    for (int i = 4; i <= 100; ++i)
        lots.addRow({I(i)});
    pages = allPages(*r);
    ASSERT_EQ(pages.size(), 2u);
    const auto first = pages[0].itemsOf(QStringLiteral("lot"));
    const auto second = pages[1].itemsOf(QStringLiteral("lot"));
    EXPECT_EQ(first.size() + second.size(), 100u);
    // The lots are numbered from 1, so the first one on page 2 must be one more than the count on
    // page 1. This checks the continuation without fixing where the page breaks.
    EXPECT_EQ(second.front()->text, QString::number(first.size() + 1));
    // The first lot sits directly under the page header, so the sub-report's 6 mm title is not
    // repeated when it continues.
    EXPECT_NEAR(topMm(*second.front()), 6.35 + 10, 0.01);
    EXPECT_EQ(pages[1].firstOf(QStringLiteral("title"))->text, QStringLiteral("Cab"));
    // 100 x 101 / 2 = 5050: the sum runs on over the page break. It also starts again with each
    // run, or the lots of the earlier runs would be included.
    EXPECT_EQ(pages[1].firstOf(QStringLiteral("lotSum"))->text, QStringLiteral("5050"));
}

// One row of the format table. An empty expected text stands for a field that prints nothing.
struct FormatCase {
    const char *name;
    db::FormatSettings settings;
    const char *format;
    db::Value value;
    QString expected;
};

TEST_F(ReportTest, FieldsAndSumsUseTheLocaleSeparatorsAndDisplayFormats)
{
    // Date values count days from 30 December 1899, with the time as a fraction of a day. 5 March
    // 2024 is day 45356, and adding 0.75 makes it 18:00.
    const double day = QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5));
    // In a format the comma and the point mark the grouping and the decimals, and the settings
    // decide which characters are printed for them. The part after the semicolon is for negative
    // numbers and brings its own minus sign, so -2.25 gives "-2,250" with a single sign. Text
    // values pass through a number format unchanged.
    const FormatCase cases[] = {
        {"comma weight", db::FormatSettings::comma(), "#,0.000;-#,0.000", F(1234.5), QStringLiteral("1.234,500")},
        {"point weight", db::FormatSettings::point(), "#,0.000;-#,0.000", F(1234.5), QStringLiteral("1,234.500")},
        {"comma negative", db::FormatSettings::comma(), "#,0.000;-#,0.000", F(-2.25), QStringLiteral("-2,250")},
        {"plain decimals", db::FormatSettings::comma(), "0.000", F(1234.5), QStringLiteral("1234,500")},
        {"integer in weight", db::FormatSettings::point(), "#,0.000;-#,0.000", I(7), QStringLiteral("7.000")},
        {"no format float", db::FormatSettings::comma(), "", F(2.5), QStringLiteral("2,5")},
        {"date and time", db::FormatSettings::comma(), "DD/MM/YYYY HH:NN", db::Value::dateTime(day + 0.75), QStringLiteral("05/03/2024 18:00")},
        {"default date", db::FormatSettings::comma(), "", db::Value::dateTime(day), QStringLiteral("05/03/2024")},
        {"text stays", db::FormatSettings::comma(), "#,0.000", T(QStringLiteral("05/03/2024")), QStringLiteral("05/03/2024")},
        {"null prints nothing", db::FormatSettings::comma(), "#,0.000", db::Value(), QString()},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = layout(R"({ "name": "rep", "pipeline": "main",
          "detail": { "name": "det", "height": 5, "elements": [
            { "type": "field", "name": "f", "field": "X", "left": 0, "top": 0, "width": 30 } ] } })");
        // Set on the element after loading, so that one layout serves every case.
        r->element(QStringLiteral("f")).displayFormat = QString::fromLatin1(c.format);
        MemoryPipeline p({QStringLiteral("X")}, {{c.value}});
        r->setPipeline(&p);
        // Must be in place before the pages are made, as the texts are formatted then. It ends
        // with the loop body, so no case affects the next.
        db::FormatSettings::Scope scope(c.settings);
        const auto pages = allPages(*r);
        const Item *it = pages.at(0).firstOf(QStringLiteral("f"));
        // A null value produces no item, and firstOf then returns a null pointer, which is
        // compared as an empty text.
        EXPECT_EQ(it ? it->text : QString(), c.expected);
    }
}

TEST_F(ReportTest, AlignmentPlacesTextInItsBox)
{
    auto r = layout(R"({ "name": "rep", "pipeline": "main",
      "detail": { "name": "det", "height": 5, "elements": [
        { "type": "label", "name": "l", "caption": "Peso", "left": 10, "top": 0, "width": 30 },
        { "type": "label", "name": "c", "caption": "Peso", "left": 10, "top": 0, "width": 30, "align": "center" },
        { "type": "label", "name": "r", "caption": "Peso", "left": 10, "top": 0, "width": 30, "align": "right" } ] } })");
    MemoryPipeline p({QStringLiteral("X")}, {{I(1)}});
    r->setPipeline(&p);
    const Page page = allPages(*r).at(0);
    const Item *l = page.firstOf(QStringLiteral("l")), *c = page.firstOf(QStringLiteral("c")), *rt = page.firstOf(QStringLiteral("r"));
    // The box runs from 10 to 40 mm inside the left margin. Items carry their x and w in points,
    // hence the conversion.
    const double boxLeft = (6.35 + 10) * kPtPerMm, boxRight = (6.35 + 40) * kPtPerMm;
    EXPECT_NEAR(l->x, boxLeft, 0.01);
    EXPECT_NEAR(rt->x + rt->w, boxRight, 0.01);
    // Compares the middle of the text with the middle of the box, so the check does not depend on
    // the width of the font.
    EXPECT_NEAR(c->x + c->w / 2, (boxLeft + boxRight) / 2, 0.01);
    // Liberation Sans, 8 pt: "Peso" is about 17 points wide (P 0.667, e 0.556, s 0.5, o 0.556 em).
    EXPECT_NEAR(l->w, 8 * (0.667 + 0.556 + 0.5 + 0.556), 0.05);
}

TEST_F(ReportTest, ACaptionWiderThanItsBoxPrintsWholeFromTheSideItsAlignmentKeeps)
{
    // The analytic layout's "Nota Fiscal:" box, 17.2 mm for 18 mm of 9 pt bold, in each alignment;
    // a field in the same box is still cut.
    auto r = layout(R"({ "name": "rep", "pipeline": "main",
      "detail": { "name": "det", "height": 5, "elements": [
        { "type": "label", "name": "l", "caption": "Nota Fiscal:", "left": 20, "top": 0, "width": 17.2, "font": "9 bold" },
        { "type": "label", "name": "c", "caption": "Nota Fiscal:", "left": 20, "top": 0, "width": 17.2, "font": "9 bold", "align": "center" },
        { "type": "label", "name": "r", "caption": "Nota Fiscal:", "left": 20, "top": 0, "width": 17.2, "font": "9 bold", "align": "right" },
        { "type": "field", "name": "f", "field": "X", "left": 20, "top": 0, "width": 17.2, "font": "9 bold" } ] } })");
    MemoryPipeline p({QStringLiteral("X")}, {{T(QStringLiteral("Nota Fiscal:"))}});
    r->setPipeline(&p);
    const Page page = allPages(*r).at(0);
    // The text is about 0.8 mm too wide. Left alignment lets that run out on the right, right
    // alignment on the left, and centring puts about 0.4 mm on each side.
    const double boxLeft = (6.35 + 20) * kPtPerMm, boxRight = (6.35 + 20 + 17.2) * kPtPerMm;
    const Item *l = page.firstOf(QStringLiteral("l")), *c = page.firstOf(QStringLiteral("c")),
               *rt = page.firstOf(QStringLiteral("r")), *f = page.firstOf(QStringLiteral("f"));
    // Stops the test here if an item is missing, before the pointers are used.
    ASSERT_TRUE(l && c && rt && f);
    // Without a text that is really too wide, the checks below would pass without proving
    // anything.
    ASSERT_GT(l->w, 17.2 * kPtPerMm);
    for (const Item *it : {l, c, rt}) {
        EXPECT_EQ(it->text, QStringLiteral("Nota Fiscal:"));
        EXPECT_FALSE(it->clipped);
    }
    EXPECT_NEAR(l->x, boxLeft, 0.01);
    EXPECT_NEAR(rt->x + rt->w, boxRight, 0.01);
    EXPECT_NEAR(c->x + c->w / 2, (boxLeft + boxRight) / 2, 0.01);
    EXPECT_TRUE(f->clipped);
}

TEST_F(ReportTest, PageNumberNeverLosesDigitsToANarrowBox)
{
    // The shipping layouts' page number box: 10.8 mm at 8 pt, too narrow for "Página 1".
    auto r = layout(R"({
      "name": "rep", "pipeline": "main", "page": { "height": 40 },
      "detail": { "name": "det", "height": 5, "elements": [
        { "type": "field", "name": "code", "field": "CODE", "left": 0, "top": 0, "width": 20 } ] },
      "pageFooter": { "name": "ftr", "height": 10, "elements": [
        { "type": "system", "name": "narrow", "variable": "pageNoDesc", "left": 150, "top": 2, "width": 10.8 },
        { "type": "system", "name": "wide", "variable": "pageNoDesc", "left": 100, "top": 2, "width": 30 } ] }
    })");
    // The body is 40 - 12.7 - 10 = 17.3 mm, enough for three bands of 5 mm. 500 rows thus give 167
    // pages, which takes the test past the first three-digit number.
    MemoryPipeline p = numbered(500);   // 3 rows a page
    r->setPipeline(&p);
    const auto pages = allPages(*r);
    ASSERT_GE(pages.size(), 100u);
    // The text is shortened in steps: the full word if it fits, then "Pág.", then the number
    // alone. 99 is the last page where the short form fits the narrow box, and 100 the first where
    // it does not.
    const struct { int page; const char *narrow; } cases[] = {{1, "Pág. 1"}, {12, "Pág. 12"}, {99, "Pág. 99"}, {100, "100"}};
    FontMetrics &fm = FontMetrics::instance();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        // Page numbers start at 1, the vector index at 0.
        const Page &page = pages[static_cast<size_t>(c.page - 1)];
        const Item *narrow = page.firstOf(QStringLiteral("narrow"));
        ASSERT_NE(narrow, nullptr);
        EXPECT_EQ(narrow->text, QString::fromUtf8(c.narrow));
        EXPECT_FALSE(narrow->clipped);
        // Not being marked as clipped is not enough: the chosen text must truly fit the 10.8 mm.
        EXPECT_LE(fm.width(narrow->font, narrow->text), 10.8 * kPtPerMm);
        // The same variable in a 30 mm box keeps the full word even at 100, so the choice is made
        // for each element by its own width and not once for the page.
        EXPECT_EQ(page.firstOf(QStringLiteral("wide"))->text, QStringLiteral("Página %1").arg(c.page));
    }
}
