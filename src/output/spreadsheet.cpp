#include "output/spreadsheet.h"

#include "db/atomic_file.h"
#include "db/format.h"
#include "db/query.h"

#include <QFile>
#include <QStringEncoder>
#include <QTextStream>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <xlsxwriter.h>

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

class Workbook {
public:
    explicit Workbook(const QString &path) : file_(path)
    {
        // Written beside the target and moved into place by close(): an interrupted export leaves
        // the previous file as it was.
        if (!file_.open())
            throw SpreadsheetError(QStringLiteral("Não foi possível criar a planilha %1: %2").arg(path, file_.errorString()));
        const QByteArray name = QFile::encodeName(file_.tempPath());
        lxw_workbook_options opt{};
        opt.constant_memory = LXW_TRUE;
        wb_ = workbook_new_opt(name.constData(), &opt);
        if (!wb_)
            throw SpreadsheetError(QStringLiteral("Não foi possível criar a planilha %1").arg(path));
        path_ = path;
    }
    ~Workbook()
    {
        if (wb_)
            workbook_close(wb_);   // an unfinished workbook is still released
    }
    lxw_workbook *get() { return wb_; }
    lxw_worksheet *addSheet(const QString &name)
    {
        const QByteArray n = name.toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb_, name.isEmpty() ? nullptr : n.constData());
        if (!ws)
            throw SpreadsheetError(QStringLiteral("Não foi possível criar a planilha %1").arg(path_));
        return ws;
    }
    lxw_format *dateFormat(const char *pattern)
    {
        lxw_format *f = workbook_add_format(wb_);
        format_set_num_format(f, pattern);
        return f;
    }
    void close()
    {
        const lxw_error err = workbook_close(wb_);
        wb_ = nullptr;
        if (err != LXW_NO_ERROR)
            throw SpreadsheetError(QStringLiteral("Erro ao gravar %1: %2").arg(path_, QString::fromUtf8(lxw_strerror(err))));
        if (!file_.commit())
            throw SpreadsheetError(QStringLiteral("Erro ao gravar %1: %2").arg(path_, file_.errorString()));
    }

private:
    db::AtomicFile file_;
    lxw_workbook *wb_ = nullptr;
    QString path_;
};

void check(lxw_error err, const QString &path)
{
    if (err != LXW_NO_ERROR)
        throw SpreadsheetError(QStringLiteral("Erro ao gravar %1: %2").arg(path, QString::fromUtf8(lxw_strerror(err))));
}

bool hasTime(double days) { return std::abs(days - std::floor(days)) > 1e-9; }

// Rows of cells waiting to be written: numbers as they are, texts as UTF-8 in one buffer.
struct Batch {
    struct Cell {
        lxw_row_t row;
        lxw_col_t col;
        lxw_format *format;   // numbers: date formats; texts: unused
        bool text;
        double number;
        size_t offset;        // texts: where the NUL-terminated text starts in `texts`
    };
    std::vector<Cell> cells;
    std::string texts;
    int rows = 0;

    void number(lxw_row_t r, lxw_col_t c, double v, lxw_format *f = nullptr) { cells.push_back({r, c, f, false, v, 0}); }
    void text(lxw_row_t r, lxw_col_t c, const QString &s, QStringEncoder &utf8)
    {
        if (s.isEmpty())
            return;   // an empty text is an empty cell
        const size_t at = texts.size();
        texts.resize(at + size_t(utf8.requiredSpace(s.size())) + 1);
        char *end = utf8.appendToBuffer(texts.data() + at, s);
        *end++ = '\0';
        texts.resize(size_t(end - texts.data()));
        cells.push_back({r, c, nullptr, true, 0, at});
    }
    void clear()
    {
        cells.clear();
        texts.clear();
        rows = 0;
    }
};

// Writes the cells of one worksheet on a thread of its own while the caller reads the next rows
// from the database, which takes about as long: libxlsxwriter's formatting of every cell then
// costs the run no time of its own. At most a few batches wait, so memory stays flat.
class SheetWriter {
public:
    static constexpr int kRowsPerBatch = 256;
    static constexpr size_t kBatchesWaiting = 4;

    SheetWriter(lxw_worksheet *ws, const QString &path) : ws_(ws), path_(path), thread_([this] { run(); }) {}
    ~SheetWriter()
    {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    SheetWriter(const SheetWriter &) = delete;
    SheetWriter &operator=(const SheetWriter &) = delete;

    // The batch being filled by the caller.
    Batch &batch() { return filling_; }
    // Ends a row; hands the batch over when it is full.
    void endRow()
    {
        if (++filling_.rows >= kRowsPerBatch)
            send();
    }
    // Every row handed over and written; SpreadsheetError when a write failed.
    void finish()
    {
        send();
        std::unique_lock lock(m_);
        changed_.wait(lock, [&] { return (waiting_.empty() && !busy_) || err_ != LXW_NO_ERROR; });
        check(err_, path_);
    }

private:
    void send()
    {
        if (filling_.cells.empty()) {
            filling_.rows = 0;
            return;
        }
        std::unique_lock lock(m_);
        changed_.wait(lock, [&] { return waiting_.size() < kBatchesWaiting || err_ != LXW_NO_ERROR; });
        check(err_, path_);
        waiting_.push_back(std::move(filling_));
        if (!spare_.empty()) {
            filling_ = std::move(spare_.back());
            spare_.pop_back();
        } else {
            filling_ = Batch{};
        }
        filling_.clear();
        lock.unlock();
        changed_.notify_all();
    }

    void run()
    {
        std::unique_lock lock(m_);
        for (;;) {
            changed_.wait(lock, [&] { return stop_ || !waiting_.empty(); });
            if (stop_)
                return;
            Batch b = std::move(waiting_.front());
            waiting_.pop_front();
            busy_ = true;
            lock.unlock();
            lxw_error err = LXW_NO_ERROR;
            for (const Batch::Cell &c : b.cells) {
                err = c.text ? worksheet_write_string(ws_, c.row, c.col, b.texts.data() + c.offset, nullptr)
                             : worksheet_write_number(ws_, c.row, c.col, c.number, c.format);
                if (err != LXW_NO_ERROR)
                    break;
            }
            lock.lock();
            busy_ = false;
            if (err != LXW_NO_ERROR && err_ == LXW_NO_ERROR)
                err_ = err;
            if (spare_.size() < kBatchesWaiting)
                spare_.push_back(std::move(b));
            changed_.notify_all();
            if (err_ != LXW_NO_ERROR)
                return;
        }
    }

    lxw_worksheet *ws_;
    QString path_;
    Batch filling_;
    std::mutex m_;
    std::condition_variable changed_;
    std::deque<Batch> waiting_;
    std::vector<Batch> spare_;
    bool busy_ = false;
    bool stop_ = false;
    lxw_error err_ = LXW_NO_ERROR;
    std::thread thread_;   // last: starts once the members above exist
};

} // namespace

void writeXlsxTyped(db::Query &q, const QString &path, const RowProgress &progress)
{
    Workbook wb(path);
    lxw_worksheet *ws = wb.addSheet(QStringLiteral("Relatório"));
    wb.addSheet(QString());   // the second, empty worksheet
    lxw_format *dateFmt = wb.dateFormat("dd/mm/yyyy");
    lxw_format *dateTimeFmt = wb.dateFormat("dd/mm/yyyy hh:mm:ss");

    toFirst(q);
    const int n = q.fieldCount();
    QStringEncoder utf8(QStringEncoder::Utf8);
    SheetWriter writer(ws, path);
    Batch *b = &writer.batch();
    for (int c = 0; c < n; ++c)
        b->text(0, lxw_col_t(c), q.field(c).displayName(), utf8);
    writer.endRow();
    lxw_row_t row = 1;
    for (; !q.eof(); q.next(), ++row) {
        b = &writer.batch();
        for (int c = 0; c < n; ++c) {
            const db::Field &f = q.field(c);
            const lxw_col_t col = lxw_col_t(c);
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
                    b->number(row, col, d, hasTime(d) ? dateTimeFmt : dateFmt);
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
    wb.close();
}

void writeXlsxFromText(db::Query &q, const QString &path, int numeroTotalColunas, const RowProgress &progress)
{
    Workbook wb(path);
    lxw_worksheet *ws = wb.addSheet(QString());
    lxw_format *dateFmt = wb.dateFormat("dd/mm/yyyy");
    lxw_format *dateTimeFmt = wb.dateFormat("dd/mm/yyyy hh:mm:ss");

    toFirst(q);
    // More columns than fields would read past the record: the record's fields are the limit.
    const int n = numeroTotalColunas > 0 ? std::min(numeroTotalColunas, q.fieldCount()) : q.fieldCount();
    std::vector<double> widths(size_t(std::max(n, 0)), LXW_DEF_COL_WIDTH);
    QStringEncoder utf8(QStringEncoder::Utf8);
    {
        SheetWriter writer(ws, path);
        lxw_row_t r = 1;   // 1-based record number; the cell goes to row r (0-based), under the header
        for (; !q.eof(); q.next(), ++r) {
            Batch &b = writer.batch();
            if (r == 1) {
                // The header goes with the first record (rows are written in order).
                for (int c = 0; c < n; ++c) {
                    const QString name = q.field(c).displayName();
                    if (widths[c] < name.size())
                        widths[c] = name.size() + 3;
                    b.text(0, lxw_col_t(c), name, utf8);
                }
            }
            for (int c = 0; c < n; ++c) {
                const db::Field &f = q.field(c);
                const lxw_col_t col = lxw_col_t(c);
                const QString text = f.asString();
                if (!f.isNull() && widths[c] < text.size())
                    widths[c] = text.size() + 10;
                if (const std::optional<double> num = db::strToFloat(text)) {
                    b.number(r, col, *num);
                } else if (const std::optional<double> d = db::strToDateTime(text)) {
                    b.number(r, col, *d, hasTime(*d) ? dateTimeFmt : dateFmt);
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
        if (widths[c] != LXW_DEF_COL_WIDTH)
            check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr), path);
    wb.close();
}

namespace {
QString csvField(const QString &s)
{
    if (!s.contains(QLatin1Char(';')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n'))
        && !s.contains(QLatin1Char('\r')))
        return s;
    QString t = s;
    t.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}
} // namespace

void writeCsv(db::Query &q, const QString &path, const RowProgress &progress)
{
    db::AtomicFile target(path);   // moved into place only when complete
    if (!target.open())
        throw SpreadsheetError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, target.errorString()));
    QFile file(target.tempPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw SpreadsheetError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    toFirst(q);
    const int n = q.fieldCount();
    QStringList cells;
    for (int c = 0; c < n; ++c)
        cells << csvField(q.field(c).displayName());
    out << cells.join(QLatin1Char(';')) << "\r\n";
    qint64 rows = 0;
    for (; !q.eof(); q.next()) {
        cells.clear();
        for (int c = 0; c < n; ++c)
            cells << csvField(q.field(c).displayText());
        out << cells.join(QLatin1Char(';')) << "\r\n";
        if (progress)
            progress(++rows);
    }
    out.flush();
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw SpreadsheetError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
    if (!target.commit())
        throw SpreadsheetError(QStringLiteral("Não foi possível gravar %1: %2").arg(path, target.errorString()));
}

} // namespace output
