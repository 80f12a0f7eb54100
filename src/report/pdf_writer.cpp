#include "report/pdf_writer.h"
#include "report/fonts.h"

#include <QImage>
#ifdef KORVA_REPORT_ZLIB
#include <zlib.h>
#endif
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace report {

namespace {

// Number with at most two decimals, no exponent, trailing zeros dropped.
template <typename Out>
void num(Out &out, double v)
{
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
    do {
        *--b = static_cast<char>('0' + ip % 10);
        ip /= 10;
    } while (ip);
    if (neg)
        *--b = '-';
    out.append(b, static_cast<size_t>(e - b));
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

// Unicode -> Windows-1252 for 0x80..0x9F.
const ushort kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

} // namespace

#ifdef KORVA_REPORT_ZLIB
struct PdfWriter::Deflater {
    z_stream zs{};
    bool ready = false;
    ~Deflater()
    {
        if (ready)
            deflateEnd(&zs);
    }
};
#else
struct PdfWriter::Deflater {};
#endif

PdfWriter::PdfWriter() : deflater_(std::make_unique<Deflater>()) {}

PdfWriter::~PdfWriter()
{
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
        deflateReset(&d.zs);
    }
    const uLong bound = deflateBound(&d.zs, static_cast<uLong>(size));
    if (static_cast<uLong>(zbuf_.size()) < bound)
        zbuf_.resize(static_cast<qsizetype>(bound));
    d.zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    d.zs.avail_in = static_cast<uInt>(size);
    d.zs.next_out = reinterpret_cast<Bytef *>(zbuf_.data());
    d.zs.avail_out = static_cast<uInt>(zbuf_.size());
    if (::deflate(&d.zs, Z_FINISH) != Z_STREAM_END)
        throw ReportError(QStringLiteral("PDF compression failed"));
    zout_ = QByteArray::fromRawData(zbuf_.constData(), static_cast<qsizetype>(d.zs.total_out));
#else
    zout_ = qCompress(reinterpret_cast<const uchar *>(data), static_cast<qsizetype>(size), 1).mid(4);
#endif
    return zout_;
}

namespace {
char toWinAnsi(ushort u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u && u != 0)
            return static_cast<char>(0x80 + i);
    return '?';
}

// Text as a PDF literal string body: WinAnsi bytes with ( ) \\ escaped.
void appendWinAnsi(std::string &out, const QString &text)
{
    for (QChar ch : text) {
        const char b = toWinAnsi(ch.unicode());
        if (b == '(' || b == ')' || b == '\\')
            out += '\\';
        out += b;
    }
}
} // namespace

QByteArray PdfWriter::winAnsi(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += static_cast<char>(u);
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i)
            if (kCp1252High[i] == u && u != 0) {
                b = static_cast<char>(0x80 + i);
                break;
            }
        out += b;
    }
    return out;
}

void PdfWriter::write(const QByteArray &b)
{
    if (file_.write(b) != b.size())
        failed_ = true;
    offset_ += b.size();
}

int PdfWriter::newObject()
{
    offsets_.push_back(-1);
    return static_cast<int>(offsets_.size());
}

void PdfWriter::beginObject(int n)
{
    offsets_[static_cast<size_t>(n - 1)] = offset_;
    write(QByteArray::number(n) + " 0 obj\n");
}

void PdfWriter::open(const QString &path)
{
    path_ = path;
    file_.setFileName(path);
    if (path.isEmpty() || !file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ReportError(QStringLiteral("Cannot write the PDF file \"%1\": %2")
                              .arg(path, path.isEmpty() ? QStringLiteral("no file name") : file_.errorString()));
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    const int catalog = newObject();   // 1
    const int pages = newObject();     // 2
    Q_UNUSED(pages);
    beginObject(catalog);
    write("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    static const char *names[4] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"};
    for (int i = 0; i < 4; ++i) {
        fontObj_[i] = newObject();
        beginObject(fontObj_[i]);
        write(QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /") + names[i]
              + " /Encoding /WinAnsiEncoding >>\nendobj\n");
    }
}

int PdfWriter::imageObject(const QImage &src)
{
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
                out[3 * x] = static_cast<uchar>((qRed(in[x]) * a + 255 * (255 - a)) / 255);
                out[3 * x + 1] = static_cast<uchar>((qGreen(in[x]) * a + 255 * (255 - a)) / 255);
                out[3 * x + 2] = static_cast<uchar>((qBlue(in[x]) * a + 255 * (255 - a)) / 255);
            }
        }
    }
    QByteArray raw;
    raw.reserve(img.width() * img.height() * 3);
    for (int y = 0; y < img.height(); ++y)
        raw.append(reinterpret_cast<const char *>(img.constScanLine(y)), img.width() * 3);
    const QByteArray z = deflate(raw.constData(), static_cast<size_t>(raw.size()));   // copy: written later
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

void PdfWriter::addPage(const Page &page)
{
    std::string &c = content_;
    c.clear();
    const double H = page.height;
    bool inText = false;
    int curFont = -1;
    QRgb curFill = 0x12345678, curStroke = 0x12345678;
    double curLw = -1;
    std::vector<int> usedImages;
    FontMetrics &fm = FontMetrics::instance();
    for (const Item &it : page.items) {
        if (it.kind == Item::Kind::Text) {
            if (!inText) {
                c += "BT\n";
                inText = true;
                curFont = -1;
            }
            if (it.font != curFont) {
                const FontSpec &fs = fm.requested(it.font);
                const int face = (fs.bold ? 1 : 0) + (fs.italic ? 2 : 0);
                c += "/F";
                c += static_cast<char>('1' + face);
                c += ' ';
                num(c, fs.size);
                c += " Tf\n";
                curFont = it.font;
            }
            if (it.color != curFill) {
                color(c, it.color, "rg");
                curFill = it.color;
            }
            c += "1 0 0 1 ";
            num(c, it.x);
            c += ' ';
            num(c, H - it.y);
            c += " Tm (";
            appendWinAnsi(c, it.text);
            c += ") Tj\n";
            continue;
        }
        if (inText) {
            c += "ET\n";
            inText = false;
        }
        switch (it.kind) {
        case Item::Kind::Line:
            if (it.color != curStroke) {
                color(c, it.color, "RG");
                curStroke = it.color;
            }
            if (it.lineWidth != curLw) {
                num(c, it.lineWidth);
                c += " w\n";
                curLw = it.lineWidth;
            }
            num(c, it.x);
            c += ' ';
            num(c, H - it.y);
            c += " m ";
            num(c, it.x + it.w);
            c += ' ';
            num(c, H - it.y - it.h);
            c += " l S\n";
            break;
        case Item::Kind::Rect:
            if (it.color != curFill) {
                color(c, it.color, "rg");
                curFill = it.color;
            }
            num(c, it.x);
            c += ' ';
            num(c, H - it.y - it.h);
            c += ' ';
            num(c, it.w);
            c += ' ';
            num(c, it.h);
            c += " re f\n";
            break;
        case Item::Kind::Image: {
            if (it.image < 0 || it.image >= static_cast<int>(page.images.size()))
                break;
            const int obj = imageObject(page.images[static_cast<size_t>(it.image)]);
            if (std::find(usedImages.begin(), usedImages.end(), obj) == usedImages.end())
                usedImages.push_back(obj);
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
            break;
        }
        default:
            break;
        }
    }
    if (inText)
        c += "ET\n";

    const QByteArray &z = deflate(c.data(), c.size());
    const int contents = newObject();
    beginObject(contents);
    write("<< /Length " + QByteArray::number(z.size()) + " /Filter /FlateDecode >>\nstream\n");
    write(z);
    write("\nendstream\nendobj\n");

    const int pageObj = newObject();
    beginObject(pageObj);
    QByteArray p = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    num(p, page.width);
    p += ' ';
    num(p, page.height);
    p += "] /Resources << /Font << ";
    for (int i = 0; i < 4; ++i)
        p += "/F" + QByteArray::number(i + 1) + ' ' + QByteArray::number(fontObj_[i]) + " 0 R ";
    p += ">>";
    if (!usedImages.empty()) {
        p += " /XObject << ";
        for (int obj : usedImages)
            p += "/Im" + QByteArray::number(obj) + ' ' + QByteArray::number(obj) + " 0 R ";
        p += ">>";
    }
    p += " >> /Contents " + QByteArray::number(contents) + " 0 R >>\nendobj\n";
    write(p);
    pages_.push_back(pageObj);
    if (failed_)
        throw ReportError(QStringLiteral("Cannot write the PDF file \"%1\": %2").arg(path_, file_.errorString()));
}

void PdfWriter::finish()
{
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
    write("<< /Producer (korva report) >>\nendobj\n");
    const qint64 xref = offset_;
    QByteArray x = "xref\n0 " + QByteArray::number(static_cast<qint64>(offsets_.size() + 1)) + "\n0000000000 65535 f \n";
    char buf[32];
    for (qint64 off : offsets_) {
        std::snprintf(buf, sizeof buf, "%010lld 00000 n \n", static_cast<long long>(off));
        x += buf;
    }
    x += "trailer\n<< /Size " + QByteArray::number(static_cast<qint64>(offsets_.size() + 1)) + " /Root 1 0 R /Info "
         + QByteArray::number(info) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    write(x);
    if (!file_.flush())
        failed_ = true;
    file_.close();
    if (failed_)
        throw ReportError(QStringLiteral("Cannot write the PDF file \"%1\": %2").arg(path_, file_.errorString()));
}

} // namespace report
