#pragma once
// Output devices: PDF file, printer and the painter that serves them and the screen.

#include "report/displaylist.h"
#include "report/model.h"
#include <QString>

class QPainter;
class QPrinter;

namespace report {

// Draws a page on a painter whose device is the page (its full paper area); scales points to the
// device's resolution.
void paintPage(const Page &page, QPainter &painter);

enum class PdfBackend {
    Own,    // our writer over the display lists, embedded subsets of the report faces
    Qt      // QPdfWriter through paintPage (for comparison)
};

struct OutputStats {
    int pages = 0;
    double firstPageMs = 0;   // time from the start until the first page was written
    double totalMs = 0;
};

// How the own writer shares the work: pages laid out on the calling thread are written (content
// streams, compression, file) by a thread of its own, or all on the calling thread. The file is
// the same either way.
enum class PdfThreads { Writer, Serial };

// Generates the report into a PDF file. ReportError when the file cannot be written.
OutputStats writePdf(Report &report, const QString &path, PdfBackend backend = PdfBackend::Own,
                     PdfThreads threads = PdfThreads::Writer);

// Prints the report on a printer: with `showDialog` the print dialog of the interaction seam first
// (page range allowed; returns false when cancelled). `printer` may be given by the caller (tests print to a file).
bool printReport(Report &report, bool showDialog, QPrinter *printer = nullptr);

// Empties the raw fonts kept for the screen (the next page drawn loads them again). A library that
// is unloaded calls it before, so that no font of its own outlives it.
void releaseRawFonts();

} // namespace report
