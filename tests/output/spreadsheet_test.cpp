/*
 * Runs the XLSX and CSV writers on a small SQLite table and reads their files back to compare them
 * cell by cell or line by line. For a workbook, the external unzip program extracts one member and
 * a small XML reader turns the sheet into a map keyed by cell reference, such as "B3". The fixture
 * supplies the table, the query and a decimal-comma locale that the expected texts depend on.
 * Later tests cover queries already read to their end, thousands of rows and a row that fails
 * during reading.
 */
#include "output/spreadsheet.h"

#include "db/database.h"
#include "db/error.h"
#include "db/format.h"
#include "db/query.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <map>

namespace {

// Attributes missing from the XML stay empty strings, so an empty type means a cell without the t
// attribute, which XLSX reads as a number.
struct Cell {
    QString type;    // "n" (number, default), "inlineStr", "s"
    QString value;   // <v> or the inline text
    QString style;
};

// Returns the member's bytes from standard output. If the program can't be started or the member
// is missing, the result is empty, and cells() then gives an empty map.
QByteArray unzip(const QString &file, const QString &member)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, member});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// A cell enters the map when its <c> element starts, even if no value follows, so a count of 0
// means the sheet has no such element.
std::map<QString, Cell> cells(const QByteArray &sheetXml)
{
    std::map<QString, Cell> out;
    QXmlStreamReader x(sheetXml);
    // Remembers the cell most recently started, because the value comes in a later, nested element
    // that doesn't repeat the reference.
    QString ref;
    // atEnd() is also true after a parse error, so empty or broken XML ends the loop with the
    // cells read so far.
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            out[ref].type = x.attributes().value(QLatin1String("t")).toString();
            out[ref].style = x.attributes().value(QLatin1String("s")).toString();
        } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
            out[ref].value = x.readElementText();
        }
    }
    return out;
}

// The table's two records are chosen for their edge cases: digits and a date held as text, a null
// column, and a name containing both the CSV separator and quotes.
class Spreadsheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile empty(dir.filePath(QStringLiteral("t.db")));   // an empty file is an empty database
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        empty.close();
        database.setDriverName(QStringLiteral("SQLITE"));
        database.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("t.db")),
                            QStringLiteral("USER NAME=TESTE")});
        db::Query ddl(QStringLiteral("Planilha"));
        ddl.setSql(QStringLiteral("CREATE TABLE t(codigo INTEGER, nome VARCHAR2(40), digitos VARCHAR2(10), "
                                  "peso NUMBER, quando DATE, vazio VARCHAR2(5), data_texto VARCHAR2(10))"));
        ddl.execSql();
        // Days are whole numbers and the time is the fraction, so adding 0.5 to the second date
        // makes it noon.
        const double d1 = db::toDays(QDate(2026, 7, 10)), d2 = db::toDays(QDate(2026, 7, 11)) + 0.5;
        ddl.setSql(QStringLiteral("INSERT INTO t VALUES (1, 'Picanha Resfriada', '0042', 12.5, %1, NULL, '01/02/2026'),"
                                  " (2, 'Contrafilé; \"extra\"', '7', 1234.125, %2, NULL, 'x')")
                       .arg(d1, 0, 'f', 6).arg(d2, 0, 'f', 6));
        ddl.execSql();
        // The column order fixes the letters the tests use: codigo is A, nome B, digitos C, peso
        // D, quando E, vazio F and data_texto G. Row 1 holds the headings, so the first record is
        // in row 2.
        query.setSql(QStringLiteral("SELECT codigo, nome, digitos, peso, quando, vazio, data_texto FROM t ORDER BY codigo"));
    }

    QTemporaryDir dir;
    // Sets the decimal comma for as long as the fixture lives; a test may put another Scope on top
    // of it.
    db::FormatSettings::Scope locale{db::FormatSettings::comma()};
    db::Database database{QStringLiteral("Planilha")};
    db::Query query{QStringLiteral("Planilha")};
};

} // namespace

TEST_F(Spreadsheet, TypedCellsFollowTheFieldTypes)
{
    const QString path = dir.filePath(QStringLiteral("tipado.xlsx"));
    query.open();
    // Done after open(), when the fields exist. The label replaces the heading in D1, while A1
    // still shows the plain field name.
    query.fieldByName(QStringLiteral("PESO")).setDisplayLabel(QStringLiteral("Peso (kg)"));
    qint64 rows = 0;
    output::writeXlsxTyped(query, path, [&](qint64 n) { rows = n; });
    EXPECT_EQ(rows, 2);

    const QByteArray workbook = unzip(path, QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(workbook.contains("name=\"Relatório\""));
    // The workbook lists a second sheet, and the check below finds no cells in it.
    EXPECT_TRUE(workbook.contains("sheetId=\"2\""));
    const auto second = cells(unzip(path, QStringLiteral("xl/worksheets/sheet2.xml")));
    EXPECT_TRUE(second.empty());

    auto c = cells(unzip(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_EQ(c["A1"].value, QStringLiteral("codigo"));
    EXPECT_EQ(c["D1"].value, QStringLiteral("Peso (kg)"));
    EXPECT_EQ(c["A2"].type, QString());
    EXPECT_EQ(c["A2"].value, QStringLiteral("1"));
    EXPECT_EQ(c["B3"].value, QStringLiteral("Contrafilé; \"extra\""));
    // Digits in a text field stay text.
    EXPECT_EQ(c["C2"].type, QStringLiteral("inlineStr"));
    EXPECT_EQ(c["C2"].value, QStringLiteral("0042"));
    EXPECT_EQ(c["D3"].value, QStringLiteral("1234.125"));
    // Dates are serial numbers with a date style.
    EXPECT_EQ(c["E2"].value.toDouble(), db::toDays(QDate(2026, 7, 10)));
    EXPECT_FALSE(c["E2"].style.isEmpty());
    // The tolerance of 1e-6 days is just under a tenth of a second, which allows for rounding of
    // the fraction in the file.
    EXPECT_NEAR(c["E3"].value.toDouble(), db::toDays(QDate(2026, 7, 11)) + 0.5, 1e-6);
    // Asked with count() because operator[] would add the missing cell to the map.
    EXPECT_EQ(c.count(QStringLiteral("F2")), 0u);   // null: empty
    EXPECT_EQ(c["G2"].type, QStringLiteral("inlineStr"));
}

// Here types are guessed from the text of each value, so the same table gives other cells than in
// the typed test: '0042' becomes the number 42 and loses its zeros.
TEST_F(Spreadsheet, CellsFromTextWithColumnWidening)
{
    const QString path = dir.filePath(QStringLiteral("texto.xlsx"));
    // Forward-only makes the rewind harder: the cursor can't step back, yet the first record must
    // still appear in row 2.
    query.setUniDirectional(true);
    query.open();
    query.next();   // the writer starts from the first record whatever the position
    output::writeXlsxFromText(query, path, 0);
    const QByteArray xml = unzip(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    auto c = cells(xml);
    EXPECT_EQ(c["C1"].value, QStringLiteral("digitos"));
    // Digits read as a number, "01/02/2026" as a date, other text stays text.
    EXPECT_EQ(c["C2"].type, QString());
    EXPECT_EQ(c["C2"].value, QStringLiteral("42"));
    // Day comes first: "01/02/2026" is 1 February, not 2 January.
    EXPECT_EQ(c["G2"].value.toDouble(), db::toDays(QDate(2026, 2, 1)));
    EXPECT_FALSE(c["G2"].style.isEmpty());
    EXPECT_EQ(c["G3"].type, QStringLiteral("inlineStr"));
    EXPECT_EQ(c["D3"].value, QStringLiteral("1234.125"));
    // "Picanha Resfriada" (17) widens column B to 27; "data_texto" (10) widens G to 13.
    EXPECT_TRUE(xml.contains("<col min=\"2\" max=\"2\" width=\"27.7109375\""))
        << xml.left(600).toStdString();
    EXPECT_TRUE(xml.contains("<col min=\"7\" max=\"7\" width=\"13.7109375\""));
    // Only the first columns when a count is given; one worksheet.
    const QString two = dir.filePath(QStringLiteral("duas.xlsx"));
    // Runs on the query the first workbook has already used, without reopening it here. A count of
    // 2 keeps columns A and B, where 0 above meant all of them.
    output::writeXlsxFromText(query, two, 2);
    auto c2 = cells(unzip(two, QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_EQ(c2.count(QStringLiteral("C2")), 0u);
    EXPECT_EQ(c2["B2"].value, QStringLiteral("Picanha Resfriada"));
    EXPECT_FALSE(unzip(two, QStringLiteral("xl/workbook.xml")).contains("sheetId=\"2\""));
}

TEST_F(Spreadsheet, CsvQuotesAndDisplayText)
{
    // Numbers keep the display's decimals but never a thousands separator, in either locale: a
    // spreadsheet would read "1.234,125" (or "1,234.125") as text or as another number.
    struct Case {
        db::FormatSettings settings;
        const char *weight1, *weight2;
    };
    const Case cases[] = {
        {db::FormatSettings::comma(), "12,500", "1234,125"},
        {db::FormatSettings::point(), "12.500", "1234.125"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.weight2);
        // Overrides the fixture's locale until the end of this pass.
        db::FormatSettings::Scope scope(c.settings);
        const QString path = dir.filePath(QStringLiteral("linhas.csv"));
        query.close();
        query.open();
        // The format asks for a thousands separator on purpose: the display would give
        // "1.234,125", and the file must hold "1234,125".
        query.fieldByName(QStringLiteral("PESO")).setDisplayFormat(QStringLiteral("#,0.000;-#,0.000"));
        output::writeCsv(query, path);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QStringLiteral("codigo;nome;digitos;peso;quando;vazio;data_texto"));
        // The null column shows as two separators in a row, and a date without a time part is
        // written without one.
        EXPECT_EQ(lines[1], QStringLiteral("1;Picanha Resfriada;0042;%1;10/07/2026;;01/02/2026").arg(QLatin1String(c.weight1)));
        // The name contains a semicolon and quotes, so it is wrapped in quotes and its inner ones
        // are doubled. Only the start of the line is compared, which leaves open what follows the
        // minutes.
        EXPECT_TRUE(lines[2].startsWith(
            QStringLiteral("2;\"Contrafilé; \"\"extra\"\"\";7;%1;11/07/2026 12:00").arg(QLatin1String(c.weight2))))
            << lines[2].toStdString();
    }
}

TEST_F(Spreadsheet, UnwritablePathIsAClearError)
{
    // Opened first, so that the path is what the writers stumble over.
    query.open();
    EXPECT_THROW(output::writeXlsxTyped(query, QStringLiteral("/nonexistent/dir/x.xlsx")), output::SpreadsheetError);
    EXPECT_THROW(output::writeCsv(query, QStringLiteral("/nonexistent/dir/x.csv")), output::SpreadsheetError);
}

// A query that another output has already read to its end (the report before the spreadsheet)
// is written from its first row again, also when it holds a single row.
TEST_F(Spreadsheet, QueryAlreadyReadToItsEndIsWrittenWhole)
{
    // Four combinations: two records or one, each with a normal and a forward-only query.
    for (const char *where : {"", " WHERE codigo = 1"}) {
        for (bool forwardOnly : {false, true}) {
            const QString sql = QStringLiteral("SELECT codigo, nome FROM t") + QString::fromLatin1(where)
                + QStringLiteral(" ORDER BY codigo");
            db::Query q(QStringLiteral("Planilha"));
            q.setUniDirectional(forwardOnly);
            q.setSql(sql);
            q.open();
            int rows = 0;
            // Leaves the query at its end and counts the records, which gives the expected size of
            // both files.
            for (; !q.eof(); q.next())
                ++rows;
            const QString tag = QStringLiteral("%1 forward-only=%2").arg(sql).arg(forwardOnly);
            const QString csvPath = dir.filePath(QStringLiteral("relido.csv"));
            output::writeCsv(q, csvPath);
            QFile f(csvPath);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            // One line more than the records, for the headings; the empty piece after the last
            // line break was dropped by the split.
            EXPECT_EQ(lines.size(), rows + 1) << tag.toStdString();

            // The loop body is empty on purpose: the query is reopened and read to its end again,
            // so the XLSX writer starts from the same position as the CSV writer did.
            for (q.close(), q.open(); !q.eof(); q.next()) {
            }
            const QString xlsx = dir.filePath(QStringLiteral("relido.xlsx"));
            output::writeXlsxTyped(q, xlsx);
            const auto c = cells(unzip(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
            // With two records the last one is in A3, so A3 must exist and A4 must not.
            EXPECT_EQ(c.count(QStringLiteral("A%1").arg(rows + 1)), 1u) << tag.toStdString();
            EXPECT_EQ(c.count(QStringLiteral("A%1").arg(rows + 2)), 0u) << tag.toStdString();
        }
    }
}

// More rows than the writers hand over at a time: every cell arrives, in its place; a row that
// fails to read stops the writing with the database's error and leaves no file behind.
TEST_F(Spreadsheet, ManyRowsArriveWholeAndARowThatFailsStopsTheWriting)
{
    constexpr int kRows = 3000;
    QStringList values;
    // Starts at 3 because the fixture already holds codes 1 and 2, which makes the total exactly
    // kRows.
    for (int i = 3; i <= kRows; ++i)
        values << QStringLiteral("(%1, 'Fraldinha nº %1 ção', '%2', %3, NULL, NULL, NULL)").arg(i).arg(i % 97).arg(i * 0.25, 0, 'f', 2);
    db::Query ins(QStringLiteral("Planilha"));
    ins.setSql(QStringLiteral("INSERT INTO t VALUES ") + values.join(QLatin1Char(',')));
    ins.execSql();

    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "from text");
        const QString path = dir.filePath(QStringLiteral("muitas.xlsx"));
        // Must be set before open(). The typed pass reads forward-only and the text pass doesn't,
        // so both kinds of cursor are covered.
        query.setUniDirectional(typed);
        query.open();
        qint64 progressed = 0;
        if (typed)
            output::writeXlsxTyped(query, path, [&](qint64 n) { progressed = n; });
        else
            output::writeXlsxFromText(query, path, 0, [&](qint64 n) { progressed = n; });
        EXPECT_EQ(progressed, kRows);
        auto c = cells(unzip(path, QStringLiteral("xl/worksheets/sheet1.xml")));
        EXPECT_EQ(c["A1"].value, QStringLiteral("codigo"));
        int wrong = 0;
        for (int i = 3; i <= kRows; ++i) {
            // The query sorts by code and the headings take row 1, so code 3 is in row 4. The
            // weights are multiples of 0.25, exact in binary, which permits comparing them with
            // ==.
            const int row = i + 1;
            const bool ok = c[QStringLiteral("A%1").arg(row)].value == QString::number(i)
                            && c[QStringLiteral("B%1").arg(row)].value == QStringLiteral("Fraldinha nº %1 ção").arg(i)
                            && c[QStringLiteral("D%1").arg(row)].value.toDouble() == i * 0.25;
            // wrong grows for each bad row, but only the first is printed, so one shifted row
            // doesn't produce thousands of messages.
            if (!ok && wrong++ == 0)
                ADD_FAILURE() << "row " << row << ": " << c[QStringLiteral("B%1").arg(row)].value.toStdString();
        }
        EXPECT_EQ(wrong, 0);
        // 3000 records and the headings end at row 3001; A3002 would be a record written twice.
        EXPECT_EQ(c.count(QStringLiteral("A%1").arg(kRows + 2)), 0u);
        query.close();
    }

    // Row 2000 overflows an integer while it is read.
    db::Query failing(QStringLiteral("Planilha"));
    failing.setUniDirectional(true);
    // The inner value is the smallest 64-bit integer, which has no positive counterpart, so
    // SQLite's abs() raises an error. There is no ORDER BY, so no sort has to evaluate that row
    // before the first ones are delivered.
    failing.setSql(QStringLiteral("SELECT codigo, nome, CASE WHEN codigo = 2000 THEN abs(-9223372036854775807 - 1) ELSE codigo END AS v FROM t"));
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed" : "from text");
        const QString path = dir.filePath(QStringLiteral("falha.xlsx"));
        // The earlier pass leaves the query stopped at the failing row; reopening starts the next
        // writer at the beginning.
        failing.close();
        failing.open();
        EXPECT_THROW(typed ? output::writeXlsxTyped(failing, path) : output::writeXlsxFromText(failing, path), db::DatabaseError);
        // This target did not exist before, so after the failure there must be no file at all.
        EXPECT_FALSE(QFile::exists(path));
    }
}
