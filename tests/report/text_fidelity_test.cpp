// Printed text that is always right: every character read back from the PDF, embedded subset
// fonts, text cut at its element's box, hostile text and missing font files.
#include "report_fixture.h"

#include "report/font_faces.h"
#include "report/output.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace report;
using namespace rtest;

namespace {

// The detail band and its memo both stretch, so a long name wraps and makes its row taller instead
// of being cut. The page number in the footer adds lines of its own to the extracted text, so
// tests look for a name anywhere in the lines and not by row index.
const char *kNames = R"({
  "name": "Relação de clientes", "pipeline": "main",
  "detail": { "name": "det", "height": 6, "elements": [
    { "type": "memo", "name": "nome", "field": "NOME", "left": 0, "top": 0, "width": 150, "height": 5, "font": "9 bold italic", "stretch": true } ],
    "stretch": true },
  "pageFooter": { "name": "ftr", "height": 10, "elements": [
    { "type": "system", "name": "pageno", "variable": "pageNoDesc", "left": 150, "top": 2, "width": 30, "height": 4 } ] }
})";

// Two columns side by side: a name 30 mm wide and the invoice number to its right.
const char *kColumns = R"({
  "name": "colunas", "pipeline": "main",
  "detail": { "name": "det", "height": 6, "elements": [
    { "type": "field", "name": "nome", "field": "NOME", "left": 10, "top": 0, "width": 30, "height": 5, "font": "9" },
    { "type": "label", "name": "nf", "caption": "Nota Fiscal: 123", "left": 41, "top": 0, "width": 30, "height": 5, "font": "9" } ] }
})";

// Returns standard output followed by standard error as one string, so a failed expectation can
// print what the tool complained about. The exit code is stored only when asked for, and a process
// that crashed gives -1, which no expectation of 0 accepts.
QString run(const QString &program, const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// Every font embedded and subset (pdffonts), and the file sound for qpdf.
void expectSoundPdf(const QString &path)
{
    int code = 0;
    const QString fonts = run(QStringLiteral("pdffonts"), {path}, &code);
    // A fatal assertion returns from this helper only; the calling test goes on with its next
    // statement.
    ASSERT_EQ(code, 0) << fonts.toStdString();
    const QStringList lines = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The pdffonts listing opens with a title line and a line of dashes, so three lines mean at
    // least one font, and the loop skips the first two.
    ASSERT_GE(lines.size(), 3) << "no fonts: " << fonts.toStdString();
    for (const QString &l : lines.mid(2)) {
        // name type encoding emb sub uni object ID
        const QStringList cols = l.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // Keeps the index n - 5 below from going negative on a line of an unexpected form.
        ASSERT_GE(cols.size(), 7) << l.toStdString();
        // Columns are counted from the end because a type such as "CID TrueType" splits into two
        // words. The object ID takes the last two columns, so uni is n - 3, sub n - 4 and emb n -
        // 5: in "X CID TrueType Identity-H yes yes yes 12 0", n is 9 and emb is column 4.
        const int n = static_cast<int>(cols.size());
        EXPECT_EQ(cols[n - 5], QStringLiteral("yes")) << "not embedded: " << l.toStdString();
        EXPECT_EQ(cols[n - 4], QStringLiteral("yes")) << "not a subset: " << l.toStdString();
        EXPECT_EQ(cols[n - 3], QStringLiteral("yes")) << "no ToUnicode: " << l.toStdString();
    }
    // qpdf also exits with a nonzero code when it has only warnings, so those fail the check too.
    const QString check = run(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &code);
    EXPECT_EQ(code, 0) << check.toStdString();
}

// Prints one detail row per name and returns the lines read back from the PDF. The report handed
// out through `keep` stays owned by the static pointer here, so it is valid only until the next
// call, which replaces it.
QStringList printNames(const QStringList &names, const QString &path, Report **keep = nullptr)
{
    // Report and pipeline are static because the report is given the pipeline's address: with
    // locals, a report kept by the caller would point to a pipeline that is gone.
    static std::unique_ptr<Report> rep;
    rep = layout(kNames);
    static MemoryPipeline pipe;
    // A fresh pipeline is assigned so that the names of an earlier call are not printed again.
    pipe = MemoryPipeline({QStringLiteral("NOME")});
    for (const QString &n : names)
        pipe.addRow({T(n)});
    rep->setPipeline(&pipe);
    rep->author = QStringLiteral("DEMO");
    writePdf(*rep, path);
    if (keep)
        *keep = rep.get();
    // pdftotext ends each page with a form feed, which lands in front of the next page's first
    // line. Trimming removes it, so a name at the top of a page still compares equal.
    QStringList lines = pdfText(path, false).split(QLatin1Char('\n'));
    for (QString &l : lines)
        l = l.trimmed();
    return lines;
}

// Draws a page at two pixels per point, which is 144 dots per inch. The image is given the same
// resolution in dots per metre, 144 / 0.0254 = 5669, so that fonts sized in points match the
// scaled page.
QImage render(const Page &page)
{
    QImage img(static_cast<int>(page.width * 2), static_cast<int>(page.height * 2), QImage::Format_RGB32);
    // A new QImage holds uninitialized memory; without the fill, two renderings of the same page
    // could differ in pixels nothing was drawn on.
    img.fill(Qt::white);
    img.setDotsPerMeterX(static_cast<int>(144 / 0.0254));
    img.setDotsPerMeterY(static_cast<int>(144 / 0.0254));
    QPainter p(&img);
    paintPage(page, p);
    return img;
}

} // namespace

TEST_F(ReportTest, HostileNamesReadBackCharacterForCharacter)
{
    // Besides accented Latin, the names hold Cyrillic, Greek and characters beyond U+FFFF, which a
    // QString stores as two units that must come back as one character.
    const QStringList names = {
        QStringLiteral("Açougue São João Ltda."), QStringLiteral("Carnicería Peña Ñandú"), QStringLiteral("Łódź Ş.A."),
        QStringLiteral("Ğıda Üretim A.Ş."), QStringLiteral("Preço ≥ 10 € por kg"), QStringLiteral("Nº 42 – “Frigorífico”"),
        QStringLiteral("Мясокомбинат «Москва»"), QStringLiteral("Κρέας Αθηνών Α.Ε."), QStringLiteral("Ωμέγα ßøå"),
        QStringLiteral("Straße ½ Œuvre Ÿ"), QStringLiteral("Ẓ 𝐀 emoji 😀 fim")};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nomes.pdf"));
    const QStringList lines = printNames(names, path);
    for (const QString &n : names) {
        SCOPED_TRACE(n.toStdString());
        // The list is searched for an element equal to the whole name, so one lost, replaced or
        // added character fails it.
        EXPECT_TRUE(lines.contains(n)) << pdfText(path, false).toStdString();
    }
    expectSoundPdf(path);

    // The document says what it is.
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    // The title is the layout's "name" and the author is the one set in printNames(). The creation
    // date changes with each run, so only its presence is checked.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Relação de clientes")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+DEMO")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Producer:\\s+korva report")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("CreationDate:\\s+\\S")))) << info.toStdString();
}

TEST_F(ReportTest, BadTextPrintsSoundly)
{
    QString memo;
    // The loop ends on the text's length, not on a word count: 920 words, palavra0 to palavra919,
    // give 10010 characters. That is far more than one line of the memo holds, so the row has to
    // stretch.
    for (int i = 0; memo.size() < 10000; ++i)
        memo += QStringLiteral("palavra%1 ").arg(i);
    // These are the two halves of U+1F600, each without its partner: a high surrogate followed by
    // a letter, and a low one at the end of the text.
    const QString highAlone = QString(QChar(0xD83D)) + QStringLiteral("x");
    const QString lowAlone = QStringLiteral("y") + QString(QChar(0xDE00));
    // The Hebrew, Arabic and combining-mark rows have no expected text below; for them the test
    // asks only that the file be sound.
    const QStringList names = {QStringLiteral("tab\tbell\acr\rnul") + QString(QChar(0)) + QStringLiteral("fim"), highAlone,
                               lowAlone, QStringLiteral("שלום עולם"), QStringLiteral("مرحبا"),
                               QStringLiteral("e\u0301 a\u0300 n\u0303"), memo};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ruim.pdf"));
    const QStringList lines = printNames(names, path);
    // The memo is wrapped over many lines, so it is searched in the joined text. Failure messages
    // show just the first 400 characters of it.
    const QString all = lines.join(QLatin1Char(' '));
    // Control characters are not drawn; what surrounds them is.
    // (a carriage return breaks the memo's line)
    EXPECT_TRUE(lines.contains(QStringLiteral("tabbellcr"))) << all.left(400).toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("nulfim"))) << all.left(400).toStdString();
    // An unpaired surrogate is the replacement character, the rest of the text stays.
    EXPECT_TRUE(lines.contains(QStringLiteral("\uFFFDx")));
    EXPECT_TRUE(lines.contains(QStringLiteral("y\uFFFD")));
    EXPECT_TRUE(all.contains(QStringLiteral("palavra0")));
    expectSoundPdf(path);
}

TEST_F(ReportTest, LongFieldIsCutAtItsBoxOnScreenAndInThePdf)
{
    auto rep = layout(kColumns);
    MemoryPipeline pipe({QStringLiteral("NOME")});
    pipe.addRow({T(QStringLiteral("SUPERMERCADOS ÁGUA BRANCA COMÉRCIO DE ALIMENTOS S/A"))});
    pipe.addRow({T(QStringLiteral("Curto"))});
    rep->setPipeline(&pipe);
    const std::vector<Page> pages = allPages(*rep);
    ASSERT_EQ(pages.size(), 1u);
    const auto names = pages[0].itemsOf(QStringLiteral("nome"));
    ASSERT_EQ(names.size(), 2u);
    // Only the name wider than its 30 mm box is flagged; one that fits must not be.
    EXPECT_TRUE(names[0]->clipped);
    EXPECT_FALSE(names[1]->clipped);

    // Rendered, the neighbouring column looks the same as on a page whose name fits.
    Page shortPage = pages[0];
    Page longPage = pages[0];
    // Both pages are copies of one generated page and differ only in the name's text and clip
    // flag, so a pixel that differs between the renderings comes from the name.
    for (Item &it : shortPage.items)
        if (it.element == QLatin1String("nome"))
            it.text = QStringLiteral("Curto"), it.clipped = false;
    const QImage withLong = render(longPage);
    const QImage withShort = render(shortPage);
    const Item *nf = pages[0].firstOf(QStringLiteral("nf"));
    ASSERT_NE(nf, nullptr);
    // Must equal the two pixels per point used by render(). The margin is in mm and is added to an
    // element's left: the neighbour starts at 6.35 + 41 = 47.35 mm, which is pixel 268.
    const double scale = 2.0;
    const double margin = 6.35;
    const QRect neighbour(static_cast<int>((margin + 41) * kPtPerMm * scale), static_cast<int>(margin * kPtPerMm * scale),
                          static_cast<int>(30 * kPtPerMm * scale), static_cast<int>(6 * kPtPerMm * scale));
    EXPECT_EQ(withLong.copy(neighbour), withShort.copy(neighbour));
    // ... and the name's own box does show the long name's start.
    const QRect own(static_cast<int>((margin + 10) * kPtPerMm * scale), static_cast<int>(margin * kPtPerMm * scale),
                    static_cast<int>(30 * kPtPerMm * scale), static_cast<int>(6 * kPtPerMm * scale));
    // Without this, the comparison above would also pass if the long name were not drawn at all.
    EXPECT_NE(withLong.copy(own), withShort.copy(own));

    // In the PDF, the text past the box is cut by a clipping path, so the file still holds it
    // whole for search while nothing shows over "Nota Fiscal:".
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("colunas.pdf"));
    writePdf(*rep, path);
    expectSoundPdf(path);
    int code = 0;
    // With -singlefile, pdftoppm adds no page number to the output name, so the picture is exactly
    // page.png.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                    path, dir.filePath(QStringLiteral("page"))}, &code);
    ASSERT_EQ(code, 0);
    QImage pdfPage(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(pdfPage.isNull());
    auto rep2 = layout(kColumns);
    MemoryPipeline shortPipe({QStringLiteral("NOME")});
    shortPipe.addRow({T(QStringLiteral("Curto"))});
    // Two short rows, as many as in the first file, so that the labels stand at the same places in
    // both.
    shortPipe.addRow({T(QStringLiteral("Curto"))});
    rep2->setPipeline(&shortPipe);
    const QString shortPath = dir.filePath(QStringLiteral("curto.pdf"));
    writePdf(*rep2, shortPath);
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                    shortPath, dir.filePath(QStringLiteral("curto"))});
    QImage pdfShort(dir.filePath(QStringLiteral("curto.png")));
    // If the second picture was not written, its QImage is null and has size 0 x 0, so the test
    // stops here before comparing areas.
    ASSERT_EQ(pdfPage.size(), pdfShort.size());
    // Starts 0.3 mm inside the label's box and ends before its right edge, so edge smoothing does
    // not matter. The 12 mm height covers both rows of 6 mm.
    const QRect pdfNeighbour(static_cast<int>((6.35 + 41.3) * 144 / 25.4), static_cast<int>(6.35 * 144 / 25.4),
                             static_cast<int>(29 * 144 / 25.4), static_cast<int>(12 * 144 / 25.4));
    EXPECT_EQ(pdfPage.copy(pdfNeighbour), pdfShort.copy(pdfNeighbour));
}

TEST_F(ReportTest, MissingFontFilesFallBackOrSayWhatToInstall)
{
    const QString liberation = QStringLiteral("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!QFile::exists(liberation) || !QFile::exists(dejavu))
        GTEST_SKIP() << "the Debian font paths are not there";
    {
        SCOPED_TRACE("no fallback face: a character the main face lacks is its empty box, not a '?'");
        // Of the four main files only the first is given, so the other styles have to borrow it.
        auto faces = FontFaces::fromFiles({liberation, QString(), QString(), QString()}, {});
        EXPECT_EQ(faces->family(), QStringLiteral("Liberation Sans"));
        const GlyphRef &a = faces->glyph(1, U'A');   // bold drawn with the regular face
        EXPECT_NE(a.glyph, 0);
        const GlyphRef &tibetan = faces->glyph(0, U'\u0F00');
        // Glyph 0 is the font's own "missing character" box. It must still have a width, or the
        // text after it would be drawn over it.
        EXPECT_EQ(tibetan.glyph, 0);
        EXPECT_GT(tibetan.advance, 0.f);
        EXPECT_FALSE(faces->missing().isEmpty());
    }
    {
        SCOPED_TRACE("only the fallback face: everything prints with it");
        auto faces = FontFaces::fromFiles({QStringLiteral("/nonexistent/LiberationSans-Regular.ttf")}, {dejavu});
        EXPECT_EQ(faces->family(), QStringLiteral("DejaVu Sans"));
        EXPECT_NE(faces->glyph(0, U'Ł').glyph, 0);
    }
    {
        SCOPED_TRACE("no face at all: a message naming the packages");
        try {
            // Covers two ways to fail: a path that does not exist, and a file that exists but is
            // not a font.
            FontFaces::fromFiles({QStringLiteral("/nonexistent/a.ttf")}, {QStringLiteral("/etc/hostname")});
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("fonts-liberation"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("fonts-dejavu-core")));
        }
    }
}

TEST_F(ReportTest, GroupHeaderNeverEndsAPageAlone)
{
    auto r = layout(R"({
      "name": "rep", "pipeline": "main",
      "pageHeader": { "name": "hdr", "height": 20, "elements": [] },
      "groups": [
        { "name": "g", "field": "A",
          "header": { "name": "gh", "height": 10, "elements": [
            { "type": "field", "name": "ghKey", "field": "A", "left": 0, "top": 0, "width": 20 } ] } } ],
      "detail": { "name": "det", "height": 5, "elements": [
        { "type": "field", "name": "v", "field": "V", "left": 0, "top": 0, "width": 20 } ] },
      "pageFooter": { "name": "ftr", "height": 10, "elements": [] }
    })");
    // 254.3 mm between header and footer: 46 rows of the first group leave 14.3 mm, room for the
    // second group's header (10 mm) but not for its first row (5 mm more).
    MemoryPipeline p({QStringLiteral("A"), QStringLiteral("V")});
    // Only 46 rows put the rule to the test. With 45, 19.3 mm are left and the header fits
    // together with a row; with 47, 9.3 mm are left and the header would not fit even alone.
    for (int i = 0; i < 46; ++i)
        p.addRow({T("primeiro"), I(i)});
    for (int i = 0; i < 3; ++i)
        p.addRow({T("segundo"), I(100 + i)});
    r->setPipeline(&p);
    const auto pages = allPages(*r);
    ASSERT_EQ(pages.size(), 2u);
    const QStringList first = pages[0].texts();
    EXPECT_EQ(first.last(), QStringLiteral("45"));
    EXPECT_FALSE(first.contains(QStringLiteral("segundo")));
    // Comparing the whole page also shows that the second group's header is printed once and that
    // nothing of the first group is repeated.
    EXPECT_EQ(pages[1].texts(), (QStringList{"segundo", "100", "101", "102"}));
}
