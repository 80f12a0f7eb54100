// The XLSX writers' files read back by an independent consumer (openpyxl), checked for zip
// integrity (unzip -t), and their failures: too many rows, a full disk.

#include "output/spreadsheet.h"

#include "db/database.h"
#include "db/error.h"
#include "db/format.h"
#include "db/query.h"

#include "../support/sqlite_file.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// Dumps every cell of every worksheet as JSON: value (texts unescaped from _xHHHH_ as spreadsheet
// programs read them, dates in ISO form, numbers as repr), type, number format; and the custom
// column widths.
const char *const kDump = R"(
import json, sys, datetime, openpyxl
from openpyxl.utils.escape import unescape
wb = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames, "cells": {}, "widths": {}}
ws = wb.worksheets[int(sys.argv[2]) if len(sys.argv) > 2 else 0]
for row in ws.iter_rows():
    for c in row:
        if c.value is None:
            continue
        v = c.value
        if isinstance(v, datetime.datetime):
            v = v.isoformat()
        elif isinstance(v, str):
            v = unescape(v)
        else:
            v = repr(v)
        out["cells"][c.coordinate] = {"v": v, "t": c.data_type, "f": c.number_format}
for key, dim in ws.column_dimensions.items():
    if dim.customWidth:
        out["widths"][key] = dim.width
out["others"] = [ws2.max_row == 1 and ws2["A1"].value is None for ws2 in wb.worksheets[1:]]
print(json.dumps(out))
)";

// A python3 that has openpyxl (scripts/install-deps.sh installs python3-openpyxl).
QString python()
{
    // The fixed path comes first because the system's openpyxl package serves the system
    // interpreter; a python3 found through PATH may be another installation without it.
    for (const QString &p : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess q;
        q.start(p, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        // A program that cannot be started makes waitForFinished return false, so a missing
        // interpreter moves on to the next candidate just as a failed import does, which ends
        // python with a nonzero exit code.
        if (q.waitForFinished(30000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0)
            return p;
    }
    // Empty means that no candidate passed; readBack turns this into a test failure.
    return {};
}

// The cells of worksheet `sheet` (0-based).
QJsonObject readBack(const QString &file, int sheet = 0)
{
    // Static, so the search, which starts an interpreter and imports openpyxl, runs once per
    // process; an empty result is kept as well.
    static const QString py = python();
    // ADD_FAILURE and an empty object instead of an ASSERT, which gtest allows only in functions
    // returning void. The caller goes on with no cells, so its "no cell" checks pass, and it is
    // the failure recorded here that marks the test as failed.
    if (py.isEmpty()) {
        ADD_FAILURE() << "no python3 with openpyxl: run scripts/install-deps.sh";
        return {};
    }
    QProcess p;
    // With -c, python puts "-c" itself in sys.argv[0], so the script finds the file in argv[1] and
    // the worksheet index in argv[2].
    p.start(py, {QStringLiteral("-c"), QString::fromLatin1(kDump), file, QString::number(sheet)});
    p.waitForFinished(60000);
    if (p.exitCode() != 0) {
        ADD_FAILURE() << "openpyxl could not read " << file.toStdString() << ": " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Returns an empty string when unzip finds the archive intact, otherwise what unzip printed, so
// that comparing the result with QString() shows the reason in the failure message.
QString unzipTest(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-t"), file});
    p.waitForFinished(60000);
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
}

// The files in `dir`, hidden ones included so that a temporary file with a leading dot is noticed
// too, sorted by name so that the joined list can be compared as one text.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// gtest builds a new fixture for each test, so each has its own directory and database. The
// database file lies beside out(), not in it: what entries(out()) lists comes from the writers
// alone. Members are destroyed in reverse order, so `database` goes before `dir` removes the
// directory with its file.
class XlsxReadBack : public ::testing::Test {
protected:
    // A failed ASSERT here keeps gtest from running the test body. The tables are not made here:
    // each test creates its own with execSqlite before it opens a query.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(out()));
        database.setDriverName(QStringLiteral("SQLITE"));
        database.setParams({QStringLiteral("SERVER NAME=") + dbFile(), QStringLiteral("USER NAME=TESTE")});
    }
    QString dbFile() const { return dir.filePath(QStringLiteral("t.db")); }
    QString out() const { return dir.filePath(QStringLiteral("out")); }

    QTemporaryDir dir;
    db::FormatSettings::Scope locale{db::FormatSettings::comma()};
    // The tests' queries are constructed with this same name.
    db::Database database{QStringLiteral("Planilha")};
};

} // namespace

// Values that a writer can get wrong in ways only a reader shows: escaping, characters XML
// forbids, edge whitespace, exact doubles, dates and date-times, empty texts; and the widths.
TEST_F(XlsxReadBack, AnIndependentReaderGetsTheValuesTypesDatesAndWidths)
{
    // Dates are day numbers whose fraction is the time of day: + 0.5 is noon, expected below as
    // T12:00:00.
    const double d1 = db::toDays(QDate(2026, 7, 10)), d2 = db::toDays(QDate(2026, 7, 11)) + 0.5;
    // The header takes worksheet row 1, so the record with k = 2 is read back from row 3. XML 1.0
    // forbids char(1) and char(65535), and a parser turns a bare char(13) into a line feed, so
    // these survive only if escaped. 2610200000000011 is below 2^53 and therefore exact as a
    // double; 0.30000000000000004 needs 17 significant digits to come back the same.
    execSqlite(dbFile(), "CREATE TABLE t(k INTEGER, texto VARCHAR2(60), real_ NUMBER, quando DATE);"
                         "INSERT INTO t VALUES (1, 'Bife & <Ancho> \"Nº 1\"', 0.30000000000000004, "
                         + std::to_string(d1) + ");"
                         "INSERT INTO t VALUES (2, 'a' || char(1) || 'b' || char(13) || 'c' || char(65535), "
                         "2610200000000011, " + QString::number(d2, 'f', 6).toStdString() + ");"
                         "INSERT INTO t VALUES (3, ' margem ', -1234.125, NULL);"
                         "INSERT INTO t VALUES (4, '_x0041_ literal', 1e-7, NULL);"
                         "INSERT INTO t VALUES (5, '', 12, NULL);"
                         "INSERT INTO t VALUES (6, 'Łódź Ş.A. ≥ €', 0, NULL);");
    db::Query q(QStringLiteral("Planilha"));
    // The expectations address cells by row number, so the order has to be fixed.
    q.setSql(QStringLiteral("SELECT k, texto, real_, quando FROM t ORDER BY k"));

    struct Expect {
        const char *cell;
        const char *value;   // nullptr: no cell
        const char *type;    // openpyxl's data_type: "s", "n", "d"
        const char *format;
    };
    // The date format follows the value, not the column: D2 has no time part and D3 has one. An
    // empty text (B6) gives no cell, like NULL (D4). B5 looks like an escape already and must
    // still come back literally after the dump's unescape. In B3 the literal is split after \x01
    // because the compiler would otherwise read the "b" as a further hex digit; \xef\xbf\xbf is
    // U+FFFF in UTF-8.
    const Expect typed[] = {
        {"A1", "k", "s", "General"},
        {"B2", "Bife & <Ancho> \"Nº 1\"", "s", "General"},
        {"C2", "0.30000000000000004", "n", "General"},
        {"D2", "2026-07-10T00:00:00", "d", "dd/mm/yyyy"},
        {"B3", "a\x01" "b\rc\xef\xbf\xbf", "s", "General"},
        {"C3", "2610200000000011", "n", "General"},
        {"D3", "2026-07-11T12:00:00", "d", "dd/mm/yyyy hh:mm:ss"},
        {"B4", " margem ", "s", "General"},
        {"C4", "-1234.125", "n", "General"},
        {"D4", nullptr, "", ""},
        {"B5", "_x0041_ literal", "s", "General"},
        {"C5", "1e-07", "n", "General"},
        {"B6", nullptr, "", ""},
        {"B7", "Łódź Ş.A. ≥ €", "s", "General"},
        {"C7", "0", "n", "General"},
    };
    // From the text: the numbers' display text (two decimals, comma) reads as a number again.
    const Expect fromText[] = {
        {"A1", "k", "s", "General"},
        {"A2", "1", "n", "General"},
        {"B2", "Bife & <Ancho> \"Nº 1\"", "s", "General"},
        {"D2", "2026-07-10T00:00:00", "d", "dd/mm/yyyy"},
        {"D3", "2026-07-11T12:00:00", "d", "dd/mm/yyyy hh:mm:ss"},
        {"B4", " margem ", "s", "General"},
        {"C4", "-1234.125", "n", "General"},
        {"B6", nullptr, "", ""},
        {"B7", "Łódź Ş.A. ≥ €", "s", "General"},
    };

    struct Case {
        const char *what;
        std::function<void(const QString &)> write;
        // A range into one of the arrays above, which differ in length; the arrays must outlive
        // the cases.
        const Expect *begin, *end;
        QStringList sheets;
        QJsonObject widths;
    };
    // Each `write` opens the shared query itself and the loop closes it afterwards, so the second
    // writer starts again at the first row. The expected widths are the sum described below plus
    // 0.7109375: for column B, 21 + 10 + 0.7109375 = 31.7109375.
    const Case cases[] = {
        {"typed", [&](const QString &f) { q.open(); output::writeXlsxTyped(q, f); }, std::begin(typed), std::end(typed),
         {QStringLiteral("Relatório"), QStringLiteral("Sheet2")}, {}},
        // A value's text widens its column to its length + 10 when longer than the width so far:
        // "Bife & <Ancho> \"Nº 1\"" (21), "0.30000000000000004" (19), "10/07/2026" (10; the longer
        // date-time text that follows is narrower than 20). Column A keeps the default width.
        {"from text", [&](const QString &f) { q.open(); output::writeXlsxFromText(q, f); }, std::begin(fromText),
         std::end(fromText), {QStringLiteral("Sheet1")},
         QJsonObject{{QStringLiteral("B"), 31.7109375}, {QStringLiteral("C"), 29.7109375}, {QStringLiteral("D"), 20.7109375}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both writers use the same path, so the second one also has to replace an existing
        // workbook.
        const QString file = QDir(out()).filePath(QStringLiteral("p.xlsx"));
        c.write(file);
        q.close();
        EXPECT_EQ(unzipTest(file), QString());
        const QJsonObject wb = readBack(file);
        QStringList sheets;
        for (const QJsonValue &s : wb.value(QStringLiteral("sheets")).toArray())
            sheets << s.toString();
        EXPECT_EQ(sheets, c.sheets);
        // One entry for each worksheet after the first, true when it is empty. The from-text
        // workbook has a single worksheet, so nothing is checked here for it.
        for (const QJsonValue &empty : wb.value(QStringLiteral("others")).toArray())
            EXPECT_TRUE(empty.toBool());
        const QJsonObject cells = wb.value(QStringLiteral("cells")).toObject();
        for (const Expect *e = c.begin; e != c.end; ++e) {
            SCOPED_TRACE(e->cell);
            const QJsonObject cell = cells.value(QLatin1String(e->cell)).toObject();
            // The dump skips cells without a value, so a missing key, read as an empty object,
            // means an empty cell.
            if (!e->value) {
                EXPECT_TRUE(cell.isEmpty());
                continue;
            }
            // Numbers are compared as text too: the dump gives their repr, the shortest text that
            // reads back as the same double, so a lost last digit shows.
            EXPECT_EQ(cell.value(QStringLiteral("v")).toString().toStdString(), std::string(e->value));
            EXPECT_EQ(cell.value(QStringLiteral("t")).toString().toStdString(), std::string(e->type));
            EXPECT_EQ(cell.value(QStringLiteral("f")).toString().toStdString(), std::string(e->format));
        }
        // QJsonObject keeps its keys sorted, so equal widths give equal text, and a failure prints
        // both sides. The fractions are exact in binary (0.7109375 = 91/128), so no tolerance is
        // needed.
        EXPECT_EQ(QJsonDocument(wb.value(QStringLiteral("widths")).toObject()).toJson(QJsonDocument::Compact).toStdString(),
                  QJsonDocument(c.widths).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_EQ(entries(out()).join(QLatin1Char(' ')).toStdString(), "p.xlsx");   // nothing left beside it
    }
}

// Worksheets given whole follow the rows' in place of the empty second one: each cell typed from its
// value, dates styled the same in every worksheet (a style the rows never used included), each
// worksheet's columns as wide as its own longest text, no spool file left beside the workbook.
TEST_F(XlsxReadBack, FurtherWorksheetsFollowTheRows)
{
    // The rows' one date has a time, 0.25 of a day or 06:00, so the date-only format is first
    // needed in the worksheet "Registro".
    execSqlite(dbFile(), "CREATE TABLE t(k INTEGER, quando DATE);"
                         "INSERT INTO t VALUES (1, " + std::to_string(db::toDays(QDate(2026, 7, 10)) + 0.25) + ");");
    db::Query q(QStringLiteral("Planilha"));
    q.setSql(QStringLiteral("SELECT k, quando FROM t"));
    // The third row of "Balanço" starts with an empty value: the 7 after it must still land in B3,
    // not move up to A3.
    const QList<output::SheetTable> more{
        {QStringLiteral("Balanço"),
         {{db::Value::text(QStringLiteral("Produto")), db::Value::text(QStringLiteral("kg"))},
          {db::Value::text(QStringLiteral("Picanha & <Maminha>")), db::Value::floating(1234.5)},
          {db::Value(), db::Value::integer(7)}}},
        {QStringLiteral("Registro"),
         {{db::Value::text(QStringLiteral("Início")), db::Value::dateTime(db::toDays(QDate(2026, 12, 18)))},
          {db::Value::text(QStringLiteral("Quando")), db::Value::dateTime(db::toDays(QDate(2026, 12, 18)) + 0.5)}}},
    };
    struct Expect {
        int sheet;
        const char *cell;
        const char *value;   // nullptr: no cell
        const char *type;
        const char *format;
    };
    // One list serves both writers, since the further worksheets are typed from their values even
    // when the rows are written from text.
    const Expect want[] = {
        {0, "B2", "2026-07-10T06:00:00", "d", "dd/mm/yyyy hh:mm:ss"},
        {1, "A1", "Produto", "s", "General"},
        {1, "A2", "Picanha & <Maminha>", "s", "General"},
        {1, "B2", "1234.5", "n", "General"},
        {1, "A3", nullptr, "", ""},
        {1, "B3", "7", "n", "General"},
        {2, "B1", "2026-12-18T00:00:00", "d", "dd/mm/yyyy"},
        {2, "B2", "2026-12-18T12:00:00", "d", "dd/mm/yyyy hh:mm:ss"},
    };
    struct Case {
        const char *what;
        std::function<void(const QString &)> write;
        QStringList sheets;
    };
    const Case cases[] = {
        {"typed", [&](const QString &f) { q.open(); output::writeXlsxTyped(q, f, {}, more); },
         {QStringLiteral("Relatório"), QStringLiteral("Balanço"), QStringLiteral("Registro")}},
        {"from text", [&](const QString &f) { q.open(); output::writeXlsxFromText(q, f, 0, {}, more); },
         {QStringLiteral("Sheet1"), QStringLiteral("Balanço"), QStringLiteral("Registro")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = QDir(out()).filePath(QStringLiteral("mais.xlsx"));
        c.write(file);
        q.close();
        EXPECT_EQ(unzipTest(file), QString());
        EXPECT_EQ(entries(out()).join(QLatin1Char(' ')).toStdString(), "mais.xlsx");
        // The dump covers one worksheet per run, so the workbook is read three times; the sheet
        // names are the same in each result.
        QJsonObject books[3];
        for (int i = 0; i < 3; ++i)
            books[i] = readBack(file, i);
        QStringList sheets;
        for (const QJsonValue &s : books[0].value(QStringLiteral("sheets")).toArray())
            sheets << s.toString();
        EXPECT_EQ(sheets, c.sheets);
        for (const Expect &e : want) {
            SCOPED_TRACE(std::to_string(e.sheet) + " " + e.cell);
            const QJsonObject cell = books[e.sheet].value(QStringLiteral("cells")).toObject().value(QLatin1String(e.cell)).toObject();
            if (!e.value) {
                EXPECT_TRUE(cell.isEmpty());
                continue;
            }
            EXPECT_EQ(cell.value(QStringLiteral("v")).toString().toStdString(), std::string(e.value));
            EXPECT_EQ(cell.value(QStringLiteral("t")).toString().toStdString(), std::string(e.type));
            EXPECT_EQ(cell.value(QStringLiteral("f")).toString().toStdString(), std::string(e.format));
        }
        // "Picanha & <Maminha>" (19 characters) + 2; "Início", "Quando" stay within the default.
        EXPECT_EQ(QJsonDocument(books[1].value(QStringLiteral("widths")).toObject()).toJson(QJsonDocument::Compact).toStdString(),
                  "{\"A\":21.7109375}");
        // The dates in column B set no width either.
        EXPECT_TRUE(books[2].value(QStringLiteral("widths")).toObject().isEmpty());
    }
}

// A worksheet holds 1,048,576 rows, the header's included: one more is refused with a clear
// message and leaves no file; exactly as many is written whole.
TEST_F(XlsxReadBack, RowsBeyondAWorksheetAreRefused)
{
    // Counts from 1 to 1048576; with the header that makes 1048577 rows, one too many.
    execSqlite(dbFile(), "CREATE TABLE big AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 1048576) SELECT i FROM n;");
    db::Query q(QStringLiteral("Planilha"));
    q.setUniDirectional(true);
    const QString file = QDir(out()).filePath(QStringLiteral("grande.xlsx"));
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "from text");
        q.setSql(QStringLiteral("SELECT i FROM big"));
        q.open();
        try {
            typed ? output::writeXlsxTyped(q, file) : output::writeXlsxFromText(q, file);
            // Reached only when the writer did not throw. An exception of another type is not
            // caught here, and gtest reports it as a failure.
            ADD_FAILURE() << "written";
        } catch (const output::SpreadsheetError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("1.048.576 linhas"))) << e.message().toStdString();
        }
        q.close();
        // Empty text: neither the workbook nor a temporary file remains in the directory.
        EXPECT_EQ(entries(out()).join(QLatin1Char(' ')).toStdString(), "");
    }
    // One record fewer: 1048575 and the header fill the worksheet exactly.
    q.setSql(QStringLiteral("SELECT i FROM big WHERE i < 1048576"));
    q.open();
    output::writeXlsxTyped(q, file);
    q.close();
    EXPECT_EQ(unzipTest(file), QString());
    QProcess p;
    // -p sends the entry's bytes to standard output with nothing added, so the start and end of
    // the XML can be compared literally.
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QStringLiteral("xl/worksheets/sheet1.xml")});
    p.waitForFinished(60000);
    const QByteArray xml = p.readAllStandardOutput();
    EXPECT_TRUE(xml.contains("<dimension ref=\"A1:A1048576\"/>"));
    // The header shifts the records down by one, so row 1048576 holds the value 1048575. Matching
    // up to the closing tag shows that nothing was cut off.
    EXPECT_TRUE(xml.endsWith("<c r=\"A1048576\"><v>1048575</v></c></row></sheetData><pageMargins left=\"0.7\" right=\"0.7\" "
                             "top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/></worksheet>"));
}

// A disk that fills while the worksheet is compressed, or while the zip is put together: the
// file system's message, no file, nothing left beside it.
TEST_F(XlsxReadBack, AFullDiskIsAClearErrorAndLeavesNoFile)
{
    // 10007 is prime and does not divide 7919, so the names run through 10007 different numbers in
    // scattered order (7919, 5831, ...) before repeating. The workbook has to come out larger than
    // the 8192 bytes of the smaller limit below, or that case would not fail.
    execSqlite(dbFile(), "CREATE TABLE t AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 20000) SELECT i, 'Costela Janela ' || (i * 7919 % 10007) AS nome FROM n;");
    db::Query q(QStringLiteral("Planilha"));
    q.setSql(QStringLiteral("SELECT i, nome FROM t"));
    const QString file = QDir(out()).filePath(QStringLiteral("cheio.xlsx"));
    // A first write without a limit gives the full size, from which the second limit is derived,
    // and shows that this data can be written at all.
    q.open();
    output::writeXlsxTyped(q, file);
    q.close();
    const qint64 whole = QFileInfo(file).size();
    // The checks below expect an empty directory, so this workbook must go first.
    ASSERT_TRUE(QFile::remove(file));

    // RLIMIT_FSIZE stands for the full disk: a write past it fails with EFBIG.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The limit applies to each file by itself, not to their sum. 8192 bytes run out early, while
    // the worksheet is being compressed; 512 bytes less than the whole workbook run out only near
    // its end.
    for (const qint64 limit : {qint64(8192), whole - 512}) {
        SCOPED_TRACE(limit);
        rlimit l = saved;
        // Only the soft limit is lowered: an unprivileged process could not raise the hard one
        // again, and the restore below would fail.
        l.rlim_cur = rlim_t(limit);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &l), 0);
        q.open();
        try {
            output::writeXlsxTyped(q, file);
            ADD_FAILURE() << "written";
        } catch (const output::SpreadsheetError &e) {
            // The message must name the workbook asked for, whichever file the write failed on.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao gravar ") + file)) << e.message().toStdString();
        }
        // The limit holds for the whole process, so it is lifted right after the write, before
        // anything else in the test needs to write a file.
        setrlimit(RLIMIT_FSIZE, &saved);
        q.close();
        EXPECT_EQ(entries(out()).join(QLatin1Char(' ')).toStdString(), "");
    }
    // Ignoring the signal is what lets the write return an error: by default SIGXFSZ ends the
    // process. The former handling returns once the limit is lifted.
    std::signal(SIGXFSZ, previous);
}
