/*
 * Writes display-list pages straight into a PDF file, one numbered object after another. The calls
 * go open(), addPage() for each page, then finish(); open() reserves the catalog and page tree as
 * objects 1 and 2, which later references name by number. addPage() builds the content stream in
 * memory, writes new images to the file on the way, and then writes the stream and page
 * dictionary. Fonts only collect their characters until finish() embeds them and writes the page
 * tree, information dictionary and cross-reference table. Byte offsets are counted as data is
 * written, and a write failure is remembered and thrown at the end of addPage() or finish().
 */
#include "report/pdf_writer.h"

#include "db/atomic_file.h"
#include <QFileInfo>
#include <cerrno>
#include "report/fonts.h"

#include <QImage>
#ifdef KORVA_REPORT_ZLIB
#include <zlib.h>
#endif
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace report {

namespace {

// Number with at most two decimals, no exponent, trailing zeros dropped.
template <typename Out>
void num(Out &out, double v)
{
    // Works on whole hundredths and fills the buffer from its end. For -12.5, n is -1250: the
    // fraction 50 loses its zero and gives ".5", then "12" and the sign go in front. A value such
    // as -0.004 rounds to 0 before the sign is taken, so "-0" cannot appear.
    qint64 n = std::llround(v * 100.0);
    char buf[32];
    char *e = buf + sizeof buf;
    char *b = e;
    const bool neg = n < 0;
    if (neg)
        n = -n;
    const int frac = static_cast<int>(n % 100);
    if (frac) {
        if (frac % 10)
            *--b = static_cast<char>('0' + frac % 10);
        *--b = static_cast<char>('0' + frac / 10);
        *--b = '.';
    }
    qint64 ip = n / 100;
    // The loop runs at least once, so 0.5 comes out as "0.5" and zero as "0".
    do {
        *--b = static_cast<char>('0' + ip % 10);
        ip /= 10;
    } while (ip);
    if (neg)
        *--b = '-';
    out.append(b, static_cast<size_t>(e - b));
}

// A rectangle's path ("x y w h re"), to be filled or clipped by the operator that follows.
void rectPath(std::string &c, double x, double y, double w, double h)
{
    num(c, x);
    c += ' ';
    num(c, y);
    c += ' ';
    num(c, w);
    c += ' ';
    num(c, h);
    c += " re";
}

void color(std::string &out, QRgb c, const char *op)
{
    num(out, qRed(c) / 255.0);
    out += ' ';
    num(out, qGreen(c) / 255.0);
    out += ' ';
    num(out, qBlue(c) / 255.0);
    out += ' ';
    out += op;
    out += '\n';
}

} // namespace

#ifdef KORVA_REPORT_ZLIB
struct PdfWriter::Deflater {
    z_stream zs{};
    bool ready = false;
    ~Deflater()
    {
        // The stream state exists only once deflate() has set it up, so a writer that compressed
        // nothing has nothing to end.
        if (ready)
            deflateEnd(&zs);
    }
};
#else
struct PdfWriter::Deflater {};
#endif

PdfWriter::PdfWriter()
    : deflater_(std::make_unique<Deflater>()), metrics_(FontMetrics::instance()), faces_(metrics_.faces())
{
}

PdfWriter::~PdfWriter()
{
    // Reached with the file open when an exception ended the run before finish().
    if (file_.isOpen())
        file_.close();
}

// A zlib stream of `data` (FlateDecode) at the fast level; one compressor serves every page.
const QByteArray &PdfWriter::deflate(const char *data, size_t size)
{
#ifdef KORVA_REPORT_ZLIB
    Deflater &d = *deflater_;
    if (!d.ready) {
        if (deflateInit(&d.zs, 1) != Z_OK)
            throw ReportError(QStringLiteral("PDF compression failed"));
        d.ready = true;
    } else {
        // Reset keeps the compressor's memory, so later streams save the cost of a new set-up.
        deflateReset(&d.zs);
    }
    // With room for the worst case a single call has to finish the stream; anything but
    // Z_STREAM_END is therefore an error and not a request for more space. The buffer only grows,
    // so a large stream leaves room for the ones that follow.
    const uLong bound = deflateBound(&d.zs, static_cast<uLong>(size));
    if (static_cast<uLong>(zbuf_.size()) < bound)
        zbuf_.resize(static_cast<qsizetype>(bound));
    d.zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    d.zs.avail_in = static_cast<uInt>(size);
    d.zs.next_out = reinterpret_cast<Bytef *>(zbuf_.data());
    d.zs.avail_out = static_cast<uInt>(zbuf_.size());
    if (::deflate(&d.zs, Z_FINISH) != Z_STREAM_END)
        throw ReportError(QStringLiteral("PDF compression failed"));
    // The result only points into zbuf_, without copying. It is valid until the next deflate()
    // call, so callers write it out before compressing anything else.
    zout_ = QByteArray::fromRawData(zbuf_.constData(), static_cast<qsizetype>(d.zs.total_out));
#else
    // qCompress() puts a four-byte length in front of the zlib stream, which a PDF reader would
    // not understand, so it is cut off.
    zout_ = qCompress(reinterpret_cast<const uchar *>(data), static_cast<qsizetype>(size), 1).mid(4);
#endif
    return zout_;
}

void PdfWriter::write(const QByteArray &b)
{
    // Cleared so that markFailed() records this write's reason and not an older one.
    errno = 0;
    if (file_.write(b) != b.size())
        markFailed();
    // The cross-reference table is built from this count, so every byte of the file has to go
    // through the write() functions.
    offset_ += b.size();
}

int PdfWriter::newObject()
{
    // Reserves a number, counted from 1, without writing anything. Other objects can refer to it
    // at once, but it must be passed to beginObject() before finish() writes the table, where -1
    // would be no valid offset.
    offsets_.push_back(-1);
    return static_cast<int>(offsets_.size());
}

void PdfWriter::beginObject(int n)
{
    // Records where the object starts. Object n is entry n - 1, because number 0 belongs to the
    // table's free entry. The caller writes the body and "endobj" before starting another object.
    offsets_[static_cast<size_t>(n - 1)] = offset_;
    write(QByteArray::number(n) + " 0 obj\n");
}

void PdfWriter::write(const char *data, size_t size)
{
    errno = 0;
    if (file_.write(data, static_cast<qint64>(size)) != static_cast<qint64>(size))
        markFailed();
    offset_ += static_cast<qint64>(size);
}

// A compressed stream object.
void PdfWriter::writeStream(int object, const QByteArray &dictionaryEntries, const char *data, size_t size)
{
    // The data is compressed first because /Length comes ahead of it in the file. Nothing between
    // here and the write of z may call deflate(), since z points into the shared buffer.
    const QByteArray &z = deflate(data, size);
    beginObject(object);
    write("<< /Length " + QByteArray::number(z.size()) + " /Filter /FlateDecode" + dictionaryEntries + " >>\nstream\n");
    write(z);
    write("\nendstream\nendobj\n");
}

void PdfWriter::open(const QString &path)
{
    path_ = path;
    file_.setFileName(path);
    if (path.isEmpty())
        throw ReportError(QStringLiteral("Não foi possível gravar o PDF: nenhum nome de arquivo foi dado"));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        markFailed();
        throwFailure();
    }
    // The second line is a PDF comment of bytes above 127, which marks the file as binary for
    // programs that would otherwise treat it as text.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    // The order matters: the references "1 0 R" and "2 0 R" are literal text in the catalog, page
    // dictionaries and trailer. Object 2 is written only in finish(), when the pages are known.
    const int catalog = newObject();   // 1
    const int pages = newObject();     // 2
    Q_UNUSED(pages);
    beginObject(catalog);
    write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
}


int PdfWriter::imageObject(const QImage &src)
{
    // The key identifies the image's shared pixel data, so copies of one QImage become one object,
    // while the same picture decoded twice is written twice.
    auto it = images_.constFind(src.cacheKey());
    if (it != images_.constEnd())
        return *it;
    // Composite on white, 8-bit RGB.
    QImage img(src.size(), QImage::Format_RGB888);
    img.fill(Qt::white);
    {
        QImage argb = src.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y) {
            const QRgb *in = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            uchar *out = img.scanLine(y);
            for (int x = 0; x < img.width(); ++x) {
                const int a = qAlpha(in[x]);
                // Blends each channel with white by its alpha. Black at alpha 128 gives (0 * 128 +
                // 255 * 127) / 255 = 127, a mid grey; fully transparent pixels turn white.
                out[3 * x] = static_cast<uchar>((qRed(in[x]) * a + 255 * (255 - a)) / 255);
                out[3 * x + 1] = static_cast<uchar>((qGreen(in[x]) * a + 255 * (255 - a)) / 255);
                out[3 * x + 2] = static_cast<uchar>((qBlue(in[x]) * a + 255 * (255 - a)) / 255);
            }
        }
    }
    QByteArray raw;
    raw.reserve(img.width() * img.height() * 3);
    // Rows are copied one by one because QImage pads each to a multiple of four bytes: a row 5
    // pixels wide holds 15 bytes of colour in 16, and the padding must not reach the PDF.
    for (int y = 0; y < img.height(); ++y)
        raw.append(reinterpret_cast<const char *>(img.constScanLine(y)), img.width() * 3);
    const QByteArray z = deflate(raw.constData(), static_cast<size_t>(raw.size()));   // copy: written later
    // Written at once, in the middle of a page. That is possible because the page's own content is
    // still in memory and no other object is open.
    const int n = newObject();
    beginObject(n);
    write("<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(img.width()) + " /Height "
          + QByteArray::number(img.height()) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length "
          + QByteArray::number(z.size()) + " >>\nstream\n");
    write(z);
    write("\nendstream\nendobj\n");
    images_.insert(src.cacheKey(), n);
    return n;
}

// A face embedded in the document: the characters used so far, each with its own CID (so that two
// characters drawn with the same glyph still read back as themselves).
struct PdfWriter::EmbeddedFont {
    quint8 face = 0;
    int object = 0;   // the Type0 font
    // A direct table for the first 65536 code points, with 0 for "not used yet"; the rarer ones
    // above go into the map. The three vectors below run in step, indexed by CID.
    std::vector<quint16> cidOfBmp = std::vector<quint16>(0x10000, 0);
    std::unordered_map<char32_t, quint16> cidOfAstral;
    std::vector<quint16> glyphOfCid{0};   // CID 0 is .notdef
    std::vector<char32_t> unicodeOfCid{0};
    std::vector<float> advanceOfCid{0};

    // Returns the character's CID, giving out the next free one on first use: the first character
    // drawn in the face gets 1, the second 2. The glyph and advance recorded are those of that
    // first use.
    quint16 cid(char32_t c, const GlyphRef &g)
    {
        quint16 *slot = nullptr;
        if (c < 0x10000) {
            slot = &cidOfBmp[c];
        } else {
            auto it = cidOfAstral.find(c);
            if (it != cidOfAstral.end())
                return it->second;
            slot = &cidOfAstral[c];
        }
        if (*slot)
            return *slot;
        if (glyphOfCid.size() >= 0xFFFF)   // not reachable with real text; keeps the CIDs in range
            return 0;
        *slot = static_cast<quint16>(glyphOfCid.size());
        glyphOfCid.push_back(g.glyph);
        unicodeOfCid.push_back(c);
        advanceOfCid.push_back(g.advance);
        return *slot;
    }
};

namespace {

const char kHex[] = "0123456789ABCDEF";

void hex4(std::string &out, unsigned v)
{
    char b[4] = {kHex[(v >> 12) & 15], kHex[(v >> 8) & 15], kHex[(v >> 4) & 15], kHex[v & 15]};
    out.append(b, 4);
}

void hex4(QByteArray &out, unsigned v)
{
    char b[4] = {kHex[(v >> 12) & 15], kHex[(v >> 8) & 15], kHex[(v >> 4) & 15], kHex[v & 15]};
    out.append(b, 4);
}

// UTF-16BE of a code point as hex (a surrogate pair beyond the BMP).
void utf16Hex(QByteArray &out, char32_t c)
{
    if (c < 0x10000) {
        hex4(out, c);
    } else {
        // For example U+1F600 becomes D83DDE00.
        hex4(out, QChar::highSurrogate(c));
        hex4(out, QChar::lowSurrogate(c));
    }
}

// A text string for the information dictionary: UTF-16BE with its byte order mark, in hex.
QByteArray infoText(const QString &s)
{
    QByteArray out = "<FEFF";
    forEachCodePoint(s, [&](char32_t c) { utf16Hex(out, c); });
    out += '>';
    return out;
}

QByteArray pdfDate(const QDateTime &when)
{
    // An unset creation time stands for now.
    const QDateTime t = when.isValid() ? when : QDateTime::currentDateTime();
    const int offset = t.offsetFromUtc() / 60;
    QByteArray d = "(D:" + t.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    if (offset == 0) {
        d += "Z";
    } else {
        d += offset > 0 ? '+' : '-';
        // The offset is written as hours and minutes, each followed by an apostrophe: 180 minutes
        // behind UTC gives -03'00'.
        d += QByteArray::number(std::abs(offset) / 60).rightJustified(2, '0') + '\'';
        d += QByteArray::number(std::abs(offset) % 60).rightJustified(2, '0') + '\'';
    }
    return d + ')';
}

} // namespace

// What the page's content stream has set so far, so that each operator is written only on a change.
struct PdfWriter::ContentState {
    // These starting values stand for "nothing set", so the first item of a page writes its font,
    // size and line width.
    bool inText = false;
    int font = -1;         // face index
    double size = -1;
    QRgb fill = 0x12345678, stroke = 0x12345678;
    double lineWidth = -1;
};

PdfWriter::EmbeddedFont &PdfWriter::fontFor(quint8 face)
{
    // fonts_ is indexed by face number, so faces skipped so far stay null. The records live on the
    // heap and do not move when the vector grows.
    if (fonts_.size() <= face)
        fonts_.resize(static_cast<size_t>(face) + 1);
    auto &f = fonts_[face];
    if (!f) {
        f = std::make_unique<EmbeddedFont>();
        f->face = face;
        // Only the number is taken now, so that pages can refer to the font; finish() writes the
        // object once all its characters are known.
        f->object = newObject();
    }
    if (std::find(pageFonts_.begin(), pageFonts_.end(), face) == pageFonts_.end())
        pageFonts_.push_back(face);
    return *f;
}

void PdfWriter::endText(ContentState &st)
{
    if (st.inText) {
        content_ += "ET\n";
        st.inText = false;
    }
}

// A text run: BT..ET kept open across runs; a clipped run has a q..Q of its own.
void PdfWriter::textItem(const Item &it, double H, ContentState &st)
{
    std::string &c = content_;
    const FontSpec &fs = metrics_.requested(it.font);
    const int style = metrics_.style(it.font);
    if (it.clipped) {
        // An open text object has to end first, as "q" and the clip path are not allowed inside
        // one.
        endText(st);
        c += "q ";
        // PDF counts y upwards from the bottom of the page and names a rectangle by its lower left
        // corner. On a page 842 high, a box at y 100 with height 20 starts at 842 - 100 - 20 =
        // 722.
        rectPath(c, it.clipX, H - it.clipY - it.clipH, it.clipW, it.clipH);
        c += " W n\n";
    }
    if (!st.inText) {
        c += "BT\n";
        st.inText = true;
        // Forgetting the font makes the next character select it again, and with that fontFor()
        // lists it among the page's resources.
        st.font = -1;
    }
    if (it.color != st.fill) {
        color(c, it.color, "rg");
        st.fill = it.color;
    }
    // An absolute text matrix for each item, so its position does not depend on where the previous
    // text ended.
    c += "1 0 0 1 ";
    num(c, it.x);
    c += ' ';
    num(c, H - it.y);
    c += " Tm";
    // Runs of one face: each Tj goes on where the previous one ended.
    bool inRun = false;
    forEachCodePoint(it.text, [&](char32_t ch) {
        const GlyphRef &g = faces_.glyph(style, ch);
        if (g.face == FontFaces::kNoFace)
            return;
        // A change of face or size closes the open hex string, since Tf cannot stand inside it. No
        // position is needed after it: the reader moves on by the widths from writeFont(), which
        // are the same advances the layout used.
        if (g.face != st.font || fs.size != st.size) {
            if (inRun)
                c += "> Tj";
            inRun = false;
            fontFor(g.face);   // registers it on this page
            c += " /F";
            c += std::to_string(g.face);
            c += ' ';
            num(c, fs.size);
            c += " Tf";
            st.font = g.face;
            st.size = fs.size;
        }
        EmbeddedFont &f = *fonts_[g.face];
        if (!inRun) {
            c += " <";
            inRun = true;
        }
        // Each character is a two-byte CID, four hex digits, as the font's Identity-H encoding
        // expects.
        hex4(c, f.cid(ch, g));
    });
    if (inRun)
        c += "> Tj";
    c += '\n';
    if (it.clipped) {
        c += "ET Q\n";
        // "Q" undoes the colour and font set since "q", so what was tracked no longer holds, and
        // the next item has to set everything afresh.
        st = ContentState{};
    }
}

void PdfWriter::lineItem(const Item &it, double H, ContentState &st)
{
    std::string &c = content_;
    if (it.color != st.stroke) {
        color(c, it.color, "RG");
        st.stroke = it.color;
    }
    if (it.lineWidth != st.lineWidth) {
        num(c, it.lineWidth);
        c += " w\n";
        st.lineWidth = it.lineWidth;
    }
    num(c, it.x);
    c += ' ';
    // Both ends are flipped to count from the page's bottom; h is subtracted again because the
    // second end lies that much further down.
    num(c, H - it.y);
    c += " m ";
    num(c, it.x + it.w);
    c += ' ';
    num(c, H - it.y - it.h);
    c += " l S\n";
}

void PdfWriter::rectItem(const Item &it, double H, ContentState &st)
{
    std::string &c = content_;
    if (it.color != st.fill) {
        color(c, it.color, "rg");
        st.fill = it.color;
    }
    rectPath(c, it.x, H - it.y - it.h, it.w, it.h);
    c += " f\n";
}

// An image of the page's list, written once per document; `usedImages` collects the page's XObjects.
void PdfWriter::imageItem(const Item &it, const Page &page, std::vector<int> &usedImages)
{
    // A missing image is skipped before anything is written to the content stream.
    if (it.image < 0 || it.image >= static_cast<int>(page.images.size()))
        return;
    std::string &c = content_;
    const double H = page.height;
    const int obj = imageObject(page.images[static_cast<size_t>(it.image)]);
    if (std::find(usedImages.begin(), usedImages.end(), obj) == usedImages.end())
        usedImages.push_back(obj);
    // Images fill a unit square, so the matrix scales it to w by h and moves it to the lower left
    // corner. The q..Q pair confines the matrix to this image and sets no colour, so the tracked
    // state stays true.
    c += "q ";
    num(c, it.w);
    c += " 0 0 ";
    num(c, it.h);
    c += ' ';
    num(c, it.x);
    c += ' ';
    num(c, H - it.y - it.h);
    c += " cm /Im";
    c += std::to_string(obj);
    c += " Do Q\n";
}

// The page dictionary: size, the fonts and images of its content, the content stream.
void PdfWriter::pageObject(const Page &page, int contents, const std::vector<int> &usedImages)
{
    const int pageObj = newObject();
    beginObject(pageObj);
    QByteArray p = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    num(p, page.width);
    p += ' ';
    num(p, page.height);
    p += "] /Resources << /Font << ";
    // These objects may not be in the file yet. Each number was reserved by fontFor() and is
    // filled in by finish().
    for (quint8 face : pageFonts_)
        p += "/F" + QByteArray::number(face) + ' ' + QByteArray::number(fonts_[face]->object) + " 0 R ";
    p += ">>";
    if (!usedImages.empty()) {
        p += " /XObject << ";
        for (int obj : usedImages)
            p += "/Im" + QByteArray::number(obj) + ' ' + QByteArray::number(obj) + " 0 R ";
        p += ">>";
    }
    p += " >> /Contents " + QByteArray::number(contents) + " 0 R >>\nendobj\n";
    write(p);
    // The page tree lists the pages in this order, so it is the order of the addPage() calls.
    pages_.push_back(pageObj);
}

void PdfWriter::addPage(const Page &page)
{
    content_.clear();
    pageFonts_.clear();
    const double H = page.height;
    ContentState st;
    std::vector<int> usedImages;
    for (const Item &it : page.items) {
        if (it.kind == Item::Kind::Text) {
            // Leaves the text object open, so that neighbouring text items share one BT..ET.
            // Lines, rectangles and images must be outside it, hence the endText() for them below.
            textItem(it, H, st);
            continue;
        }
        endText(st);
        switch (it.kind) {
        case Item::Kind::Line:
            lineItem(it, H, st);
            break;
        case Item::Kind::Rect:
            rectItem(it, H, st);
            break;
        case Item::Kind::Image:
            imageItem(it, page, usedImages);
            break;
        default:
            break;
        }
    }
    endText(st);

    const int contents = newObject();
    writeStream(contents, QByteArray(), content_.data(), content_.size());
    pageObject(page, contents, usedImages);
    // Writes only note a failure; checking once per page stops a long report on a full disk
    // without a test after every write.
    if (failed_)
        throwFailure();
}

// The Type0 font, its CIDFontType2 descendant, descriptor, subset font file, CID-to-glyph map and
// ToUnicode map.
void PdfWriter::writeFont(EmbeddedFont &f)
{
    const FontFace &face = faces_.face(f.face);
    std::vector<unsigned> glyphs(f.glyphOfCid.begin(), f.glyphOfCid.end());
    // Characters with the same glyph have CIDs of their own, so glyph numbers can repeat here; the
    // subset needs each once. Glyph 0 is included through CID 0.
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    const QByteArray program = face.subset(glyphs);
    if (program.isEmpty())
        throw ReportError(QStringLiteral("Cannot embed the font \"%1\" in the PDF file \"%2\"").arg(face.path(), path_));
    // Subset tag: six capitals from the glyph set.
    size_t h = std::hash<std::string>()(face.postscriptName().toStdString());
    // Mixing in the glyph numbers gives subsets with different glyphs different tags in nearly
    // every case, so that readers do not take one for the other.
    for (unsigned g : glyphs)
        h = h * 1000003u ^ g;
    QByteArray name(6, 'A');
    for (int i = 0; i < 6; ++i, h /= 26)
        name[i] = static_cast<char>('A' + h % 26);
    name += '+' + face.postscriptName().toLatin1();

    const int cidFont = newObject(), descriptor = newObject(), file = newObject(), cidToGid = newObject(),
              toUnicode = newObject();
    beginObject(f.object);
    write("<< /Type /Font /Subtype /Type0 /BaseFont /" + name + " /Encoding /Identity-H /DescendantFonts ["
          + QByteArray::number(cidFont) + " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>\nendobj\n");

    beginObject(cidFont);
    QByteArray d = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
                   + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
                   + QByteArray::number(descriptor) + " 0 R /CIDToGIDMap " + QByteArray::number(cidToGid) + " 0 R /DW ";
    // Advances are fractions of the font size and PDF widths are thousandths of it: 0.556 becomes
    // 556. /DW covers any CID not listed.
    num(d, face.advance(0) * 1000);
    d += " /W [0 [";
    for (size_t i = 0; i < f.advanceOfCid.size(); ++i) {
        // CID 0 has only a placeholder advance, so its width comes from the face. The line breaks
        // just keep the lines short.
        num(d, (i == 0 ? face.advance(0) : f.advanceOfCid[i]) * 1000.0);
        d += (i % 16 == 15) ? '\n' : ' ';
    }
    d += "]] >>\nendobj\n";
    write(d);

    beginObject(descriptor);
    const auto &bb = face.boundingBox();
    int flags = 32;   // nonsymbolic
    if (face.italic())
        flags |= 64;
    QByteArray fd = "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + QByteArray::number(flags) + " /FontBBox ["
                    + QByteArray::number(bb[0]) + ' ' + QByteArray::number(bb[1]) + ' ' + QByteArray::number(bb[2]) + ' '
                    + QByteArray::number(bb[3]) + "] /ItalicAngle ";
    num(fd, face.italicAngle());
    fd += " /Ascent ";
    num(fd, face.ascent() * 1000);
    fd += " /Descent ";
    // Negated because PDF gives the descent as a height, which is below zero under the baseline.
    num(fd, -face.descent() * 1000);
    fd += " /CapHeight ";
    num(fd, face.capHeight() * 1000);
    fd += QByteArray(" /StemV ") + (face.bold() ? "120" : "80") + " /FontFile2 " + QByteArray::number(file) + " 0 R >>\nendobj\n";
    write(fd);

    writeStream(file, " /Length1 " + QByteArray::number(program.size()), program.constData(), static_cast<size_t>(program.size()));

    std::string map;
    map.reserve(f.glyphOfCid.size() * 2);
    // Two bytes per CID, high byte first, holding the face's own glyph number; the subset
    // therefore has to keep the original glyph numbering.
    for (quint16 g : f.glyphOfCid) {
        map += static_cast<char>(g >> 8);
        map += static_cast<char>(g & 0xff);
    }
    writeStream(cidToGid, QByteArray(), map.data(), map.size());

    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const size_t count = f.unicodeOfCid.size() - 1;
    // A bfchar block may hold at most 100 entries. 250 characters give blocks of 100, 100 and 50,
    // starting at CIDs 1, 101 and 201; CID 0 stands for no character and is left out.
    for (size_t first = 1; first <= count; first += 100) {
        const size_t n = std::min<size_t>(100, count - first + 1);
        cmap += QByteArray::number(static_cast<qulonglong>(n)) + " beginbfchar\n";
        for (size_t cid = first; cid < first + n; ++cid) {
            cmap += '<';
            hex4(cmap, static_cast<unsigned>(cid));
            cmap += "> <";
            utf16Hex(cmap, f.unicodeOfCid[cid]);
            cmap += ">\n";
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    writeStream(toUnicode, QByteArray(), cmap.constData(), static_cast<size_t>(cmap.size()));
}

void PdfWriter::finish()
{
    // Fonts come last because any page may add characters to them. Entries of unused faces are
    // null.
    for (auto &f : fonts_)
        if (f)
            writeFont(*f);
    // Fills in the number reserved by open(), now that all the page objects are known.
    beginObject(2);
    QByteArray kids = "<< /Type /Pages /Count " + QByteArray::number(static_cast<qint64>(pages_.size())) + " /Kids [";
    for (size_t i = 0; i < pages_.size(); ++i) {
        kids += QByteArray::number(pages_[i]) + " 0 R";
        kids += (i % 10 == 9) ? '\n' : ' ';
    }
    kids += "] >>\nendobj\n";
    write(kids);
    const int info = newObject();
    beginObject(info);
    QByteArray i = "<< /Producer (korva report)";
    if (!info_.title.isEmpty())
        i += " /Title " + infoText(info_.title);
    if (!info_.author.isEmpty())
        i += " /Author " + infoText(info_.author);
    i += " /CreationDate " + pdfDate(info_.created) + " >>\nendobj\n";
    write(i);
    // Taken before the table is written, as startxref must point at its first byte.
    const qint64 xref = offset_;
    QByteArray x = "xref\n0 " + QByteArray::number(static_cast<qint64>(offsets_.size() + 1)) + "\n0000000000 65535 f \n";
    char buf[32];
    for (qint64 off : offsets_) {
        // Each entry has to be exactly 20 bytes, the space before the line break included, because
        // readers find an object's entry by multiplication.
        std::snprintf(buf, sizeof buf, "%010lld 00000 n \n", static_cast<long long>(off));
        x += buf;
    }
    x += "trailer\n<< /Size " + QByteArray::number(static_cast<qint64>(offsets_.size() + 1)) + " /Root 1 0 R /Info "
         + QByteArray::number(info) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    write(x);
    errno = 0;
    if (!file_.flush())
        markFailed();
    file_.close();
    // An error that shows up only on closing counts too, unless an earlier one is already
    // recorded.
    if (!failed_ && file_.error() != QFileDevice::NoError)
        markFailed();
    if (failed_)
        throwFailure();
}

void PdfWriter::markFailed()
{
    // Only the first failure's reason is kept; those that follow are usually its consequences.
    if (!failed_)
        errno_ = errno;
    failed_ = true;
}

void PdfWriter::throwFailure() const
{
    throw ReportError(QStringLiteral("Não foi possível gravar o PDF %1: %2")
                          .arg(path_, db::writeFailureReason(errno_, &file_, QFileInfo(path_).absolutePath())));
}

} // namespace report

