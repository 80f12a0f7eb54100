// Headings are never the last thing on a page: a group header that reaches the foot of a page and
// a sub-report's title (the slaughter-lot summary's headings) move to the next page with their first
// row. Checked in the PDF, read back with the words' positions.
#include "report_fixture.h"

#include "report/output.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace report;
using namespace rtest;

namespace {

// Page body: from 6.35 + 15 to 297 - 6.35 - 9.5 mm, 259.8 mm of detail rows 5 mm high.
const char *kLayout = R"({
  "name": "headings", "pipeline": "main",
  "pageHeader": { "name": "hdr", "height": 15, "elements": [
    { "type": "label", "name": "title", "caption": "Expedição", "left": 0, "top": 0, "width": 100, "font": "12 bold" } ] },
  "groups": [ { "name": "g", "field": "LINHA",
    "header": { "name": "gh", "height": 8, "elements": [
      { "type": "label", "name": "lineCap", "caption": "Linha:", "left": 0, "top": 2, "width": 20, "font": "9 bold" },
      { "type": "field", "name": "line", "field": "LINHA", "left": 22, "top": 2, "width": 30, "font": "9 bold" } ] } } ],
  "detail": { "name": "det", "height": 5, "elements": [
    { "type": "field", "name": "item", "field": "ITEM", "left": 0, "top": 0.5, "width": 30, "font": "8" } ] },
  "pageFooter": { "name": "ftr", "height": 9.5, "elements": [
    { "type": "system", "name": "pg", "variable": "pageNoDesc", "left": 170, "top": 3, "width": 25 } ] },
  "summary": { "name": "sum", "height": 10, "elements": [
    { "type": "label", "name": "total", "caption": "TOTAL", "left": 0, "top": 0, "width": 20, "font": "8 bold" },
    { "type": "subreport", "name": "sub", "left": 0, "top": 5, "width": 190, "height": 5, "report": {
      "name": "resumo", "pipeline": "lots",
      "title": { "name": "st", "height": 6, "elements": [
        { "type": "label", "name": "c1", "caption": "Fecha Prod.", "left": 0, "top": 1.5, "width": 20, "font": "8 bold" },
        { "type": "label", "name": "c2", "caption": "Lote", "left": 22, "top": 1.5, "width": 15, "font": "8 bold" },
        { "type": "label", "name": "c3", "caption": "Fecha Faena", "left": 38, "top": 1.5, "width": 20, "font": "8 bold" },
        { "type": "label", "name": "c4", "caption": "Origem", "left": 60, "top": 1.5, "width": 15, "font": "8 bold" } ] },
      "detail": { "name": "sd", "height": 4, "elements": [
        { "type": "field", "name": "lot", "field": "LOTE", "left": 22, "top": 0.5, "width": 15, "font": "8" } ] } } } ] }
})";

struct Word {
    int page;
    double yMin;
    QString text;
};

std::vector<Word> pdfWords(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"[^\"]+\" yMin=\"([^\"]+)\" xMax=\"[^\"]+\" yMax=\"[^\"]+\">([^<]*)</word>"));
    std::vector<Word> r;
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page")))
            ++page;
        else
            r.push_back({page, m.captured(1).toDouble(), m.captured(2)});
    }
    return r;
}

const Word *find(const std::vector<Word> &words, const QString &text)
{
    for (const Word &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

// The lowest word of a page's body (the page footer's words left out).
const Word *lastBodyWord(const std::vector<Word> &words, int page)
{
    const double footerTopPt = (297 - 6.35 - 9.5) * kPtPerMm;
    const Word *last = nullptr;
    for (const Word &w : words)
        if (w.page == page && w.yMin < footerTopPt && (!last || w.yMin > last->yMin))
            last = &w;
    return last;
}

} // namespace

TEST_F(ReportTest, HeadingsMoveToTheNextPageWithTheirFirstRow)
{
    QTemporaryDir dir;
    struct Case {
        const char *name;
        int firstGroupRows;   // rows of line L-A; line L-B follows with 3 rows
        int lots;
        const char *heading;  // a word of the heading that reaches the foot of page 1
        const char *firstRow; // the first row under it
        const char *before;   // what ends page 1 instead (the heading had room there)
    };
    // 48 rows: 8 + 48 * 5 = 248 mm used, 11.8 left: the header (8) fits, header and a row (13) do not.
    // 43 + 3 rows: 8 + 43 * 5 + 8 + 3 * 5 = 246; the summary band ends at 256, the title starts at 251
    // and ends at 257: it fits, its first row (4 more) does not.
    const Case cases[] = {
        {"group header", 48, 2, "L-B", "B-1", "A-48"},
        {"sub-report title", 43, 3, "Faena", "LOT-1", "TOTAL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto r = layout(kLayout);
        MemoryPipeline main({QStringLiteral("LINHA"), QStringLiteral("ITEM")});
        for (int i = 1; i <= c.firstGroupRows; ++i)
            main.addRow({T(QStringLiteral("L-A")), T(QStringLiteral("A-%1").arg(i))});
        for (int i = 1; i <= 3; ++i)
            main.addRow({T(QStringLiteral("L-B")), T(QStringLiteral("B-%1").arg(i))});
        MemoryPipeline lots({QStringLiteral("LOTE")});
        for (int i = 1; i <= c.lots; ++i)
            lots.addRow({T(QStringLiteral("LOT-%1").arg(i))});
        r->setPipeline(&main);
        r->bindPipeline(QStringLiteral("lots"), &lots);
        const QString pdf = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        writePdf(*r, pdf);

        const std::vector<Word> words = pdfWords(pdf);
        const Word *heading = find(words, QString::fromLatin1(c.heading));
        const Word *row = find(words, QString::fromLatin1(c.firstRow));
        ASSERT_TRUE(heading && row);
        EXPECT_EQ(heading->page, row->page);
        EXPECT_LT(heading->yMin, row->yMin);
        EXPECT_GT(heading->page, 1);
        const Word *last = lastBodyWord(words, 1);
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->text, QString::fromLatin1(c.before));
        // Nothing of a heading is the last thing on any page.
        for (int page = 1; page <= words.back().page; ++page) {
            const Word *end = lastBodyWord(words, page);
            ASSERT_NE(end, nullptr);
            for (const char *h : {"Linha:", "L-A", "L-B", "Fecha", "Prod.", "Lote", "Faena", "Origem"})
                EXPECT_NE(end->text, QString::fromLatin1(h)) << "page " << page;
        }
    }
}
