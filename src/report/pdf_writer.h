#pragma once
// A small, fast PDF writer for display lists: pages are written as they come (nothing is kept but
// object offsets and the glyphs used). Text is set in the report faces (font_faces.h), embedded at
// the end as subsets of the glyphs the document uses, with a ToUnicode map so that copying and
// searching give the exact characters.

#include "report/displaylist.h"
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <memory>
#include <string>
#include <vector>

namespace report {

class FontFaces;
class FontMetrics;

// The document information dictionary.
struct PdfInfo {
    QString title;
    QString author;
    QDateTime created;   // invalid: the time finish() runs
};

class PdfWriter {
public:
    PdfWriter();
    ~PdfWriter();
    // ReportError when the file cannot be created.
    void open(const QString &path);
    void setInfo(const PdfInfo &info) { info_ = info; }
    void addPage(const Page &page);
    // Writes the fonts, page tree, cross-reference table and trailer; ReportError on a write failure.
    void finish();
    int pageCount() const { return static_cast<int>(pages_.size()); }

private:
    struct EmbeddedFont;
    int newObject();
    void beginObject(int n);
    void write(const QByteArray &b);
    void write(const char *data, size_t size);
    void writeStream(int object, const QByteArray &dictionaryEntries, const char *data, size_t size);
    int imageObject(const QImage &img);
    const QByteArray &deflate(const char *data, size_t size);
    EmbeddedFont &fontFor(quint8 face);
    // The page's content stream (content_), item by item.
    struct ContentState;
    void endText(ContentState &st);
    void textItem(const Item &it, double pageHeight, ContentState &st);
    void lineItem(const Item &it, double pageHeight, ContentState &st);
    void rectItem(const Item &it, double pageHeight, ContentState &st);
    void imageItem(const Item &it, const Page &page, std::vector<int> &usedImages);
    void pageObject(const Page &page, int contents, const std::vector<int> &usedImages);
    void writeFont(EmbeddedFont &f);

    QFile file_;
    QString path_;
    PdfInfo info_;
    qint64 offset_ = 0;
    std::vector<qint64> offsets_;   // by object number - 1
    std::vector<int> pages_;        // page object numbers
    QHash<qint64, int> images_;     // QImage::cacheKey -> XObject number
    bool failed_ = false;
    int errno_ = 0;   // of the first failed write
    void markFailed();
    [[noreturn]] void throwFailure() const;
    std::string content_;
    struct Deflater;
    std::unique_ptr<Deflater> deflater_;
    QByteArray zbuf_, zout_;
    FontMetrics &metrics_;
    FontFaces &faces_;
    std::vector<std::unique_ptr<EmbeddedFont>> fonts_;   // by face index
    std::vector<quint8> pageFonts_;                       // faces used on the page being written
};

} // namespace report
