#include "output/spreadsheet.h"

#include "db/atomic_file.h"
#include "db/format.h"
#include "db/query.h"

#include <QFile>
#include <QTextStream>
#include <cmath>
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

void writeString(lxw_worksheet *ws, lxw_row_t r, lxw_col_t c, const QString &s, const QString &path)
{
    if (s.isEmpty())
        return;   // an empty text is an empty cell
    const QByteArray u = s.toUtf8();
    check(worksheet_write_string(ws, r, c, u.constData(), nullptr), path);
}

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
    for (int c = 0; c < n; ++c)
        writeString(ws, 0, lxw_col_t(c), q.field(c).displayName(), path);
    lxw_row_t row = 1;
    for (; !q.eof(); q.next(), ++row) {
        for (int c = 0; c < n; ++c) {
            const db::Field &f = q.field(c);
            const lxw_col_t col = lxw_col_t(c);
            if (!f.isNull()) {
                switch (f.dataType()) {
                case db::FieldType::Float:
                    check(worksheet_write_number(ws, row, col, f.asFloat(), nullptr), path);
                    continue;
                case db::FieldType::Integer:
                    check(worksheet_write_number(ws, row, col, double(f.asInteger()), nullptr), path);
                    continue;
                case db::FieldType::Date:
                case db::FieldType::DateTime: {
                    const double d = f.asDateTime();
                    check(worksheet_write_number(ws, row, col, d, hasTime(d) ? dateTimeFmt : dateFmt), path);
                    continue;
                }
                default:
                    break;
                }
            }
            writeString(ws, row, col, f.displayText(), path);
        }
        if (progress)
            progress(qint64(row));
    }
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
    lxw_row_t r = 1;   // 1-based record number; the cell goes to row r (0-based), under the header
    for (; !q.eof(); q.next(), ++r) {
        if (r == 1) {
            // The header goes with the first record (rows are written in order).
            for (int c = 0; c < n; ++c) {
                const QString name = q.field(c).displayName();
                if (widths[c] < name.size())
                    widths[c] = name.size() + 3;
                writeString(ws, 0, lxw_col_t(c), name, path);
            }
        }
        for (int c = 0; c < n; ++c) {
            const db::Field &f = q.field(c);
            const lxw_col_t col = lxw_col_t(c);
            const QString text = f.asString();
            if (!f.isNull() && widths[c] < text.size())
                widths[c] = text.size() + 10;
            if (const std::optional<double> num = db::strToFloat(text)) {
                check(worksheet_write_number(ws, r, col, *num, nullptr), path);
            } else if (const std::optional<double> d = db::strToDateTime(text)) {
                check(worksheet_write_number(ws, r, col, *d, hasTime(*d) ? dateTimeFmt : dateFmt), path);
            } else {
                writeString(ws, r, col, text, path);
            }
        }
        if (progress)
            progress(qint64(r));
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
