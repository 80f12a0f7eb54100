#pragma once
// A small PDF writer for display lists: pages are written as they come (nothing is kept but the
// object offsets), text uses the standard Helvetica faces with WinAnsiEncoding, whose widths are
// Arial's, so text stays text and lines up with the engine's measurements.

#include "report/displaylist.h"
#include <QFile>
#include <QHash>
#include <memory>
#include <string>
#include <vector>

namespace report {

class PdfWriter {
public:
    PdfWriter();
    ~PdfWriter();
    // ReportError when the file cannot be created.
    void open(const QString &path);
    void addPage(const Page &page);
    // Writes the page tree, cross-reference table and trailer; ReportError on a write failure.
    void finish();
    int pageCount() const { return static_cast<int>(pages_.size()); }

    // Text in WinAnsiEncoding (characters outside it become '?').
    static QByteArray winAnsi(const QString &text);

private:
    int newObject();
    void beginObject(int n);
    void write(const QByteArray &b);
    int imageObject(const QImage &img);
    const QByteArray &deflate(const char *data, size_t size);

    QFile file_;
    QString path_;
    qint64 offset_ = 0;
    std::vector<qint64> offsets_;   // by object number - 1
    std::vector<int> pages_;        // page object numbers
    int fontObj_[4] = {0, 0, 0, 0};
    QHash<qint64, int> images_;     // QImage::cacheKey -> XObject number
    bool failed_ = false;
    std::string content_;
    struct Deflater;
    std::unique_ptr<Deflater> deflater_;
    QByteArray zbuf_, zout_;
};

} // namespace report
