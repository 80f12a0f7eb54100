/*
 * Turns a report into output: a PDF file, a print job, or a page drawn on whatever device a
 * painter holds. writePdf() and printReport() both pull pages one at a time from a Generator
 * (begin(), then nextPage() until done()), so each page is written as soon as it is laid out. The
 * own PDF backend passes pages to PdfWriter, while the Qt backend and the printer go through
 * paintPage(), which draws the page's items in points. Report::print() chooses between the two
 * from deviceType. Glyph runs share one process-wide cache of raw fonts, which lasts until
 * releaseRawFonts().
 */
#include "report/output.h"

#include "db/atomic_file.h"
#include "report/engine.h"
#include "report/fonts.h"
#include "report/pdf_writer.h"
#include "ui/interaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QPaintEngine>
#include <QPainter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <cerrno>

namespace report {

namespace {

// Raw fonts of the report faces by face and size, for glyph runs. Made on first use and never
// destroyed at exit (a raw font must not outlive the font database); releaseRawFonts() deletes it
// while the application still runs. No post routine: a plug-in is unloaded before the application
// runs its post routines.
QHash<QPair<int, double>, QRawFont> *g_rawFonts = nullptr;

QRawFont rawFont(const FontFaces &faces, quint8 face, double size)
{
    if (!g_rawFonts)
        g_rawFonts = new QHash<QPair<int, double>, QRawFont>;
    QHash<QPair<int, double>, QRawFont> *cache = g_rawFonts;
    const QPair<int, double> key(face, size);
    auto it = cache->constFind(key);
    if (it != cache->constEnd())
        return *it;
    // The raw font takes its size in pixels. paintPage() has already scaled the painter so that
    // one unit is a point, so the point size goes in unchanged. Hinting is off because hinted
    // outlines would no longer fit the advances the layout used.
    QRawFont f(faces.face(face).data(), size, QFont::PreferNoHinting);
    cache->insert(key, f);
    return f;
}

// Draws a text item in runs of one face, each where the report's advances put it. On the screen
// every glyph is placed; a PDF or printer device gets text (so that it can be searched and copied)
// in the same face, unhinted, starting each run at its place.
void paintText(const Item &it, QPainter &painter, FontMetrics &fm, double dpi, bool asText)
{
    FontFaces &faces = fm.faces();
    const FontSpec &requestedFont = fm.requested(it.font);
    const double size = requestedFont.size;
    const int style = fm.style(it.font);
    QVector<quint32> glyphs;
    QVector<QPointF> positions;
    QString chars;
    int runFace = -1;
    // x is the pen position after the last glyph and runX is where the current run began. Only the
    // text branch needs runX, since a glyph run carries a position for each glyph.
    double runX = it.x;
    double x = it.x;
    auto flush = [&] {
        if (glyphs.isEmpty())
            return;
        if (asText) {
            QFont f(faces.face(static_cast<quint8>(runFace)).familyName());
            // The font's point size is turned into pixels with the device's dpi, and the painter
            // then scales by dpi / 72 again, so one of the two is divided out here. At 600 dpi an
            // 8 point font is set as 0.96 points, which is 8 units, and the painter's scale brings
            // it to 66.7 device pixels, or 8 points.
            f.setPointSizeF(size * 72.0 / dpi);
            f.setBold(requestedFont.bold);
            f.setItalic(requestedFont.italic);
            // Kerning and font merging would let Qt choose other advances or another face than the
            // layout did, and the text would drift from its measured width.
            f.setKerning(false);
            f.setHintingPreference(QFont::PreferNoHinting);
            f.setStyleStrategy(QFont::NoFontMerging);
            painter.setFont(f);
            painter.drawText(QPointF(runX, it.y), chars);
        } else {
            QGlyphRun run;
            run.setRawFont(rawFont(faces, static_cast<quint8>(runFace), size));
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
        glyphs.clear();
        positions.clear();
        chars.clear();
    };
    forEachCodePoint(it.text, [&](char32_t c) {
        const GlyphRef &g = faces.glyph(style, c);
        // A character that no face can draw is dropped without moving the pen, so it leaves no
        // gap.
        if (g.face == FontFaces::kNoFace)
            return;
        if (g.face != runFace) {
            // The pending run has to go out before runFace and runX change, because flush() reads
            // both.
            flush();
            runFace = g.face;
            runX = x;
        }
        glyphs.push_back(g.glyph);
        positions.push_back(QPointF(x, it.y));
        if (asText) {
            const char32_t both[1] = {c};
            chars += QString::fromUcs4(both, 1);
        }
        x += g.advance * size;
    });
    // The last run has no change of face after it to trigger its output.
    flush();
}

} // namespace

void releaseRawFonts()
{
    delete g_rawFonts;
    g_rawFonts = nullptr;
}

void paintPage(const Page &page, QPainter &painter)
{
    FontMetrics &fm = FontMetrics::instance();
    QPaintDevice *dev = painter.device();
    // Items are in points, 72 to the inch, so the scale is the device's dpi over 72: at 600 dpi
    // one point becomes 8.33 device pixels. Without a device the scale is 1.
    const double dpi = dev ? dev->logicalDpiY() : 72.0;
    painter.save();
    painter.scale(dpi / 72.0, dpi / 72.0);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // The paint engine decides, not the report's deviceType: a PDF engine gets text, and any other
    // engine gets placed glyphs.
    const bool asText = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf;
    // Items are painted in list order, so a later one covers an earlier one where they overlap.
    for (const Item &it : page.items) {
        switch (it.kind) {
        case Item::Kind::Text:
            painter.setPen(QColor::fromRgba(it.color));
            if (it.clipped) {
                painter.save();
                // The clip narrows one the caller may have set instead of replacing it, and the
                // save and restore around it keep it from reaching the next item.
                painter.setClipRect(QRectF(it.clipX, it.clipY, it.clipW, it.clipH), Qt::IntersectClip);
                paintText(it, painter, fm, dpi, asText);
                painter.restore();
            } else {
                paintText(it, painter, fm, dpi, asText);
            }
            break;
        case Item::Kind::Line: {
            QPen pen(QColor::fromRgba(it.color));
            pen.setWidthF(it.lineWidth);
            // A flat cap ends the line exactly at its end points; a square one would lengthen it
            // by half the pen width at each end.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(it.x, it.y), QPointF(it.x + it.w, it.y + it.h));
            break;
        }
        case Item::Kind::Rect:
            painter.fillRect(QRectF(it.x, it.y, it.w, it.h), QColor::fromRgba(it.color));
            break;
        case Item::Kind::Image:
            // An index outside the page's image list draws nothing.
            if (it.image >= 0 && it.image < static_cast<int>(page.images.size()))
                painter.drawImage(QRectF(it.x, it.y, it.w, it.h), page.images[static_cast<size_t>(it.image)]);
            break;
        }
    }
    painter.restore();
}

namespace {

QPageLayout layoutOf(const Report &r)
{
    const PageSetup &p = r.page;
    // Margins are zero because item positions count from the paper's corner. The orientation stays
    // Portrait because width and height already describe the sheet as it lies: a 297 x 210 page is
    // wide through its size alone.
    return QPageLayout(QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter), QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

OutputStats writePdf(Report &report, const QString &path, PdfBackend backend)
{
    QElapsedTimer timer;
    timer.start();
    OutputStats st;
    if (path.isEmpty())
        throw ReportError(QStringLiteral("Não foi possível gravar o PDF: nenhum nome de arquivo foi dado"));
    Generator gen(report);
    // Written beside the target and moved into place when complete: a run that fails or is killed
    // leaves the previous file as it was.
    db::AtomicFile target(path);
    if (!target.open())
        throw ReportError(QStringLiteral("Não foi possível gravar o PDF %1: %2").arg(path, target.errorString()));
    if (backend == PdfBackend::Own) {
        // The writer knows only the temporary file; its messages name the file asked for.
        try {
            PdfWriter w;
            w.open(target.tempPath());
            // Title and author are read before gen.begin(), so a handler that changes them during
            // generation is too late for the document's properties.
            w.setInfo(PdfInfo{report.documentTitle.isEmpty() ? report.name : report.documentTitle, report.author, {}});
            gen.begin();
            while (!gen.done()) {
                const Page page = gen.nextPage();
                w.addPage(page);
                if (++st.pages == 1)
                    st.firstPageMs = timer.nsecsElapsed() / 1e6;
            }
            w.finish();
        } catch (const ReportError &e) {
            QString message = e.message();
            // A message without the temporary path, such as one from the generator, is rethrown
            // untouched. Otherwise the path is swapped for the one the user asked for.
            if (!message.contains(target.tempPath()))
                throw;
            throw ReportError(message.replace(target.tempPath(), path));
        }
    } else {
        QFile file(target.tempPath());
        const QString folder = QFileInfo(path).absolutePath();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ReportError(QStringLiteral("Não foi possível gravar o PDF %1: %2")
                                  .arg(path, db::writeFailureReason(errno, &file, folder)));
        QPdfWriter w(&file);
        w.setPageLayout(layoutOf(report));
        w.setResolution(600);
        w.setCreator(QStringLiteral("korva report"));
        w.setTitle(report.documentTitle.isEmpty() ? report.name : report.documentTitle);
        gen.begin();
        QPainter painter;
        if (!painter.begin(&w))
            throw ReportError(QStringLiteral("Não foi possível gravar o PDF %1").arg(path));
        while (!gen.done()) {
            const Page page = gen.nextPage();
            // QPdfWriter starts with a page already open, so a new one is needed only between
            // pages.
            if (st.pages > 0)
                w.newPage();
            paintPage(page, painter);
            if (++st.pages == 1)
                st.firstPageMs = timer.nsecsElapsed() / 1e6;
        }
        painter.end();
        // errno is cleared first so that an older failure is not reported as the reason, and it is
        // saved before close(), which may overwrite it. The file's error state is checked before
        // and after closing.
        errno = 0;
        const bool flushed = file.flush() && file.error() == QFileDevice::NoError;
        const int e = errno;
        file.close();
        if (!flushed || file.error() != QFileDevice::NoError)
            throw ReportError(QStringLiteral("Não foi possível gravar o PDF %1: %2")
                                  .arg(path, db::writeFailureReason(e, &file, folder)));
    }
    // Both backends have closed the temporary file by now, and every failure above throws before
    // this point, so only a complete document replaces the target.
    if (!target.commit())
        throw ReportError(QStringLiteral("Não foi possível gravar o PDF %1: %2").arg(path, target.errorString()));
    st.totalMs = timer.nsecsElapsed() / 1e6;
    return st;
}

bool printReport(Report &report, bool showDialog, QPrinter *given)
{
    std::unique_ptr<QPrinter> own;
    QPrinter *printer = given;
    if (!printer) {
        own = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = own.get();
        // The report's printer name applies only to a printer made here; one given by the caller
        // keeps its own settings apart from page layout and full-page mode.
        if (!report.printerName.isEmpty())
            printer->setPrinterName(report.printerName);
    }
    printer->setPageLayout(layoutOf(report));
    // Puts the origin at the paper's corner instead of the printable area's, which is where the
    // item positions start.
    printer->setFullPage(true);
    int from = report.fromPage, to = report.toPage;
    if (showDialog) {
        if (!ui::interaction().printDialog(nullptr, *printer))
            return false;
        // A range chosen in the dialog replaces the report's own; with any other choice fromPage
        // and toPage still apply.
        if (printer->printRange() == QPrinter::PageRange) {
            from = printer->fromPage();
            to = printer->toPage();
        }
    }
    Generator gen(report);
    // Generation starts before the painter opens the print job, so an error thrown here leaves no
    // job behind.
    gen.begin();
    QPainter painter;
    if (!painter.begin(printer)) {
        if (printer->printerName().isEmpty() && printer->outputFileName().isEmpty())
            throw ReportError(QStringLiteral("No printer: none is installed or set as the default printer"));
        throw ReportError(QStringLiteral("Cannot print on \"%1\"").arg(printer->printerName().isEmpty()
                                                                          ? printer->outputFileName()
                                                                          : printer->printerName()));
    }
    bool first = true;
    while (!gen.done()) {
        const Page page = gen.nextPage();
        // Pages come only in sequence, so those before the range are still generated and then
        // skipped. With from 2 and to 3, page 1 is discarded, 2 and 3 are drawn, and page 4 ends
        // the loop.
        if (from > 0 && page.number < from)
            continue;
        if (to > 0 && page.number > to)
            break;
        // Tested by flag and not by page number, since the first page drawn may be any number and
        // must use the sheet the printer already has open.
        if (!first)
            printer->newPage();
        first = false;
        paintPage(page, painter);
    }
    painter.end();
    return true;
}

void Report::print()
{
    switch (deviceType) {
    case DeviceType::PdfFile:
        writePdf(*this, outputFileName);
        break;
    case DeviceType::Printer:
        // The result is dropped, so a cancelled dialog returns to the caller like a finished
        // print.
        printReport(*this, showPrintDialog);
        break;
    case DeviceType::Screen:
        throw ReportError(QStringLiteral("Report %1: screen output goes through a preview window").arg(name));
    }
}

} // namespace report
