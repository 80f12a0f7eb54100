#pragma once
// A streaming XLSX writer. A worksheet's cells are formatted into SpreadsheetML text as they come
// and deflated straight away into a file beside the target (memory stays flat in rows); worksheets
// never asked for stay empty. close() puts the zip together: each written worksheet's head (which
// holds the dimension and the column widths, known only at the end) and tail are deflated on their
// own and joined around the body's deflated bytes as one zip entry, its CRC combined from the three
// parts. Errors are SpreadsheetError; an unfinished workbook leaves no file behind.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace output::xlsx {

inline constexpr uint32_t kMaxRows = 1048576;     // rows of a worksheet
inline constexpr uint32_t kMaxColumns = 16384;    // columns of a worksheet
inline constexpr double kDefaultColumnWidth = 8.43;

enum class NumFormat : uint8_t { None, Date, DateTime };

// The Office theme every workbook carries.
extern const char *const kTheme;

// Appends `utf8` to `out` as XML element text: &, < and > as entities; characters XML forbids
// (controls other than tab and line feed, U+FFFE, U+FFFF) as _xHHHH_, as spreadsheet programs read
// them; a literal "_xHHHH_" keeps its underscore as _x005F_ so that it reads back as written.
void appendEscaped(std::string &out, std::string_view utf8);

// Raw deflate of one piece of data, ended by Z_SYNC_FLUSH (more may follow) or by Z_FINISH.
struct Deflated {
    std::string bytes;
    uint32_t crc = 0;
    uint64_t size = 0;   // uncompressed
};
Deflated deflateRaw(std::string_view data, int level, bool last);

// The cell styles of a workbook: one per number format, numbered in the order of first use across
// its worksheets (0: no format).
class NumFormats {
public:
    uint8_t styleOf(NumFormat format);
    const std::vector<NumFormat> &used() const { return used_; }

private:
    uint8_t style_[3] = {0, 0, 0};
    std::vector<NumFormat> used_;
};

// The cells of one worksheet, in row order. Used by one thread at a time.
class SheetData {
public:
    // Deflates at `level` into a file beside `target`; number formats take their styles from `formats`.
    SheetData(const QString &target, int level, NumFormats &formats);
    ~SheetData();
    SheetData(const SheetData &) = delete;
    SheetData &operator=(const SheetData &) = delete;

    void number(uint32_t row, uint32_t col, double value, NumFormat format = NumFormat::None);
    void text(uint32_t row, uint32_t col, std::string_view utf8);   // an empty text writes nothing
    // Ends the last row and the body's deflate stream (Z_SYNC_FLUSH); flushes the spool file.
    void finish();

    bool empty() const { return maxRow_ < 0; }
    std::string dimension() const;
    uint32_t crc() const { return crc_; }
    uint64_t size() const { return in_; }
    uint64_t compressedSize() const { return out_; }
    QString spoolPath() const;

private:
    void cellStart(uint32_t row, uint32_t col);
    void deflatePending(int flush);
    [[noreturn]] void fail(const QString &why) const;
    QString spoolFailure(int savedErrno) const;

    struct Impl;
    std::unique_ptr<Impl> d_;
    std::string xml_;                      // text not yet deflated
    std::vector<std::string> colNames_;    // "A", "B", ... as far as used
    char rowText_[12] = {};
    size_t rowLen_ = 0;
    int64_t curRow_ = -1;
    int64_t minRow_ = -1, maxRow_ = -1, minCol_ = -1, maxCol_ = -1;
    NumFormats &formats_;
    uint32_t crc_ = 0;
    uint64_t in_ = 0, out_ = 0;
    QString target_;
};

// A workbook of named worksheets: the first one's cells streamed through data(), any other's
// through sheet(index) (written one after the other); a worksheet never asked for stays empty.
class Workbook {
public:
    // `sheetNames`: one per worksheet; an empty name becomes "SheetN".
    Workbook(const QString &path, const QStringList &sheetNames);
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    SheetData &data() { return sheet(0); }
    // The cells of worksheet `index` (0-based, below the number of names).
    SheetData &sheet(int index);
    void setColumnWidth(uint32_t col, double width) { setColumnWidth(0, col, width); }
    void setColumnWidth(int sheet, uint32_t col, double width);
    // Writes the zip beside the target and moves it into place. SheetData::finish() must have run
    // for every worksheet asked for.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

} // namespace output::xlsx
