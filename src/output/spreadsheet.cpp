#include "output/spreadsheet.h"

#include "db/atomic_file.h"
#include "db/format.h"
#include "db/query.h"
#include "output/xlsx_writer.h"
#include "report/worker_queue.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace output {

namespace {

// Positions the query on its first record without re-running a query that was just opened.
void toFirst(db::Query &q)
{
    if (!q.active())
        q.open();
    else if (q.recNo() != 1 || q.eof()) {   // a one-row result read to its end still stands on row 1
        if (q.uniDirectional()) {
            q.close();   // a forward-only query runs again from its start
            q.open();
        } else {
            q.first();
        }
    }
}

void checkRow(uint32_t row, const QString &path)
{
    if (row >= xlsx::kMaxRows)
        throw SpreadsheetError(QStringLiteral("Erro ao gravar %1: a planilha passa do limite de 1.048.576 linhas").arg(path));
}

void checkColumns(int n, const QString &path)
{
    if (n > int(xlsx::kMaxColumns))
        throw SpreadsheetError(QStringLiteral("Erro ao gravar %1: a planilha passa do limite de 16.384 colunas").arg(path));
}

bool hasTime(double days) { return std::abs(days - std::floor(days)) > 1e-9; }

xlsx::NumFormat dateFormat(double days) { return hasTime(days) ? xlsx::NumFormat::DateTime : xlsx::NumFormat::Date; }

// Rows of cells waiting to be written: numbers as they are, texts as UTF-8 in one buffer.
struct Batch {
    struct Cell {
        uint32_t row;
        uint32_t col;
        xlsx::NumFormat format;   // numbers only
        bool text;
        double number;
        size_t offset;            // texts: where the text starts in `texts`
        size_t length;
    };
    std::vector<Cell> cells;
    std::string texts;
    int rows = 0;

    void number(uint32_t r, uint32_t c, double v, xlsx::NumFormat f = xlsx::NumFormat::None)
    {
        cells.push_back({r, c, f, false, v, 0, 0});
    }
    void text(uint32_t r, uint32_t c, const QString &s, QStringEncoder &utf8)
    {
        if (s.isEmpty())
            return;   // an empty text is an empty cell
        const size_t at = texts.size();
        texts.resize(at + size_t(utf8.requiredSpace(s.size())));
        char *end = utf8.appendToBuffer(texts.data() + at, s);
        texts.resize(size_t(end - texts.data()));
        cells.push_back({r, c, xlsx::NumFormat::None, true, 0, at, texts.size() - at});
    }
    void clear()
    {
        cells.clear();
        texts.clear();
        rows = 0;
    }
};

// Writes the cells of the worksheet on a thread of its own while the caller reads the next rows
// from the database: the cells' XML and its compression cost the run little time of its own. At
// most a few batches wait, so memory stays flat.
class SheetWriter {
public:
    static constexpr int kRowsPerBatch = 256;
    static constexpr size_t kBatchesWaiting = 4;

    explicit SheetWriter(xlsx::SheetData &data) : data_(data), queue_(kBatchesWaiting, [this](Batch &b) { write(b); }) {}

    // The batch being filled by the caller.
    Batch &batch() { return filling_; }
    // Ends a row; hands the batch over when it is full.
    void endRow()
    {
        if (++filling_.rows >= kRowsPerBatch)
            send();
    }
    // Every row handed over and written, the worksheet's data ended; rethrows a failed write.
    void finish()
    {
        send();
        queue_.finish();
        data_.finish();
    }

private:
    void send()
    {
        if (filling_.cells.empty()) {
            filling_.rows = 0;
            return;
        }
        queue_.push(std::move(filling_));
        filling_ = queue_.spare();
        filling_.clear();
    }

    void write(const Batch &b)
    {
        for (const Batch::Cell &c : b.cells) {
            if (c.text)
                data_.text(c.row, c.col, std::string_view(b.texts.data() + c.offset, c.length));
            else
                data_.number(c.row, c.col, c.number, c.format);
        }
    }

    xlsx::SheetData &data_;
    Batch filling_;
    report::WorkerQueue<Batch> queue_;   // last: its thread starts once the members above exist
};

QStringList sheetNames(const QString &first, const QList<SheetTable> &more, bool emptySecond)
{
    QStringList names{first};
    if (more.isEmpty() && emptySecond)
        names << QString();
    for (const SheetTable &t : more)
        names << t.name;
    return names;
}

// The tables given whole, as worksheets 1, 2, ... of `wb`.
void writeTables(xlsx::Workbook &wb, const QList<SheetTable> &more)
{
    for (qsizetype i = 0; i < more.size(); ++i) {
        const int index = int(i + 1);
        xlsx::SheetData &sheet = wb.sheet(index);
        std::vector<double> widths;
        for (qsizetype r = 0; r < more[i].rows.size(); ++r) {
            const QList<db::Value> &row = more[i].rows[r];
            for (qsizetype c = 0; c < row.size(); ++c) {
                const db::Value &v = row[c];
                const uint32_t rr = uint32_t(r), cc = uint32_t(c);
                switch (v.type()) {
                case db::Value::Type::Null:
                case db::Value::Type::Blob:
                    break;
                case db::Value::Type::Integer:
                case db::Value::Type::Float:
                    sheet.number(rr, cc, v.toDouble());
                    break;
                case db::Value::Type::DateTime:
                    sheet.number(rr, cc, v.toDateTime(), dateFormat(v.toDateTime()));
                    break;
                case db::Value::Type::Text: {
                    const QString text = v.toText();
                    if (widths.size() <= size_t(c))
                        widths.resize(size_t(c) + 1, xlsx::kDefaultColumnWidth);
                    widths[size_t(c)] = std::max(widths[size_t(c)], std::min(double(text.size()) + 2, 100.0));
                    sheet.text(rr, cc, text.toStdString());
                    break;
                }
                }
            }
        }
        sheet.finish();
        for (size_t c = 0; c < widths.size(); ++c)
            if (widths[c] != xlsx::kDefaultColumnWidth)
                wb.setColumnWidth(index, uint32_t(c), widths[c]);
    }
}

} // namespace

void writeXlsxTyped(db::Query &q, const QString &path, const RowProgress &progress, const QList<SheetTable> &more)
{
    // Without further worksheets the second one stays empty.
    xlsx::Workbook wb(path, sheetNames(QStringLiteral("Relatório"), more, true));

    toFirst(q);
    const int n = q.fieldCount();
    checkColumns(n, path);
    QStringEncoder utf8(QStringEncoder::Utf8);
    {
        SheetWriter writer(wb.data());
        Batch *b = &writer.batch();
        for (int c = 0; c < n; ++c)
            b->text(0, uint32_t(c), q.field(c).displayName(), utf8);
        writer.endRow();
        uint32_t row = 1;
        for (; !q.eof(); q.next(), ++row) {
            checkRow(row, path);
            b = &writer.batch();
            for (int c = 0; c < n; ++c) {
                const db::Field &f = q.field(c);
                const uint32_t col = uint32_t(c);
                if (!f.isNull()) {
                    switch (f.dataType()) {
                    case db::FieldType::Float:
                        b->number(row, col, f.asFloat());
                        continue;
                    case db::FieldType::Integer:
                        b->number(row, col, double(f.asInteger()));
                        continue;
                    case db::FieldType::Date:
                    case db::FieldType::DateTime: {
                        const double d = f.asDateTime();
                        b->number(row, col, d, dateFormat(d));
                        continue;
                    }
                    default:
                        break;
                    }
                }
                b->text(row, col, f.displayText(), utf8);
            }
            writer.endRow();
            if (progress)
                progress(qint64(row));
        }
        writer.finish();
    }
    writeTables(wb, more);
    wb.close();
}

void writeXlsxFromText(db::Query &q, const QString &path, int numeroTotalColunas, const RowProgress &progress,
                       const QList<SheetTable> &more)
{
    xlsx::Workbook wb(path, sheetNames(QString(), more, false));

    toFirst(q);
    // More columns than fields would read past the record: the record's fields are the limit.
    const int n = numeroTotalColunas > 0 ? std::min(numeroTotalColunas, q.fieldCount()) : q.fieldCount();
    checkColumns(n, path);
    std::vector<double> widths(size_t(std::max(n, 0)), xlsx::kDefaultColumnWidth);
    QStringEncoder utf8(QStringEncoder::Utf8);
    {
        SheetWriter writer(wb.data());
        uint32_t r = 1;   // 1-based record number; the cell goes to row r (0-based), under the header
        for (; !q.eof(); q.next(), ++r) {
            checkRow(r, path);
            Batch &b = writer.batch();
            if (r == 1) {
                // The header goes with the first record (rows are written in order).
                for (int c = 0; c < n; ++c) {
                    const QString name = q.field(c).displayName();
                    if (widths[c] < name.size())
                        widths[c] = name.size() + 3;
                    b.text(0, uint32_t(c), name, utf8);
                }
            }
            for (int c = 0; c < n; ++c) {
                const db::Field &f = q.field(c);
                const uint32_t col = uint32_t(c);
                const QString text = f.asString();
                if (!f.isNull() && widths[c] < text.size())
                    widths[c] = text.size() + 10;
                if (const std::optional<double> num = db::strToFloat(text)) {
                    b.number(r, col, *num);
                } else if (const std::optional<double> d = db::strToDateTime(text)) {
                    b.number(r, col, *d, dateFormat(*d));
                } else {
                    b.text(r, col, text, utf8);
                }
            }
            writer.endRow();
            if (progress)
                progress(qint64(r));
        }
        writer.finish();
    }
    for (int c = 0; c < n; ++c)
        if (widths[c] != xlsx::kDefaultColumnWidth)
            wb.setColumnWidth(uint32_t(c), widths[c]);
    writeTables(wb, more);
    wb.close();
}

namespace {
// The pattern a number field is written with: its display format without the thousands separator,
// keeping the decimals and the sign (a spreadsheet reads "1731,632" as a number, "1.731,632" as text
// or as another number); none for a field written as its display text.
std::optional<QString> csvNumberPattern(const db::Field &f)
{
    const db::FieldType t = f.dataType();
    const bool number = t == db::FieldType::Integer || t == db::FieldType::Float || t == db::FieldType::BCD;
    if (!number || f.displayFormat().isEmpty())
        return std::nullopt;
    QStringList sections = f.displayFormat().split(QLatin1Char(';'));
    for (QString &section : sections) {   // ',' before the decimal point of a section is grouping
        const qsizetype dot = section.indexOf(QLatin1Char('.'));
        QString whole = dot < 0 ? section : section.left(dot);
        whole.remove(QLatin1Char(','));
        section = whole + (dot < 0 ? QString() : section.mid(dot));
    }
    return sections.join(QLatin1Char(';'));
}

QString csvText(const db::Field &f, const std::optional<QString> &numberPattern)
{
    if (!numberPattern || f.isNull())
        return f.displayText();
    return db::formatFloat(*numberPattern, f.asFloat());
}

// Appends a field, quoted (its quotes doubled) when it holds the separator, a quote or a line break.
void appendCsvField(QString &line, const QString &s)
{
    bool quote = false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == ';' || u == '"' || u == '\n' || u == '\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        line += s;
        return;
    }
    line += QLatin1Char('"');
    for (QChar c : s) {
        if (c == QLatin1Char('"'))
            line += QLatin1Char('"');
        line += c;
    }
    line += QLatin1Char('"');
}
} // namespace

void writeCsv(db::Query &q, const QString &path, const RowProgress &progress)
{
    db::AtomicFile target(path);   // moved into place only when complete
    if (!target.open())
        throw SpreadsheetError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, target.errorString()));
    QFile file(target.tempPath());
    const QString folder = QFileInfo(target.tempPath()).absolutePath();
    auto fail = [&](int savedErrno) {
        const QString why = db::writeFailureReason(savedErrno, &file, folder);
        file.close();
        target.discard();
        throw SpreadsheetError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, why));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        fail(errno);
    // Lines are gathered in a buffer written whole: every write is checked, a short one included.
    QByteArray buffer;
    constexpr qsizetype kChunk = 1 << 16;
    auto write = [&](bool all) {
        if (buffer.size() < (all ? 1 : kChunk))
            return;
        errno = 0;
        const qint64 n = file.write(buffer);
        if (n != buffer.size())
            fail(errno);
        buffer.clear();
    };
    toFirst(q);
    const int n = q.fieldCount();
    // Each line is gathered in one string (its storage kept from line to line), then encoded.
    QString line;
    auto endLine = [&] {
        line += QLatin1String("\r\n");
        buffer += line.toUtf8();
        line.resize(0);
    };
    for (int c = 0; c < n; ++c) {
        if (c > 0)
            line += QLatin1Char(';');
        appendCsvField(line, q.field(c).displayName());
    }
    endLine();
    std::vector<std::optional<QString>> patterns;   // each field's, worked out once
    for (int c = 0; c < n; ++c)
        patterns.push_back(csvNumberPattern(q.field(c)));
    qint64 rows = 0;
    for (; !q.eof(); q.next()) {
        for (int c = 0; c < n; ++c) {
            if (c > 0)
                line += QLatin1Char(';');
            appendCsvField(line, csvText(q.field(c), patterns[size_t(c)]));
        }
        endLine();
        write(false);
        if (progress)
            progress(++rows);
    }
    write(true);
    errno = 0;
    if (!file.flush() || file.error() != QFileDevice::NoError)
        fail(errno);
    file.close();
    if (file.error() != QFileDevice::NoError)
        fail(errno);
    if (!target.commit())
        throw SpreadsheetError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, target.errorString()));
}

} // namespace output
