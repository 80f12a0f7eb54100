// Devices (PDF writers, printer, screen page source), events, layout files and bad input.
#include "report_fixture.h"

#include "report/output.h"
#include "report/screen.h"
#include "ui/interaction.h"

#include "db/format.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QDialog>

using namespace report;
using namespace rtest;

namespace {

// Layout that Orders loads and that one bad-input test loads bare. Positions and sizes are in
// millimetres. Handlers and tests find elements by name, so renaming "user", "echo", "obs", "logo"
// or "peso" breaks them. The sum "tot" starts again with each ppGroup1 group, while "total" names
// no resetGroup and adds up the whole report. Each beforePrint name needs a bound handler before
// the report can run.
const char *kOrders = R"({
  "name": "ppTeste", "pipeline": "main", "beforePrint": "onReport",
  "pageHeader": { "name": "hdr", "height": 20, "beforePrint": "onHeader", "elements": [
    { "type": "image", "name": "logo", "left": 0, "top": 0, "width": 36.5, "height": 13.2 },
    { "type": "label", "name": "title", "caption": "Conferência de Expedição", "left": 100, "top": 0, "width": 90, "height": 6, "font": "14 bold", "align": "right" },
    { "type": "label", "name": "echo", "caption": "", "left": 100, "top": 8, "width": 90, "height": 4, "font": "7 italic" },
    { "type": "rect", "name": "tagBox", "left": 180, "top": 14, "width": 14.6, "height": 5, "color": "#d3d3d3" },
    { "type": "label", "name": "tag", "caption": "VEN087", "left": 180, "top": 14.5, "width": 13.2, "height": 4, "font": "9 bold", "align": "right" },
    { "type": "line", "name": "rule", "left": 0, "top": 19.5, "width": 197.3, "height": 0.3 } ] },
  "groups": [ { "name": "ppGroup1", "field": "PEDIDO",
    "header": { "name": "gh", "height": 6, "stretch": true, "beforePrint": "onGroupHeader", "elements": [
      { "type": "label", "name": "pedCap", "caption": "Pedido:", "left": 0, "top": 1, "width": 15, "font": "9 bold", "align": "right" },
      { "type": "field", "name": "ped", "field": "PEDIDO", "left": 16, "top": 1, "width": 20, "font": "9 bold" },
      { "type": "memo", "name": "obs", "field": "OBS", "stretch": true, "left": 40, "top": 1, "width": 150, "height": 4, "font": "9" } ] },
    "footer": { "name": "gf", "height": 5, "elements": [
      { "type": "label", "name": "totCap", "caption": "Total do Pedido:", "left": 40, "top": 1, "width": 20, "font": "7 bold" },
      { "type": "sum", "name": "tot", "field": "PESO", "resetGroup": "ppGroup1", "left": 60, "top": 1, "width": 15, "align": "right", "format": "#,0.000;-#,0.000", "font": "7" } ] } } ],
  "detail": { "name": "det", "height": 3.4, "elements": [
    { "type": "field", "name": "desc", "field": "DESCRICAO", "left": 7.4, "top": 0.3, "width": 32.5, "font": "7" },
    { "type": "field", "name": "peso", "field": "PESO", "left": 67.7, "top": 0.3, "width": 12.2, "font": "7", "align": "right", "format": "#,0.000;-#,0.000" } ] },
  "pageFooter": { "name": "ftr", "height": 9.5, "elements": [
    { "type": "line", "name": "fline", "left": 0, "top": 4.8, "width": 197.4, "height": 0.3 },
    { "type": "label", "name": "user", "caption": "NomeUsuario", "left": 66.7, "top": 5.6, "width": 64.6 },
    { "type": "system", "name": "when", "variable": "printDateTime", "format": "DD/MM/YYYY HH:NN", "left": 154.8, "top": 5.8, "width": 22 },
    { "type": "system", "name": "pg", "variable": "pageNoDesc", "left": 183.1, "top": 5.8, "width": 10.8 } ] },
  "summary": { "name": "sum", "height": 6, "elements": [
    { "type": "label", "name": "totalCap", "caption": "TOTAL", "left": 1.1, "top": 2.1, "width": 10.3, "font": "7 bold" },
    { "type": "sum", "name": "total", "field": "PESO", "left": 61.4, "top": 2.1, "width": 14.8, "align": "right", "format": "#,0.000;-#,0.000", "font": "7 bold" } ] }
})";

// A ready-to-run report over rows held in memory. The handlers capture this and the report is
// given the address of pipe, so an Orders must stay where it was built and outlive every run of
// rep.
struct Orders {
    std::unique_ptr<Report> rep = layout(kOrders);
    // The column order here is the order in which addRow takes its values.
    MemoryPipeline pipe{{QStringLiteral("PEDIDO"), QStringLiteral("DESCRICAO"), QStringLiteral("PESO"), QStringLiteral("OBS")}};
    // Read by the group header handler during a run, so a change between two runs shows in the
    // second one.
    bool showObs = true;
    // Goes up once per page header. Tests read it both as a page count and as proof that layout
    // never began when it is still 0.
    int headerCalls = 0;

    // With rowsPerOrder = 3 and orders = 2 this gives orders 1001 and 1002, each weighing 10.125,
    // 20.25 and 30.375, or 60.75 per order. Passing 0, 0 leaves the pipeline empty for a test that
    // adds its own rows.
    explicit Orders(int rowsPerOrder = 3, int orders = 2)
    {
        // Rows go in order by order, because a group ends where PEDIDO changes. Only the first
        // order has a note; the others carry a null OBS, so both branches of the group header
        // handler get used.
        for (int o = 1; o <= orders; ++o)
            for (int i = 0; i < rowsPerOrder; ++i)
                pipe.addRow({I(1000 + o), T(QStringLiteral("Picanha maturada ção %1").arg(i)), F(10.125 * (i + 1)),
                             o == 1 ? T(QStringLiteral("Cliente pede lacre Ø 40")) : db::Value()});
        rep->setPipeline(&pipe);
        // Runs for the report as a whole and replaces the placeholder caption of "user" before the
        // footers print.
        rep->bindHandler(QStringLiteral("onReport"), [](EventSender &s) {
            s.report.element(QStringLiteral("user")).caption = QStringLiteral("Usuário: KORVA");
        });
        // The layout leaves "echo" empty, so its text on a page shows that this handler ran in
        // time for that same header. The parentheses matter in the PDF tests, as they delimit
        // strings in PDF syntax and have to be escaped there.
        rep->bindHandler(QStringLiteral("onHeader"), [this](EventSender &s) {
            ++headerCalls;
            s.report.element(QStringLiteral("echo")).caption = QStringLiteral("Empresa: (1) Frigorífico Ávila");
        });
        // Visibility is set to true or false on every call, since an element keeps its last state
        // and a hidden note would otherwise stay hidden for the next order.
        rep->bindHandler(QStringLiteral("onGroupHeader"), [this](EventSender &s) {
            // Notes print only when asked for and present in the current row.
            s.report.element(QStringLiteral("obs")).visible = showObs && !s.report.fieldValue(QStringLiteral("OBS")).isNull();
        });
    }
};

} // namespace

// Runs one report twice. The default data needs about 78 mm (20 header, 2 x 21.2 for the orders, 6
// summary, 9.5 footer), hence the single page and the single header call.
TEST_F(ReportTest, EventsRunPerPageAndPerGroupAndWritesTakeEffectNextRun)
{
    Orders o;
    auto pages = allPages(*o.rep);
    ASSERT_EQ(pages.size(), 1u);
    const QStringList t = pages[0].texts();
    EXPECT_TRUE(t.contains(QStringLiteral("Empresa: (1) Frigorífico Ávila")));
    EXPECT_TRUE(t.contains(QStringLiteral("Usuário: KORVA")));
    EXPECT_EQ(pages[0].itemsOf(QStringLiteral("obs")).size(), 1u);   // order 1 only
    EXPECT_EQ(o.headerCalls, 1);

    o.showObs = false;
    // No handler touches "title", so the value written here survives into the next run. The same
    // write to "echo" would be lost, as onHeader sets it again.
    o.rep->element(QStringLiteral("title")).caption = QStringLiteral("Outro título");
    pages = allPages(*o.rep);
    EXPECT_TRUE(pages[0].itemsOf(QStringLiteral("obs")).empty());
    EXPECT_EQ(pages[0].firstOf(QStringLiteral("title"))->text, QStringLiteral("Outro título"));
}

TEST_F(ReportTest, OwnPdfWriterKeepsTextReadableWithAccents)
{
    QTemporaryDir dir;
    // Three orders of 40 rows, so the totals reach the thousands and the grouping separator gets
    // checked too.
    Orders o(40, 3);
    const QString path = dir.filePath(QStringLiteral("saida.pdf"));
    // Numbers become text while the pages are laid out, so the comma format has to be in force
    // before writePdf is called.
    db::FormatSettings::Scope scope(db::FormatSettings::comma());
    // The image is assigned directly, without going through loadImage. With no image the logo
    // leaves nothing on the page and the /Image check below would have nothing to find.
    o.rep->element(QStringLiteral("logo")).image = QImage(20, 10, QImage::Format_RGB32);
    o.rep->element(QStringLiteral("logo")).image.fill(Qt::red);
    const OutputStats st = writePdf(*o.rep, path, PdfBackend::Own);
    EXPECT_EQ(st.pages, 2);   // 120 rows of 3.4 mm
    EXPECT_GE(st.firstPageMs, 0.0);
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Conferência de Expedição"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Empresa: (1) Frigorífico Ávila")));
    EXPECT_TRUE(text.contains(QStringLiteral("Cliente pede lacre Ø 40")));
    EXPECT_TRUE(text.contains(QStringLiteral("Picanha maturada ção 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Total do Pedido:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pág. 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pág. 2")));
    // 40 rows x 10,125 x (1 + ... + 40)/40 per order -> 8.302,500 per order, 24.907,500 in all.
    EXPECT_TRUE(text.contains(QStringLiteral("8.302,500")));
    // The grand total is three times the order total, which shows that the group reset of "tot"
    // does not disturb "total".
    EXPECT_TRUE(text.contains(QStringLiteral("24.907,500")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Reads the raw bytes because font names and object types stand in the file's dictionaries,
    // not in the extracted text. Latin-1 maps each byte to one character, so the pattern can run
    // over binary data; six capitals and a plus sign are how PDF marks a subset font.
    const QByteArray raw = f.readAll();
    // Liberation Sans Bold (Arial's metrics) embedded as a subset.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/BaseFont /[A-Z]{6}\\+LiberationSans-Bold")).match(QString::fromLatin1(raw)).hasMatch());
    EXPECT_TRUE(raw.contains("/FontFile2"));
    EXPECT_TRUE(raw.contains("/Subtype /Image"));
}

// The own writer sets pages down on a thread of its own while the next ones are laid out: the file
// is the one a single thread writes, byte for byte (the creation date aside), with texts that load
// glyphs of the fallback face while both threads run, an image, and a page count that keeps the
// writer's queue full.
TEST_F(ReportTest, PdfWriterThreadWritesTheSameFileAsOneThread)
{
    // The texts mix accents, Greek, Chinese, Cyrillic, an emoji and a ligature, so that glyphs
    // from outside the main face turn up throughout the run.
    QTemporaryDir dir;
    const QString texts[] = {QStringLiteral("Picanha ção"), QStringLiteral("Ωμέγα βοδινό"), QStringLiteral("牛肉 冷凍"),
                             QStringLiteral("Говядина"), QStringLiteral("Boi 🐂 inteiro"), QStringLiteral("ﬁlé ☃ €")};
    // Builds a fresh report for each mode, so neither run starts with state left by the other, and
    // returns the page count with the file's bytes.
    auto write = [&](PdfThreads threads, const QString &name) {
        Orders o(0, 0);
        // Integer division puts 97 rows in an order: rows 0 to 96 are order 1000, row 97 opens
        // 1001, and row 1499 falls in 1015. The first row of each order carries the note. Weights
        // start at -3 and reach 0 at row 24, so negative numbers are formatted as well.
        for (int row = 0; row < 1500; ++row)
            o.pipe.addRow({I(1000 + row / 97), T(texts[row % 6] + QString::number(row)), F(0.125 * row - 3),
                           row % 97 == 0 ? T(QStringLiteral("Nota %1 %2").arg(row).arg(texts[(row / 97) % 6])) : db::Value()});
        o.rep->element(QStringLiteral("logo")).image = QImage(20, 10, QImage::Format_ARGB32);
        // Half-transparent green, so the image's alpha has to come out the same in both modes too.
        o.rep->element(QStringLiteral("logo")).image.fill(QColor(0, 128, 0, 128));
        const QString path = dir.filePath(name);
        const OutputStats st = writePdf(*o.rep, path, PdfBackend::Own, threads);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray raw = f.readAll();
        const qsizetype at = raw.indexOf("/CreationDate (D:");
        EXPECT_GT(at, 0);
        // Cuts from the key up to, but not including, the closing parenthesis. What is left
        // differs only if the writers differ, even when the clock ticks between the two runs.
        raw.remove(at, raw.indexOf(')', at) - at);
        return std::make_pair(st.pages, raw);
    };
    const auto [serialPages, serial] = write(PdfThreads::Serial, QStringLiteral("serial.pdf"));
    const auto [threadPages, threaded] = write(PdfThreads::Writer, QStringLiteral("threaded.pdf"));
    EXPECT_GT(serialPages, 20);
    EXPECT_EQ(threadPages, serialPages);
    EXPECT_EQ(threaded.size(), serial.size());
    // Compared as a bool so that a failure doesn't dump two binary files. The lambda runs only on
    // failure and gives the offset of the first difference, or the shorter length if one file is a
    // prefix of the other.
    EXPECT_TRUE(threaded == serial) << "the files differ from byte " << [&] {
        qsizetype i = 0;
        while (i < threaded.size() && i < serial.size() && threaded[i] == serial[i])
            ++i;
        return i;
    }();
    // Equal files could still be equally wrong, so the text is read back to check that fallback
    // glyphs map to the right characters.
    const QString text = pdfText(dir.filePath(QStringLiteral("threaded.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("牛肉 冷凍"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Boi 🐂 inteiro")));
}

// A layout that fails midway while the writer thread runs: the error reaches the caller, the
// writer stops, and no file is left behind.
TEST_F(ReportTest, PdfWriterThreadStopsWhenTheLayoutFails)
{
    QTemporaryDir dir;
    // 1200 rows take 4080 mm of detail, far more than six pages, so the failure comes while there
    // are still pages to lay out.
    Orders o(400, 3);
    // Counts headers itself and throws at the sixth, after five pages have been laid out and could
    // already be with the writer.
    o.rep->bindHandler(QStringLiteral("onHeader"), [&](EventSender &) {
        if (++o.headerCalls == 6)
            throw ReportError(QStringLiteral("falhou na página 6"));
    });
    const QString path = dir.filePath(QStringLiteral("falha.pdf"));
    try {
        writePdf(*o.rep, path, PdfBackend::Own, PdfThreads::Writer);
        ADD_FAILURE() << "no error";
    } catch (const ReportError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("falhou na página 6"));
    }
    EXPECT_FALSE(QFile::exists(path));
    // Hidden files are listed as well, so a temporary file with a leading dot would also be
    // caught.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

// Sends one report object through three outputs in turn, which also shows that it can be run again
// after each of them.
TEST_F(ReportTest, QtPdfWriterAndPrinterGiveTheSamePages)
{
    QTemporaryDir dir;
    const QString ownPath = dir.filePath(QStringLiteral("own.pdf"));
    const QString qtPath = dir.filePath(QStringLiteral("qt.pdf"));
    const QString printerPath = dir.filePath(QStringLiteral("printer.pdf"));
    Orders o(60, 3);   // more than one page
    writePdf(*o.rep, ownPath, PdfBackend::Own);
    writePdf(*o.rep, qtPath, PdfBackend::Qt);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printerPath);
    ASSERT_TRUE(printReport(*o.rep, false, &printer));

    // Splitting on any run of whitespace leaves the words and their order. The outputs may place
    // text with different gaps or line breaks without failing the comparison.
    auto words = [](const QString &t) {
        return t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    };
    const QStringList own = words(pdfText(ownPath, false));
    // Guards the comparisons below, since two empty word lists would also be equal.
    EXPECT_GT(own.size(), 100);
    EXPECT_EQ(words(pdfText(qtPath, false)), own);
    EXPECT_EQ(words(pdfText(printerPath, false)), own);
    EXPECT_TRUE(own.contains(QStringLiteral("Pág.")));

    // A page range prints only those pages.
    const QString rangePath = dir.filePath(QStringLiteral("range.pdf"));
    printer.setOutputFileName(rangePath);
    // The range is set on the report, not on the printer, and both ends are inclusive: 2 to 2
    // prints one page. Its footer still reads page 2, so the numbering counts from the start of
    // the report.
    o.rep->fromPage = 2;
    o.rep->toPage = 2;
    ASSERT_TRUE(printReport(*o.rep, false, &printer));
    const QString range = pdfText(rangePath);
    EXPECT_TRUE(range.contains(QStringLiteral("Pág. 2")));
    EXPECT_FALSE(range.contains(QStringLiteral("Pág. 1")));
}

TEST_F(ReportTest, CancelledPrintDialogPrintsNothing)
{
    QTemporaryDir dir;
    Orders o;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("cancelled.pdf")));
    bool sawDialog = false;
    // Has to be queued before printReport, which blocks in the modal dialog. The timer then fires
    // inside the dialog's own event loop, after 200 ms for it to come up.
    QTimer::singleShot(200, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            sawDialog = true;
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
        }
    });
    EXPECT_FALSE(printReport(*o.rep, true, &printer));
    // Without this check the test could not tell a rejected dialog from one that was never shown.
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(QFile::exists(printer.outputFileName()));
    EXPECT_EQ(o.headerCalls, 0);   // nothing was generated
}

TEST_F(ReportTest, PrintDialogGoesThroughTheInteractionSeam)
{
    // Scripted answers: cancelled (nothing generated), then accepted with page 2 only.
    ui::ScriptedInteraction script;
    // Declared after script, so it is destroyed first and the script outlives the scope that
    // refers to it.
    ui::InteractionScope scope(script);
    QTemporaryDir dir;
    Orders o(60, 3);   // more than one page
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("scripted.pdf")));
    // No answer has been queued yet, and the scripted dialog then counts as cancelled.
    EXPECT_FALSE(printReport(*o.rep, true, &printer));
    EXPECT_EQ(script.printDialogs, 1);
    EXPECT_EQ(o.headerCalls, 0);
    EXPECT_FALSE(QFile::exists(printer.outputFileName()));

    // Page 2 to page 2, accepted. The range comes from the dialog this time, as the report's own
    // fromPage and toPage are left alone.
    script.answerPrint({true, 2, 2, {}});
    ASSERT_TRUE(printReport(*o.rep, true, &printer));
    EXPECT_EQ(script.printDialogs, 2);
    const QString text = pdfText(printer.outputFileName());
    EXPECT_TRUE(text.contains(QStringLiteral("Pág. 2")));
    EXPECT_FALSE(text.contains(QStringLiteral("Pág. 1")));
}

// Here print() gets no printer or path and takes device, file name and dialog choice from the
// report's fields, so all three are set first.
TEST_F(ReportTest, PrintThroughTheDeviceSettings)
{
    QTemporaryDir dir;
    Orders o;
    o.rep->deviceType = DeviceType::PdfFile;
    o.rep->outputFileName = dir.filePath(QStringLiteral("device.pdf"));
    // With the dialog on, print() would wait for an answer that nobody gives in this test.
    o.rep->showPrintDialog = false;
    o.rep->print();
    EXPECT_TRUE(pdfText(o.rep->outputFileName).contains(QStringLiteral("TOTAL")));
}

// Each block builds its own report, so a field broken in one case cannot cause the error expected
// in another.
TEST_F(ReportTest, BadInputGivesClearErrors)
{
    QTemporaryDir dir;
    {
        SCOPED_TRACE("unwritable PDF path");
        Orders o;
        for (PdfBackend b : {PdfBackend::Own, PdfBackend::Qt}) {
            // The parent directories don't exist, so the file can't be created. Both backends have
            // to name the path in their message.
            const QString path = dir.filePath(QStringLiteral("missing/dir/x.pdf"));
            try {
                writePdf(*o.rep, path, b);
                ADD_FAILURE() << "no error";
            } catch (const ReportError &e) {
                EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            }
        }
        EXPECT_THROW(writePdf(*o.rep, QString()), ReportError);
    }
    {
        SCOPED_TRACE("unknown field");
        Orders o;
        // Changed after loading, so the name can only be looked up when the report runs.
        o.rep->element(QStringLiteral("peso")).field = QStringLiteral("PESO_LIQ");
        try {
            allPages(*o.rep);
            ADD_FAILURE() << "no error";
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("PESO_LIQ"))) << e.message().toStdString();
            // The search is case-sensitive, so "PESO_LIQ" doesn't satisfy it: the message has to
            // name the element as well as the field.
            EXPECT_TRUE(e.message().contains(QStringLiteral("peso")));
        }
    }
    {
        SCOPED_TRACE("unknown group field");
        Orders o;
        o.rep->findGroup(QStringLiteral("ppGroup1"))->field = QStringLiteral("NOPE");
        EXPECT_THROW(allPages(*o.rep), ReportError);
    }
    {
        SCOPED_TRACE("unbound handler and pipeline");
        // Loads the layout without Orders, so nothing is bound to its events. The pipeline also
        // lacks three of the four columns, yet the error has to be the one about the handler.
        auto r = layout(kOrders);
        MemoryPipeline p({QStringLiteral("PEDIDO")});
        r->setPipeline(&p);
        try {
            allPages(*r);
            ADD_FAILURE() << "no error";
        } catch (const ReportError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("onReport"))) << e.message().toStdString();
        }
        // The layout names a pipeline and setPipeline is never called, which has to fail rather
        // than give an empty report.
        auto r2 = layout(R"({ "name": "x", "pipeline": "nada" })");
        EXPECT_THROW(allPages(*r2), ReportError);
    }
    {
        SCOPED_TRACE("undecodable image");
        Orders o;
        Element &logo = o.rep->element(QStringLiteral("logo"));
        // Bad or empty data is reported by the return value, not by an exception, and leaves the
        // image null. A null image then simply puts no item on the page.
        EXPECT_FALSE(logo.loadImage(QByteArray("not an image at all")));
        EXPECT_TRUE(logo.image.isNull());
        EXPECT_FALSE(logo.loadImage(QByteArray()));
        const auto pages = allPages(*o.rep);
        EXPECT_TRUE(pages[0].itemsOf(QStringLiteral("logo")).empty());
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::blue);
        // The PNG is encoded in memory, which gives valid data without a sample file. The same
        // element has to accept it after the two failed loads.
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        EXPECT_TRUE(logo.loadImage(png));
        EXPECT_EQ(allPages(*o.rep)[0].itemsOf(QStringLiteral("logo")).size(), 1u);
    }
    {
        SCOPED_TRACE("malformed layouts");
        // Four ways to fail on loading: broken JSON, an unknown element type, a font without a
        // usable size, and a file that isn't there.
        EXPECT_THROW(layout("{ not json"), ReportError);
        EXPECT_THROW(layout(R"({ "detail": { "elements": [ { "type": "blob" } ] } })"), ReportError);
        EXPECT_THROW(layout(R"({ "detail": { "elements": [ { "type": "label", "font": "huge" } ] } })"), ReportError);
        EXPECT_THROW(loadLayout(dir.filePath(QStringLiteral("none.json"))), ReportError);
    }
}

// Follows the source from its first page to the last, then back again. Pages are laid out in
// order, so asking for a far one produces those before it.
TEST_F(ReportTest, ScreenSourceGivesPagesOnDemandAndRegeneratesEarlierOnes)
{
    Orders o(200, 10);   // about 2000 rows, dozens of pages
    ScreenPageSource src(*o.rep);
    QStringList statuses;
    // Connected before start() so that no status message is missed.
    QObject::connect(&src, &ScreenPageSource::statusChanged, [&](const QString &s) { statuses << s; });
    src.start();
    EXPECT_EQ(src.pageCountSoFar(), 1);
    EXPECT_FALSE(src.complete());
    // The total stays 0 until the last page is known; pageCountSoFar gives the progress until
    // then.
    EXPECT_EQ(src.pageCount(), 0);

    auto p12 = src.page(12);
    ASSERT_TRUE(p12);
    EXPECT_EQ(p12->number, 12);
    EXPECT_EQ(src.pageCountSoFar(), 12);
    const QStringList texts12 = p12->texts();

    // Pages far behind are no longer cached and are produced again from a checkpoint.
    auto p3 = src.page(3);
    const QStringList texts3 = p3->texts();
    src.page(20);
    // Going back must neither change a page's text nor move the progress count, which stays at 20,
    // the furthest page made.
    EXPECT_EQ(src.page(3)->texts(), texts3);
    EXPECT_EQ(src.page(12)->texts(), texts12);
    EXPECT_EQ(src.pageCountSoFar(), 20);

    // Takes a number of further pages, not a target: 20 + 5 = 25. It returns whether the report is
    // complete, hence false here and true after generateAll.
    EXPECT_FALSE(src.generateMore(5));
    EXPECT_EQ(src.pageCountSoFar(), 25);
    src.generateAll();
    EXPECT_TRUE(src.complete());
    EXPECT_TRUE(src.generateMore(5));
    const int n = src.pageCount();
    EXPECT_GT(n, 20);
    // Past the end the result is null, not an exception.
    EXPECT_EQ(src.page(n + 1), nullptr);
    EXPECT_EQ(src.statusText(), QStringLiteral("%1 páginas").arg(n));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Gerando página 2")));

    // The screen shows the same pages as a straight run.
    const auto straight = allPages(*o.rep);
    // Pages are numbered from 1 in the source and from 0 in the vector, so page 9 is straight[8].
    ASSERT_EQ(static_cast<int>(straight.size()), n);
    EXPECT_EQ(src.page(n)->texts(), straight.back().texts());
    EXPECT_EQ(src.page(9)->texts(), straight[8].texts());
    EXPECT_EQ(src.page(1)->texts(), straight[0].texts());

    // paintPage draws on any painter.
    QImage canvas(595, 842, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled first; stray dark ones would be counted
    // below.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    EXPECT_TRUE(src.paintPage(2, painter));
    EXPECT_FALSE(src.paintPage(n + 5, painter));
    // Ends painting before the pixels are read.
    painter.end();
    int dark = 0;
    // Samples every second pixel both ways, a quarter of the canvas. More than 200 dark samples
    // show that text and lines were really drawn.
    for (int y = 0; y < canvas.height(); y += 2)
        for (int x = 0; x < canvas.width(); x += 2)
            if (qGray(canvas.pixel(x, y)) < 128)
                ++dark;
    EXPECT_GT(dark, 200);
}

// Loads the example from the format's documentation, so the document and the loader can't drift
// apart unnoticed.
TEST_F(ReportTest, LayoutFormatExampleLoads)
{
    QFile doc(QStringLiteral(KORVA_SOURCE_DIR "/src/report/LAYOUT_FORMAT.md"));
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    const QString md = QString::fromUtf8(doc.readAll());
    const int start = md.indexOf(QStringLiteral("```json\n"));
    // The opening fence "```json" and its line break are 8 characters. The search starts behind
    // them, or it would find the opening fence again.
    const int end = md.indexOf(QStringLiteral("```"), start + 8);
    ASSERT_GT(start, 0);
    auto r = loadLayoutData(md.mid(start + 8, end - start - 8).toUtf8(), QStringLiteral("example"));
    EXPECT_EQ(r->name, QStringLiteral("ppExemplo"));
    ASSERT_EQ(r->groups.size(), 1u);
    EXPECT_EQ(r->groups[0]->field, QStringLiteral("NUMERO_PEDIDO"));
    Element &sub = r->element(QStringLiteral("ppSubReport1"));
    ASSERT_TRUE(sub.subReport);
    EXPECT_EQ(sub.subReport->report->parent(), r.get());
    // A lookup on the outer report also reaches into subreports and returns the very same element,
    // not a copy.
    EXPECT_EQ(r->findElement(QStringLiteral("ppDBText45")), sub.subReport->report->findElement(QStringLiteral("ppDBText45")));
    // Region children are kept relative to the region.
    EXPECT_DOUBLE_EQ(r->element(QStringLiteral("ppMemoObs")).top, 1.0);
    EXPECT_DOUBLE_EQ(r->element(QStringLiteral("ppMemoObs")).left, 22.0);
    EXPECT_EQ(r->element(QStringLiteral("ppLabel2")).align, Align::Right);
    EXPECT_TRUE(r->element(QStringLiteral("ppLabel2")).font.bold);
    // Takes inches and stores millimetres: 2.5104 x 25.4 = 63.764.
    r->band(QStringLiteral("ppHeaderBand1")).setHeightIn(2.5104);
    EXPECT_NEAR(r->band(QStringLiteral("ppHeaderBand1")).height, 63.764, 0.001);
}
