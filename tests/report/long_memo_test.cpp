// Stretching memos and regions longer than a page: printed whole across pages, between the page
// header and the page footer, with the same line breaks on the screen, the printer and in the PDF.
#include "report_fixture.h"

#include "report/output.h"
#include "report/screen.h"

#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace report;
using namespace rtest;

namespace {

// An order header with its notes (as the analytic layout has) and a summary whose notes region
// pushes a sub-report down (as the synthetic one has).
const char *kNotes = R"({
  "name": "Observações", "pipeline": "main",
  "pageHeader": { "name": "hdr", "height": 15, "elements": [
    { "type": "label", "name": "title", "caption": "Romaneio", "left": 0, "top": 0, "width": 100, "font": "12 bold" } ] },
  "groups": [ { "name": "g", "field": "PEDIDO",
    "header": { "name": "gh", "height": 10, "stretch": true, "elements": [
      { "type": "label", "name": "pedCap", "caption": "Pedido:", "left": 0, "top": 0.5, "width": 19.3, "font": "9 bold", "align": "right" },
      { "type": "field", "name": "ped", "field": "PEDIDO", "left": 20.6, "top": 0.5, "width": 20, "font": "9 bold" },
      { "type": "label", "name": "obsCap", "caption": "Observação:", "left": 0, "top": 5, "width": 19.3, "font": "9 bold", "align": "right" },
      { "type": "memo", "name": "obs", "field": "OBS", "stretch": true, "left": 20.6, "top": 5, "width": 175.9, "height": 4, "font": "9" } ] } } ],
  "detail": { "name": "det", "height": 4, "elements": [
    { "type": "field", "name": "item", "field": "ITEM", "left": 0, "top": 0, "width": 30, "font": "7" } ] },
  "pageFooter": { "name": "ftr", "height": 9.5, "elements": [
    { "type": "line", "name": "fline", "left": 0, "top": 4.8, "width": 197.4 },
    { "type": "label", "name": "soft", "caption": "QUORVELA Software", "left": 0, "top": 5.8, "width": 26.4 },
    { "type": "system", "name": "pg", "variable": "pageNoDesc", "left": 180, "top": 5.8, "width": 15 } ] },
  "summary": { "name": "sum", "height": 27.8, "stretch": true, "elements": [
    { "type": "label", "name": "total", "caption": "TOTAL", "left": 1.1, "top": 1.6, "width": 10.3, "font": "8 bold" },
    { "type": "region", "name": "reg", "left": 0, "top": 13.2, "width": 197.3, "height": 8, "stretch": true, "children": [
      { "type": "label", "name": "notesCap", "caption": "Observação:", "left": 2.1, "top": 15.3, "width": 19.3, "font": "9 bold", "align": "right" },
      { "type": "memo", "name": "notes", "caption": "", "stretch": true, "left": 22, "top": 15.3, "width": 173.3, "height": 4, "font": "9" } ] },
    { "type": "subreport", "name": "sub", "left": 0, "top": 22.8, "width": 197.3, "height": 5, "report": {
      "name": "resumo", "pipeline": "lots",
      "title": { "name": "st", "height": 6.1, "elements": [
        { "type": "label", "name": "lotCap", "caption": "Lote", "left": 30.4, "top": 1.8, "width": 10 } ] },
      "detail": { "name": "sd", "height": 3.4, "elements": [
        { "type": "field", "name": "lot", "field": "LOTE", "left": 27.3, "top": 0.5, "width": 9.5, "font": "7" } ] } } } ] }
})";

// The 15 here and the 9.5 below are the heights of the hdr and ftr bands in kNotes and must change
// with them. The body runs from 21.35 to 281.15 mm, 259.8 mm in all.
constexpr double kBodyTopMm = 6.35 + 15;
constexpr double kFooterTopMm = 297 - 6.35 - 9.5;

// The memo texts are written in Greek letters, which nothing else on the page uses, so that the
// memo can be picked out of what pdftotext reads back. Word n is "ω" and n's digits as α..κ.
QString word(int n)
{
    // The leading ω lies outside the ten digit letters, so it marks where a word starts even if
    // its separator is lost. Digit 0 becomes α and 9 becomes κ: word(120) is "ωβγα".
    QString w = QStringLiteral("ω");
    for (QChar d : QString::number(n))
        w += QChar(0x03B1 + d.digitValue());
    return w;
}

QString words(int chars, const QStringList &separators)
{
    // Separators are used in turn, so the list must not be empty. The text ends with a separator
    // and may run a little past chars, as the length is tested before each whole word is added.
    QString t;
    for (int i = 0; t.size() < chars; ++i)
        t += word(i) + separators[i % separators.size()];
    return t;
}

// The same range as in greekOnly; the two must stay in step, or the character and word comparisons
// would cover different text.
const QRegularExpression kGreek(QStringLiteral("[\\x{0370}-\\x{03FF}]+"));

QString greekOnly(const QString &t)
{
    // Blanks, line breaks, captions and digits are dropped, so two texts compare equal however
    // their lines were broken, as long as the letters and their order agree.
    QString r;
    for (QChar c : t)
        if (c.unicode() >= 0x370 && c.unicode() <= 0x3FF)
            r += c;
    return r;
}

QStringList greekWords(const QString &t)
{
    QStringList r;
    for (auto it = kGreek.globalMatch(t); it.hasNext();)
        r << it.next().captured();
    return r;
}

// The text is printed twice: as the OBS field in the header of order 1001 and as the caption of
// the notes memo in the summary. The report holds the addresses of main and lots, so the object
// has to stay in place.
struct Notes {
    std::unique_ptr<Report> rep = layout(kNotes);
    MemoryPipeline main{{QStringLiteral("PEDIDO"), QStringLiteral("ITEM"), QStringLiteral("OBS")}};
    MemoryPipeline lots{{QStringLiteral("LOTE")}};

    explicit Notes(const QString &text)
    {
        // All three rows of order 1001 carry the text, but the group header prints once, so it
        // must show up once there and not three times.
        for (int i = 0; i < 3; ++i)
            main.addRow({I(1001), T(QStringLiteral("item %1").arg(i)), T(text)});
        // The second order has a null note, so its header adds no Greek letters to what is
        // compared.
        main.addRow({I(1002), T(QStringLiteral("item 9")), db::Value()});
        for (int i = 1; i <= 3; ++i)
            lots.addRow({I(i)});
        rep->setPipeline(&main);
        rep->bindPipeline(QStringLiteral("lots"), &lots);
        rep->element(QStringLiteral("notes")).caption = text;
    }
};

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // Waits for at most 60 seconds and then returns what standard output holds. A program that
    // could not be started gives an empty string, which the comparisons then show as missing text.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word {
    int page;
    double yMin, yMax;
    QString text;
};

// Words of a PDF with their positions (pdftotext -bbox), in points from the top of the page.
std::vector<Word> pdfWords(const QString &path)
{
    std::vector<Word> r;
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    // One pattern finds both page tags and words, so a single pass in document order is enough:
    // each word belongs to the last page tag seen. For a page tag the three captures are empty.
    static const QRegularExpression tag(QStringLiteral(
        "<page |<word xMin=\"[^\"]+\" yMin=\"([^\"]+)\" xMax=\"[^\"]+\" yMax=\"([^\"]+)\">([^<]*)</word>"));
    int page = 0;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page")))
            ++page;
        else
            r.push_back({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
    }
    return r;
}

// Memo lines page by page, as their Greek words joined by one blank.
using PagedLines = std::vector<QStringList>;

PagedLines memoLines(const std::vector<Page> &pages)
{
    // Each item of the two memos counts as one printed line. Rejoining its words with one blank
    // hides double or trailing blanks, so only the places where lines and pages break are
    // compared.
    PagedLines r;
    for (const Page &p : pages) {
        QStringList lines;
        for (const Item &it : p.items)
            if (it.element == QLatin1String("obs") || it.element == QLatin1String("notes"))
                lines << greekWords(it.text).join(QLatin1Char(' '));
        r.push_back(lines);
    }
    return r;
}

PagedLines memoLines(const QString &pdf)
{
    PagedLines r;
    for (const QString &page : pdfText(pdf, false).split(QLatin1Char('\f'))) {
        QStringList lines;
        // A caption such as "Observação:" can share a line with the memo; only the Greek words are
        // kept, and lines without them (items, lots, footers) are skipped.
        for (const QString &l : page.split(QLatin1Char('\n')))
            if (const QStringList w = greekWords(l); !w.isEmpty())
                lines << w.join(QLatin1Char(' '));
        r.push_back(lines);
    }
    // Splitting at form feeds leaves an empty piece after the last page, removed here. Final pages
    // without memo text go too, while the overload for laid-out pages keeps them, so the two agree
    // only if the memo reaches the last page.
    while (!r.empty() && r.back().isEmpty())
        r.pop_back();
    return r;
}

struct MemoCase {
    const char *name;
    QString text;
    bool wholeWords;   // no word is wider than a line, so every word reads back whole
};

} // namespace

TEST_F(ReportTest, MemoLongerThanAPagePrintsWholeBetweenHeaderAndFooter)
{
    // Ten letters a turn, 1,000 turns: a single word of 10,000 letters, far wider than the memo,
    // which has to be broken inside the word.
    QString noBlanks;
    while (noBlanks.size() < 10000)
        noBlanks += QStringLiteral("αβγδεζηθικ");
    const MemoCase cases[] = {
        {"35,000 characters of words", words(35000, {QStringLiteral(" ")}), true},
        {"10,000 characters without a blank", noBlanks, false},
        {"control characters and line breaks",
         words(8000, {QStringLiteral(" "), QStringLiteral("\t"), QStringLiteral("\a"), QStringLiteral("\x1b"),
                      QString(QChar(0)), QStringLiteral("\r\n"), QStringLiteral("\n\n")}), false},
    };
    for (const MemoCase &c : cases) {
        SCOPED_TRACE(c.name);
        Notes n(c.text);
        const std::vector<Page> pages = allPages(*n.rep);
        ASSERT_GE(pages.size(), 2u);
        // Item positions and the word boxes of the PDF are in points, the layout in millimetres,
        // so the limits are converted once for both checks.
        const double bodyTop = kBodyTopMm * kPtPerMm, footerTop = kFooterTopMm * kPtPerMm;
        FontMetrics &fm = FontMetrics::instance();
        QString obs, notes;
        // -1 means not seen yet. If no item row or sub-report title is found, its page stays -1
        // and the order checks below fail.
        int lastObsPage = -1, firstItemPage = -1, lastNotesPage = -1, lotsPage = -1;
        double lastObsY = 0, firstItemY = 0, lastNotesY = 0, lotsY = 0;
        int outside = 0;   // texts not between the page header and the page footer
        QString firstOutside;
        for (size_t p = 0; p < pages.size(); ++p) {
            const int pageNo = static_cast<int>(p) + 1;
            ASSERT_NE(pages[p].firstOf(QStringLiteral("pg")), nullptr);
            EXPECT_EQ(pages[p].firstOf(QStringLiteral("pg"))->text, QStringLiteral("Página %1").arg(pageNo));
            for (const Item &it : pages[p].items) {
                // The title, the footer caption and the page number belong to the page bands and
                // lie outside the body by design.
                if (it.kind != Item::Kind::Text || QStringList{"title", "soft", "pg"}.contains(it.element))
                    continue;
                // The y of an item is its baseline: the ascent above it and the descent below give
                // the space the text takes. The 0.01 pt allowed below absorbs rounding.
                const double top = it.y - fm.ascent(it.font), bottom = it.y + fm.descent(it.font);
                if (top < bodyTop - 0.01 || bottom > footerTop + 0.01) {
                    // All stray texts are counted but only the first is described, so a long memo
                    // gives one message instead of hundreds.
                    if (outside++ == 0)
                        firstOutside = QStringLiteral("%1 on page %2 from %3 to %4 pt").arg(it.element).arg(pageNo).arg(top).arg(bottom);
                }
                if (it.element == QLatin1String("obs"))
                    obs += it.text, lastObsPage = pageNo, lastObsY = it.y;
                if (it.element == QLatin1String("notes"))
                    notes += it.text, lastNotesPage = pageNo, lastNotesY = it.y;
                if (it.element == QLatin1String("item") && firstItemPage < 0)
                    firstItemPage = pageNo, firstItemY = it.y;
                if (it.element == QLatin1String("lotCap"))
                    lotsPage = pageNo, lotsY = it.y;
            }
        }
        EXPECT_EQ(outside, 0) << firstOutside.toStdString();
        // Nothing dropped, nothing printed twice, in order.
        EXPECT_EQ(greekOnly(obs), greekOnly(c.text));
        EXPECT_EQ(greekOnly(notes), greekOnly(c.text));
        // The order's rows follow its notes; the sub-report follows the summary's notes.
        EXPECT_TRUE(firstItemPage > lastObsPage || (firstItemPage == lastObsPage && firstItemY > lastObsY));
        // y grows down the page, so it decides only when both are on the same page; otherwise the
        // page number does.
        EXPECT_TRUE(lotsPage > lastNotesPage || (lotsPage == lastNotesPage && lotsY > lastNotesY));
        EXPECT_EQ(pages.back().itemsOf(QStringLiteral("lot")).size(), 3u);

        // Read back from the PDF: every memo character, in order; every word whole where no word
        // is wider than the memo; nothing of it below the top of a page footer.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notas.pdf"));
        writePdf(*n.rep, path);
        const QString text = pdfText(path, false);
        // Twice the text, once from the order header and once from the summary.
        EXPECT_EQ(greekOnly(text), greekOnly(c.text + c.text));
        if (c.wholeWords) {
            // The text of this case ends with a blank, so joining it to itself does not fuse the
            // last word with the first.
            EXPECT_EQ(greekWords(text), greekWords(c.text + c.text));
        }
        int footers = 0, wordsOutside = 0;
        for (const Word &w : pdfWords(path)) {
            // The caption reads back as two words and only the first matches, so footers goes up
            // once a page and can be compared with the page count below.
            if (w.text.startsWith(QLatin1String("QUORVELA"))) {
                ++footers;
                EXPECT_GE(w.yMin, footerTop) << "page " << w.page;
            }
            if (!greekOnly(w.text).isEmpty() && (w.yMax > footerTop + 0.5 || w.yMin < bodyTop - 0.5)) {
                if (wordsOutside++ == 0)
                    ADD_FAILURE() << w.text.toStdString() << " on page " << w.page << " from " << w.yMin << " to " << w.yMax;
            }
        }
        EXPECT_EQ(wordsOutside, 0);
        EXPECT_EQ(footers, static_cast<int>(pages.size()));
    }
}

TEST_F(ReportTest, ScreenPrinterAndPdfBreakALongMemoAlike)
{
    // No control characters here: single and double blanks and line breaks are enough, since this
    // test compares where lines break, not which characters survive.
    Notes n(words(12000, {QStringLiteral(" "), QStringLiteral("  "), QStringLiteral("\n")}));
    ScreenPageSource screen(*n.rep);
    screen.start();
    screen.generateAll();
    std::vector<Page> shown;
    // Pages are numbered from 1 and copied out, which needs generateAll to have run so that
    // pageCount covers the whole report.
    for (int p = 1; p <= screen.pageCount(); ++p)
        shown.push_back(*screen.page(p));
    const PagedLines onScreen = memoLines(shown);
    // With at least two pages the comparisons below cover page breaks as well as line breaks.
    ASSERT_GE(onScreen.size(), 2u);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("notas.pdf"));
    writePdf(*n.rep, pdf);
    EXPECT_EQ(memoLines(pdf), onScreen);

    const QString printed = dir.filePath(QStringLiteral("impresso.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    // Printing goes to a PDF file, so no device is needed and the result can be read back in the
    // same way as the exported one.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    ASSERT_TRUE(printReport(*n.rep, false, &printer));
    EXPECT_EQ(memoLines(printed), onScreen);
}

TEST_F(ReportTest, PageHeaderTallerThanThePageIsAClearError)
{
    Notes n(QStringLiteral("curta"));
    Band &header = n.rep->band(QStringLiteral("hdr"));
    // Band and memo are both set to stretch, as gh and obs are in kNotes, so the header grows with
    // its 40,000 characters and leaves no room for a body.
    header.stretch = true;
    Element memo;
    memo.name = QStringLiteral("hdrMemo");
    memo.kind = ElementKind::Memo;
    memo.stretch = true;
    memo.width = 100;
    memo.height = 4;
    memo.caption = words(40000, {QStringLiteral(" ")});
    header.add(std::move(memo));
    try {
        allPages(*n.rep);
        // Reached only if the layout ends without an exception, so a report that quietly prints
        // something fails the test too.
        ADD_FAILURE() << "no error";
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("taller than the page"))) << e.message().toStdString();
    }
}
