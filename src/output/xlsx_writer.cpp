/*
 * Turns cells into worksheet XML and packs the sheets and their companion parts into an XLSX zip,
 * without holding the rows. SheetData appends cells to a small buffer, deflates it piece by piece
 * into a spool file beside the target, and keeps the running CRC and sizes. Workbook::close() then
 * writes the zip with ZipOut, joining a separately deflated head and tail around the spooled bytes
 * as they are. The sheets share one NumFormats, whose order of first use gives the style numbers
 * that close() writes out. Rows must come grouped and ascending, and finish() must run on each
 * opened sheet before close(), which does not call it.
 */
#include "output/xlsx_writer.h"

#include "db/atomic_file.h"
#include "output/spreadsheet.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <zlib.h>

namespace output::xlsx {

namespace {

constexpr size_t kPendingXml = 128 * 1024;   // text deflated in pieces of about this size
constexpr size_t kOutChunk = 256 * 1024;
// The tests use >=, so this value itself is refused too: all ones in a 32-bit zip field marks that
// the real number is in the 64-bit extension.
constexpr uint64_t kZipLimit = 0xFFFFFFFFu;    // sizes and offsets of a zip without its 64-bit extension
constexpr int kSmallPartLevel = 6;
// The worksheet's body: zlib's level 2 deflates 66 MB of sheet XML in about a third of level 6's
// time, for a file about a quarter larger (level 1 is no faster and larger still).
constexpr int kSheetLevel = 2;

QString tooLarge(const QString &path)
{
    return QStringLiteral("Erro ao gravar %1: a planilha passa do tamanho máximo de um arquivo XLSX (4 GB)").arg(path);
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Bytes that need a look: &, <, >, controls, '_' (a literal _xHHHH_), 0xEF (U+FFFE, U+FFFF).
struct SpecialBytes {
    // Indexed by the unsigned byte, so ordinary text costs appendEscaped() one lookup per byte and
    // is copied in long runs.
    bool v[256] = {};
    constexpr SpecialBytes()
    {
        // Tab and newline may stand raw in XML text. A carriage return may not: an XML parser
        // would hand it back as a newline, so it is escaped like the other controls.
        for (int c = 0; c < 0x20; ++c)
            v[c] = c != '\t' && c != '\n';
        // 0xEF begins the UTF-8 form of U+F000 to U+FFFF, most of it ordinary text;
        // appendEscaped() looks at the next two bytes before it replaces anything.
        v[int('&')] = v[int('<')] = v[int('>')] = v[int('_')] = v[0xEF] = true;
    }
};
constexpr SpecialBytes kSpecial;

// Writes the low 16 bits of `code` as four upper-case digits: 0x0B gives _x000B_. Spreadsheet
// programs decode this form, while XML itself has no way to carry such characters.
void appendHexEscape(std::string &out, unsigned code)
{
    static const char hex[] = "0123456789ABCDEF";
    const char e[7] = {'_', 'x', hex[(code >> 12) & 15], hex[(code >> 8) & 15], hex[(code >> 4) & 15], hex[code & 15], '_'};
    out.append(e, 7);
}

// For values inside double quotes. appendEscaped() leaves the quote character alone, so it is
// replaced here, in a second pass: done first, the ampersand of its entity would be escaped again.
std::string attr(const QString &s)
{
    std::string out;
    appendEscaped(out, s.toUtf8().toStdString());
    std::string q;
    for (char c : out) {
        if (c == '"')
            q += "&quot;";
        else
            q += c;
    }
    return q;
}

// Takes a zero-based column. The letters count from 1 with no zero digit, hence the c - 1 in both
// places: 25 gives Z, 26 gives AA, and 27 (c = 28) gives B, then c = 1 gives A in front, so AB.
std::string columnName(uint32_t col)
{
    std::string s;
    for (uint32_t c = col + 1; c > 0; c = (c - 1) / 26)
        s.insert(s.begin(), char('A' + (c - 1) % 26));
    return s;
}

// Low byte first, as zip fields are stored, whatever the byte order of the machine. Through putU32
// the value 0x04034b50 comes out as the bytes 50 4B 03 04.
void putU16(std::string &s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void putU32(std::string &s, uint32_t v)
{
    putU16(s, v & 0xFFFF);
    putU16(s, v >> 16);
}

} // namespace

// `run` marks the first byte not yet copied. Plain bytes only move `p`; when something must be
// replaced, the run before it is appended in one go and `run` moves past the replaced bytes.
void appendEscaped(std::string &out, std::string_view s)
{
    const char *p = s.data(), *end = p + s.size(), *run = p;
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!kSpecial.v[c])
            continue;
        const char *replace = nullptr;
        size_t skip = 1;
        switch (c) {
        case '&': replace = "&amp;"; break;
        case '<': replace = "&lt;"; break;
        case '>': replace = "&gt;"; break;
        // A literal _x0041_ in the data would be shown as the letter A, so its first underscore is
        // escaped, giving _x005F_x0041_. An underscore that does not begin such a seven-byte
        // pattern stays in the run.
        case '_':
            if (end - p >= 7 && p[1] == 'x' && isHex(p[2]) && isHex(p[3]) && isHex(p[4]) && isHex(p[5]) && p[6] == '_')
                replace = "_x005F_";
            break;
        // EF BF BE is U+FFFE and EF BF BF is U+FFFF, which XML 1.0 does not allow. Two bytes are
        // skipped here and the third by the loop. Other characters that begin with EF stay in the
        // run.
        case 0xEF:
            if (end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBF
                && (static_cast<unsigned char>(p[2]) == 0xBE || static_cast<unsigned char>(p[2]) == 0xBF)) {
                out.append(run, size_t(p - run));
                appendHexEscape(out, static_cast<unsigned char>(p[2]) == 0xBE ? 0xFFFE : 0xFFFF);
                p += 2;
                run = p + 1;
            }
            continue;
        default:   // a control character
            out.append(run, size_t(p - run));
            appendHexEscape(out, c);
            run = p + 1;
            continue;
        }
        if (!replace)
            continue;
        out.append(run, size_t(p - run));
        out.append(replace);
        run = p + skip;
    }
    out.append(run, size_t(end - run));
}

// Deflates a part held in memory with a single deflate() call, so the output buffer has to be
// large enough from the start. With `last` false the result can be followed by more deflate data.
Deflated deflateRaw(std::string_view data, int level, bool last)
{
    Deflated r;
    z_stream z{};
    // The negative window size asks zlib for raw deflate data without its own header and checksum;
    // a zip entry keeps its CRC in the entry's header instead.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw SpreadsheetError(QStringLiteral("Erro ao gravar a planilha: compressão indisponível"));
    // deflateBound() gives the bound for a stream ended with Z_FINISH; the 16 bytes leave room for
    // the empty block that Z_SYNC_FLUSH adds.
    r.bytes.resize(deflateBound(&z, uLong(data.size())) + 16);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(r.bytes.data());
    z.avail_out = uInt(r.bytes.size());
    // Z_FINISH marks the last block, where a reader stops. Z_SYNC_FLUSH ends on a whole byte
    // without that mark, which is what lets writeSheet() put another piece right behind.
    deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    r.bytes.resize(r.bytes.size() - z.avail_out);
    deflateEnd(&z);
    // Both values describe the data before compression, as the zip headers need.
    r.crc = uint32_t(crc32(0, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size())));
    r.size = data.size();
    return r;
}

// ---------------------------------------------------------------------------------------------
// SheetData

struct SheetData::Impl {
    z_stream z{};
    bool zOpen = false;
    QTemporaryFile spool;
    std::string out;   // deflated bytes not yet written to the spool
};

// Numbers formats in order of first use, from 1, because style 0 is the default cell style; 0 in
// style_ therefore means not numbered yet. If Date is the first format used it gets 1, the next
// new one 2, and Date keeps 1 afterwards. Workbook::close() must list the styles in this same
// order.
uint8_t NumFormats::styleOf(NumFormat format)
{
    uint8_t &s = style_[size_t(format)];
    if (s == 0) {
        used_.push_back(format);
        s = uint8_t(used_.size());
    }
    return s;
}

// The spool lies in the target's directory under a hidden name: for x.xlsx it is .x.xlsx, six
// random characters and .sheet. While close() copies it, that directory holds the compressed rows
// twice, in the spool and in the new workbook.
SheetData::SheetData(const QString &target, int level, NumFormats &formats)
    : d_(std::make_unique<Impl>()), formats_(formats), target_(target)
{
    const QFileInfo fi(target);
    d_->spool.setFileTemplate(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX.sheet"));
    if (!d_->spool.open())
        throw SpreadsheetError(QStringLiteral("Não foi possível criar a planilha %1: %2")
                                   .arg(target, db::writeFailureReason(errno, &d_->spool, fi.absolutePath())));
    db::registerTempFile(d_->spool.fileName());   // removed by the signal handler too
    if (deflateInit2(&d_->z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        fail(QStringLiteral("compressão indisponível"));
    d_->zOpen = true;
    // The size is tested after a cell has been appended, so the buffer goes past kPendingXml by up
    // to one cell; the spare 64 KB usually saves it from growing.
    xml_.reserve(kPendingXml + 64 * 1024);
    d_->out.resize(kOutChunk);
}

SheetData::~SheetData()
{
    // Done while the spool still has its name. The file itself is deleted by QTemporaryFile when
    // d_ is destroyed, after this body.
    db::unregisterTempFile(d_->spool.fileName());
    if (d_->zOpen)
        deflateEnd(&d_->z);
}

QString SheetData::spoolPath() const { return d_->spool.fileName(); }

QString SheetData::spoolFailure(int savedErrno) const
{
    return db::writeFailureReason(savedErrno, &d_->spool, QFileInfo(target_).absolutePath());
}

void SheetData::fail(const QString &why) const
{
    throw SpreadsheetError(QStringLiteral("Erro ao gravar %1: %2").arg(target_, why));
}

// Moves the buffered XML through zlib into the spool. CRC and length are taken from the plain XML,
// so they have to be updated before the buffer is cleared. An empty buffer is fine and still
// carries out the flush asked for.
void SheetData::deflatePending(int flush)
{
    z_stream &z = d_->z;
    crc_ = uint32_t(crc32(crc_, reinterpret_cast<const Bytef *>(xml_.data()), uInt(xml_.size())));
    in_ += xml_.size();
    // Counts only the body; ZipOut::begin() tests the total again with head and tail added.
    if (in_ >= kZipLimit)
        throw SpreadsheetError(tooLarge(target_));
    z.next_in = reinterpret_cast<Bytef *>(xml_.data());
    z.avail_in = uInt(xml_.size());
    // A full output buffer means zlib may hold more, so the loop goes on until some room is left.
    // With Z_NO_FLUSH zlib may also keep everything back and return nothing, hence the n > 0 test.
    do {
        z.next_out = reinterpret_cast<Bytef *>(d_->out.data());
        z.avail_out = uInt(d_->out.size());
        deflate(&z, flush);
        const qint64 n = qint64(d_->out.size() - z.avail_out);
        // Cleared first, so that a write that fails without setting errno is not explained by an
        // older, unrelated error.
        errno = 0;
        if (n > 0 && d_->spool.write(d_->out.data(), n) != n)
            fail(spoolFailure(errno));
        out_ += uint64_t(n);
    } while (z.avail_out == 0);
    xml_.clear();
}

// Opens a cell and leaves its tag unfinished, so that the caller can add attributes. Row and
// column count from zero. A change of row closes the open one for good: going back to an earlier
// row would write it a second time.
void SheetData::cellStart(uint32_t row, uint32_t col)
{
    if (int64_t(row) != curRow_) {
        if (curRow_ >= 0)
            xml_ += "</row>";
        curRow_ = row;
        // The row number is kept as text because each cell of the row repeats it in its reference,
        // such as B12.
        rowLen_ = size_t(std::to_chars(rowText_, rowText_ + sizeof rowText_, row + 1).ptr - rowText_);
        xml_ += "<row r=\"";
        xml_.append(rowText_, rowLen_);
        xml_ += "\">";
        // The first row seen is taken as the smallest and the latest as the largest, which holds
        // only for ascending rows. Columns are compared both ways, since the first cells of a row
        // may be missing.
        if (minRow_ < 0)
            minRow_ = row;
        maxRow_ = row;
    }
    // Names are made once and kept. A first cell in column 2 adds A, B and C, so the index always
    // equals the column.
    if (col >= colNames_.size()) {
        for (uint32_t c = uint32_t(colNames_.size()); c <= col; ++c)
            colNames_.push_back(columnName(c));
    }
    if (minCol_ < 0 || int64_t(col) < minCol_)
        minCol_ = col;
    if (int64_t(col) > maxCol_)
        maxCol_ = col;
    xml_ += "<c r=\"";
    xml_ += colNames_[col];
    xml_.append(rowText_, rowLen_);
    xml_ += '"';
}

void SheetData::number(uint32_t row, uint32_t col, double value, NumFormat format)
{
    // The shortest text that reads back as the same double; whole numbers and the usual range
    // without an exponent.
    char buf[40];
    const double mag = std::abs(value);
    // The 1e18 limit keeps the cast inside int64_t. 1500000.0 becomes 1500000, -0.0 becomes 0, 0.1
    // stays 0.1, and 1e-7 takes the exponent form 1e-07. NaN and infinity fail the first test and
    // come out as words.
    const char *end = mag < 1e18 && value == std::trunc(value)
        ? std::to_chars(buf, buf + sizeof buf, int64_t(value)).ptr
        : std::to_chars(buf, buf + sizeof buf, value, mag >= 1e-5 && mag < 1e18 ? std::chars_format::fixed
                                                                                   : std::chars_format::scientific).ptr;
    if (!std::isfinite(value)) {   // no number a spreadsheet reads: the text
        text(row, col, std::string_view(buf, size_t(end - buf)));
        return;
    }
    // Only after the non-finite case has returned, because text() opens its own cell.
    cellStart(row, col);
    if (format != NumFormat::None) {
        const uint8_t s = formats_.styleOf(format);
        xml_ += " s=\"";
        // One character is enough only while the style number stays below 10.
        xml_ += char('0' + s);
        xml_ += '"';
    }
    xml_ += "><v>";
    xml_.append(buf, size_t(end - buf));
    xml_ += "</v></c>";
    if (xml_.size() >= kPendingXml)
        deflatePending(Z_NO_FLUSH);
}

// An empty text leaves no trace: no cell, no row, no change to dimension(). Text is stored in the
// cell itself, so no table of shared strings has to be kept in memory until the end.
void SheetData::text(uint32_t row, uint32_t col, std::string_view utf8)
{
    if (utf8.empty())
        return;
    cellStart(row, col);
    // Without the preserve attribute a reader may drop blanks at either end. The range from tab to
    // carriage return takes in newline, vertical tab and form feed. Reading front() and back()
    // relies on the empty check above.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    if (space(utf8.front()) || space(utf8.back()))
        xml_ += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    else
        xml_ += " t=\"inlineStr\"><is><t>";
    appendEscaped(xml_, utf8);
    xml_ += "</t></is></c>";
    if (xml_.size() >= kPendingXml)
        deflatePending(Z_NO_FLUSH);
}

// Ends the rows but not the XML: writeSheet() adds the closing tags. The sync flush pushes out
// what zlib still holds and stops on a whole byte; ending the stream here would make readers stop
// before the tail.
void SheetData::finish()
{
    if (curRow_ >= 0)
        xml_ += "</row>";
    curRow_ = -1;
    deflatePending(Z_SYNC_FLUSH);
    errno = 0;
    // QFile buffers its writes, so a full disk may show only now. writeSheet() also opens the
    // spool by name through another handle and would miss bytes still in this buffer.
    if (!d_->spool.flush())
        fail(spoolFailure(errno));
}

// Known only after the last row, which is why the sheet's head is built after its body. Rows 0 to
// 9 with columns 0 to 3 give A1:D10, a single cell just its own name, and a sheet without cells
// A1.
std::string SheetData::dimension() const
{
    if (maxRow_ < 0)
        return "A1";
    std::string first = columnName(uint32_t(minCol_)) + std::to_string(minRow_ + 1);
    if (minRow_ == maxRow_ && minCol_ == maxCol_)
        return first;
    return first + ':' + columnName(uint32_t(maxCol_)) + std::to_string(maxRow_ + 1);
}

// ---------------------------------------------------------------------------------------------
// Workbook

namespace {

constexpr const char *kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char *kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char *kDocRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char *kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char *kPageMargins
    = "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>";

// A zip file written front to back; entries deflated, dated 1980-01-01.
class ZipOut {
public:
    // `file` is the path written to, `target` the one named in error messages; close() passes the
    // temporary file and the final workbook.
    ZipOut(const QString &file, const QString &target) : f_(file), target_(target)
    {
        if (!f_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            fail(errno);
    }
    void entry(const std::string &name, std::string_view data)
    {
        const Deflated d = deflateRaw(data, kSmallPartLevel, true);
        begin(name, d.crc, d.bytes.size(), d.size);
        write(d.bytes);
    }
    // An entry whose deflated bytes the caller writes next with write().
    void begin(const std::string &name, uint32_t crc, uint64_t csize, uint64_t size)
    {
        // The header goes out before the data and is not revisited, so CRC and sizes must be exact
        // beforehand, and the caller must then write exactly `csize` bytes. The test also keeps
        // the 32-bit casts below from cutting anything off.
        if (csize >= kZipLimit || size >= kZipLimit || offset_ >= kZipLimit)
            throw SpreadsheetError(tooLarge(target_));
        std::string h;
        putU32(h, 0x04034b50);
        header(h, crc, csize, size, name);
        putU16(h, 0);   // extra field
        h += name;
        // Recorded before write(h) moves offset_, since the directory has to point at the start of
        // this header.
        central_.push_back({name, crc, uint32_t(csize), uint32_t(size), uint32_t(offset_)});
        write(h);
    }
    void write(std::string_view b)
    {
        errno = 0;
        if (f_.write(b.data(), qint64(b.size())) != qint64(b.size()))
            fail(errno);
        offset_ += b.size();
    }
    // Readers start from the end of a zip: the last record leads to this directory, and the
    // directory to the entries. Call it once, after the last entry's data.
    void finish()
    {
        const uint64_t start = offset_;
        std::string c;
        for (const Central &e : central_) {
            putU32(c, 0x02014b50);
            putU16(c, 20);   // made by
            header(c, e.crc, e.csize, e.size, e.name);
            putU16(c, 0);    // extra field
            putU16(c, 0);    // comment
            putU16(c, 0);    // disk
            putU16(c, 0);    // internal attributes
            putU32(c, 0);    // external attributes
            putU32(c, e.offset);
            c += e.name;
        }
        write(c);
        // Tested once the directory is written, so its start and its length both fit the 32-bit
        // fields of the end record.
        if (offset_ >= kZipLimit)
            throw SpreadsheetError(tooLarge(target_));
        std::string end;
        putU32(end, 0x06054b50);
        putU16(end, 0);
        putU16(end, 0);
        // The count is stored twice: entries on this disk and entries in all, equal in a zip of
        // one piece.
        putU16(end, unsigned(central_.size()));
        putU16(end, unsigned(central_.size()));
        putU32(end, uint32_t(offset_ - start));
        putU32(end, uint32_t(start));
        putU16(end, 0);
        write(end);
        errno = 0;
        if (!f_.flush())
            fail(errno);
        // close() returns nothing, so error() is asked for a failure that came up while closing.
        f_.close();
        if (f_.error() != QFileDevice::NoError)
            fail(errno);
    }
    [[noreturn]] void failReading(const QFile &part) const
    {
        throw SpreadsheetError(QStringLiteral("Erro ao gravar %1: %2").arg(target_, part.errorString()));
    }
    [[noreturn]] void fail(int savedErrno)
    {
        throw SpreadsheetError(QStringLiteral("Erro ao gravar %1: %2")
                                   .arg(target_, db::writeFailureReason(savedErrno, &f_, QFileInfo(target_).absolutePath())));
    }

private:
    // The run of fields that an entry's own header and its directory record have in common; the
    // callers write what differs before and after it.
    static void header(std::string &h, uint32_t crc, uint64_t csize, uint64_t size, const std::string &name)
    {
        putU16(h, 20);       // version needed
        putU16(h, 0);        // flags
        putU16(h, 8);        // deflate
        putU16(h, 0);        // time 00:00:00
        // Packed as years since 1980, then four bits of month and five of day: 0, 1 and 1 give 32
        // + 1 = 0x21.
        putU16(h, 0x21);     // date 1980-01-01
        putU32(h, crc);
        putU32(h, uint32_t(csize));
        putU32(h, uint32_t(size));
        putU16(h, unsigned(name.size()));
    }
    struct Central {
        std::string name;
        uint32_t crc, csize, size, offset;
    };
    QFile f_;
    QString target_;
    uint64_t offset_ = 0;
    std::vector<Central> central_;
};

// A streamed worksheet: its head (with the column widths) and tail around the body deflated while
// the rows came, as one entry.
void writeSheet(ZipOut &zip, const std::string &part, const SheetData &data, std::string head,
                const std::vector<std::pair<uint32_t, double>> &widths)
{
    auto num = [](auto v) { return std::to_string(v); };
    if (!widths.empty()) {
        head += "<cols>";
        for (const auto &[col, width] : widths) {
            // As spreadsheet programs store a width: whole pixels of a 7-pixel digit plus 5 of padding.
            const int pixels = width < 1 ? int(width * 12 + 0.5) : int(width * 7 + 0.5) + 5;
            // The stored width is the pixel count over 7, cut down to 1/256 steps. A width of 10
            // makes 70 + 5 = 75 pixels, and 75 / 7 * 256 = 2742.86 is cut to 2742, giving
            // 10.7109375. The two pixel formulas meet at width 1, with 12 pixels.
            const double stored = double(int(pixels / 7.0 * 256.0)) / 256.0;
            char buf[32];
            const std::string w(buf, size_t(std::to_chars(buf, buf + sizeof buf, stored).ptr - buf));
            head += "<col min=\"" + num(col + 1) + "\" max=\"" + num(col + 1) + "\" width=\"" + w + "\" customWidth=\"1\"/>";
        }
        head += "</cols>";
    }
    // A sheet without cells gets a self-closed element, so the tail must leave out the closing tag
    // in the same case.
    head += data.empty() ? "<sheetData/>" : "<sheetData>";
    const std::string tail = std::string(data.empty() ? "" : "</sheetData>") + kPageMargins + "</worksheet>";
    // Head, body and tail come from three separate compressors, yet form one valid stream: the
    // first two end in a sync flush, only the tail carries the final mark, and no piece refers
    // back to bytes of another.
    const Deflated h = deflateRaw(head, kSmallPartLevel, false);
    const Deflated t = deflateRaw(tail, kSmallPartLevel, true);
    const uint64_t size = h.size + data.size() + t.size;
    // Derives the CRC of the joined text from those of the pieces, without reading the body again.
    // It needs the plain length of the piece being added, and the order head, body, tail.
    uint32_t crc = uint32_t(crc32_combine(h.crc, data.crc(), z_off_t(data.size())));
    crc = uint32_t(crc32_combine(crc, t.crc, z_off_t(t.size)));

    zip.begin(part, crc, h.bytes.size() + data.compressedSize() + t.bytes.size(), size);
    zip.write(h.bytes);
    QFile body(data.spoolPath());
    if (!body.open(QIODevice::ReadOnly))
        zip.failReading(body);
    std::string chunk(kOutChunk, '\0');
    for (uint64_t left = data.compressedSize(); left > 0;) {
        const qint64 n = body.read(chunk.data(), qint64(std::min<uint64_t>(left, chunk.size())));
        // Covers a read error and a spool that ends too soon; in the second case the loop would
        // otherwise never finish.
        if (n <= 0)
            zip.failReading(body);
        zip.write(std::string_view(chunk.data(), size_t(n)));
        left -= uint64_t(n);
    }
    zip.write(t.bytes);
}

} // namespace

// names, sheets and widths run in parallel by sheet index. The formats belong to the workbook
// because it has a single styles part for all of its sheets.
struct Workbook::Impl {
    explicit Impl(const QString &target) : file(target), path(target) {}
    db::AtomicFile file;
    QString path;
    QStringList names;
    NumFormats formats;
    std::vector<std::unique_ptr<SheetData>> sheets;                    // one per name; null: empty
    std::vector<std::vector<std::pair<uint32_t, double>>> widths;     // one per name
};

Workbook::Workbook(const QString &path, const QStringList &sheetNames) : d_(std::make_unique<Impl>(path))
{
    // Written beside the target and moved into place by close(): an interrupted export leaves the
    // previous file as it was.
    if (!d_->file.open())
        throw SpreadsheetError(QStringLiteral("Não foi possível criar a planilha %1: %2").arg(path, d_->file.errorString()));
    // The number comes from the position, not from a count of unnamed sheets: an empty name,
    // "Dados" and another empty name give Sheet1, Dados and Sheet3.
    for (int i = 0; i < sheetNames.size(); ++i)
        d_->names << (sheetNames[i].isEmpty() ? QStringLiteral("Sheet%1").arg(i + 1) : sheetNames[i]);
    d_->sheets.resize(size_t(d_->names.size()));
    d_->widths.resize(size_t(d_->names.size()));
    // The first sheet is opened at once, so a spool that cannot be created fails here rather than
    // at the first row.
    sheet(0);
}

Workbook::~Workbook() = default;

// Opens the sheet on first use; one that is never asked for gets no spool and is written empty. An
// index out of range throws std::out_of_range. The reference lasts as long as the workbook, since
// the object is on the heap.
SheetData &Workbook::sheet(int index)
{
    std::unique_ptr<SheetData> &s = d_->sheets.at(size_t(index));
    if (!s)
        s = std::make_unique<SheetData>(d_->path, kSheetLevel, d_->formats);
    return *s;
}

// Only noted here and written by close(), so widths may be set after the rows, once the longest
// text is known. They are in characters.
void Workbook::setColumnWidth(int sheet, uint32_t col, double width)
{
    d_->widths.at(size_t(sheet)).emplace_back(col, width);
}

// Builds the small parts in memory, zips them with the sheets into the temporary file, and moves
// that into place last. An exception before commit() leaves the target as it was.
void Workbook::close()
{
    const QStringList &names = d_->names;
    const int sheets = int(names.size());
    const std::string decl = kXmlDecl;
    auto num = [](auto v) { return std::to_string(v); };

    std::string types = decl + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/theme/theme1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    for (int i = 1; i <= sheets; ++i)
        types += "<Override PartName=\"/xl/worksheets/sheet" + num(i)
            + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    types += "</Types>";

    const std::string rels = decl + "<Relationships xmlns=\"" + kRelsNs + "\">"
        "<Relationship Id=\"rId1\" Type=\"" + kDocRel + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
        "<Relationship Id=\"rId3\" Type=\"" + kDocRel + "/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>";

    std::string wbRels = decl + "<Relationships xmlns=\"" + kRelsNs + "\">";
    // Sheet i has relationship rId i, which the workbook part repeats in its sheet list; the two
    // loops must number alike. Theme and styles take the next two: with 2 sheets, rId3 and rId4.
    for (int i = 1; i <= sheets; ++i)
        wbRels += "<Relationship Id=\"rId" + num(i) + "\" Type=\"" + kDocRel + "/worksheet\" Target=\"worksheets/sheet" + num(i) + ".xml\"/>";
    wbRels += "<Relationship Id=\"rId" + num(sheets + 1) + "\" Type=\"" + kDocRel + "/theme\" Target=\"theme/theme1.xml\"/>";
    wbRels += "<Relationship Id=\"rId" + num(sheets + 2) + "\" Type=\"" + kDocRel + "/styles\" Target=\"styles.xml\"/></Relationships>";

    // Stops inside the quotes of the dimension, which differs from sheet to sheet; the loop over
    // the sheets adds the range and closes the tag.
    const std::string sheetOpen = decl + "<worksheet xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kDocRel + "\"><dimension ref=\"";
    const std::string sheetFormat = "<sheetFormatPr defaultRowHeight=\"15\"/>";

    std::string workbook = decl + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\"" + kDocRel + "\">"
        "<fileVersion appName=\"xl\" lastEdited=\"4\" lowestEdited=\"4\" rupBuild=\"4505\"/>"
        "<workbookPr defaultThemeVersion=\"124226\"/><bookViews><workbookView xWindow=\"240\" yWindow=\"15\" "
        "windowWidth=\"16095\" windowHeight=\"9660\"/></bookViews><sheets>";
    for (int i = 0; i < sheets; ++i)
        workbook += "<sheet name=\"" + attr(names[i]) + "\" sheetId=\"" + num(i + 1) + "\" r:id=\"rId" + num(i + 1) + "\"/>";
    workbook += "</sheets><calcPr calcId=\"124519\" fullCalcOnLoad=\"1\"/></workbook>";

    std::string styles = decl + "<styleSheet xmlns=\"" + kMainNs + "\">";
    const std::vector<NumFormat> &used = d_->formats.used();
    if (!used.empty()) {
        styles += "<numFmts count=\"" + num(used.size()) + "\">";
        // Ids below 164 are kept for built-in formats. The first format used becomes 164 and cell
        // style 1, the second 165 and cell style 2, matching the numbers styleOf() put into the
        // cells.
        for (size_t i = 0; i < used.size(); ++i)
            styles += "<numFmt numFmtId=\"" + num(164 + i) + "\" formatCode=\""
                + (used[i] == NumFormat::Date ? "dd/mm/yyyy" : "dd/mm/yyyy hh:mm:ss") + "\"/>";
        styles += "</numFmts>";
    }
    // The two fills are the ones spreadsheet programs expect in the first two places. The count of
    // cell styles is one more than the formats because of the default style 0.
    styles += "<fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/><name val=\"Calibri\"/><family val=\"2\"/>"
        "<scheme val=\"minor\"/></font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border><left/><right/><top/>"
        "<bottom/><diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"" + num(used.size() + 1) + "\">"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    for (size_t i = 0; i < used.size(); ++i)
        styles += "<xf numFmtId=\"" + num(164 + i) + "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
    styles += "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "<dxfs count=\"0\"/><tableStyles count=\"0\" defaultTableStyle=\"TableStyleMedium9\" "
        "defaultPivotStyle=\"PivotStyleLight16\"/></styleSheet>";

    const std::string now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toStdString();
    const std::string core = decl + "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
        "<dc:creator></dc:creator><cp:lastModifiedBy></cp:lastModifiedBy>"
        "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:created>"
        "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now + "</dcterms:modified></cp:coreProperties>";

    std::string app = decl + "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\"><Application>Microsoft Excel</Application>"
        "<DocSecurity>0</DocSecurity><ScaleCrop>false</ScaleCrop><HeadingPairs><vt:vector size=\"2\" baseType=\"variant\">"
        "<vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant><vt:variant><vt:i4>" + num(sheets) + "</vt:i4></vt:variant>"
        "</vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"" + num(sheets) + "\" baseType=\"lpstr\">";
    for (const QString &n : names)
        app += "<vt:lpstr>" + attr(n) + "</vt:lpstr>";
    app += "</vt:vector></TitlesOfParts><Company></Company><LinksUpToDate>false</LinksUpToDate><SharedDoc>false</SharedDoc>"
        "<HyperlinksChanged>false</HyperlinksChanged><AppVersion>12.0000</AppVersion></Properties>";

    ZipOut zip(d_->file.tempPath(), d_->path);
    zip.entry("[Content_Types].xml", types);
    zip.entry("_rels/.rels", rels);
    zip.entry("xl/_rels/workbook.xml.rels", wbRels);
    for (int i = 0; i < sheets; ++i) {
        const std::string part = "xl/worksheets/sheet" + num(i + 1) + ".xml";
        const std::string view = i == 0 ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                                        : "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>";
        // A sheet that was opened but got no cells also goes through writeSheet(), so its column
        // widths are kept; the other branch writes no widths.
        if (const SheetData *data = d_->sheets[size_t(i)].get())
            writeSheet(zip, part, *data, sheetOpen + data->dimension() + "\"/>" + view + sheetFormat, d_->widths[size_t(i)]);
        else
            zip.entry(part, sheetOpen + "A1\"/>" + view + sheetFormat + "<sheetData/>" + kPageMargins + "</worksheet>");
    }
    zip.entry("xl/workbook.xml", workbook);
    zip.entry("xl/theme/theme1.xml", kTheme);
    zip.entry("xl/styles.xml", styles);
    zip.entry("docProps/core.xml", core);
    zip.entry("docProps/app.xml", app);
    // Must come before commit(): it writes the directory, flushes and closes the file, so what is
    // moved into place is complete.
    zip.finish();
    if (!d_->file.commit())
        throw SpreadsheetError(QStringLiteral("Erro ao gravar %1: %2").arg(d_->path, d_->file.errorString()));
}

} // namespace output::xlsx
