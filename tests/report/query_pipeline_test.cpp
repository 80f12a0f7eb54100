// The engine over a real SQLite file through db::Query.
#include "report_fixture.h"

#include "report/output.h"
#include "report/query_pipeline.h"
#include "report/screen.h"

#include "db/database.h"
#include "db/format.h"
#include "db/query.h"
#include "db/session.h"

#include <QTemporaryDir>
#include "../support/sqlite_file.h"
#include <sqlite3.h>

using namespace report;
using namespace rtest;

namespace {

// Gives each test its own SQLite file with 450 rows, a session and a database object, and a layout
// grouped by order. Tests add the query and the pipeline themselves, since the kind of query is
// what differs between them.
class QueryReportTest : public ReportTest {
protected:
    // The base class is set up first. The database can only be built here, because its parameters
    // need the path inside the temporary directory.
    void SetUp() override
    {
        ReportTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("host.db"));
        // A single transaction around all the inserts spares SQLite a commit to disk for each row.
        // The date is a count of days from 30 December 1899: 45356 is 5 March 2024, and
        // 0.3541666667 x 24 h = 8.5 h, or 08:30.
        std::string sql = "BEGIN; CREATE TABLE caixa(pedido INTEGER, produto VARCHAR2(40), peso NUMBER, movimento DATE);";
        // 3 orders of 150 boxes; weights 1.5, 2.5, ...; movement 05/03/2024 08:30.
        for (int i = 0; i < 450; ++i)
            sql += "INSERT INTO caixa VALUES(" + std::to_string(100 + i / 150) + ", 'Costela Ø " + std::to_string(i) +
                   "', " + std::to_string(i % 4) + ".5, 45356.3541666667);";
        sql += "COMMIT;";
        execSqlite(file, sql);
        // The queries find this database by the name "Data_Base" within the same session, so the
        // two have to match.
        database = std::make_unique<db::Database>(QStringLiteral("Data_Base"), &session);
        database->setDriverName(QStringLiteral("SQLITE"));
        database->setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=tester")});
    }

    std::unique_ptr<Report> rep = layout(R"({
      "name": "rep", "pipeline": "main",
      "pageHeader": { "name": "hdr", "height": 10, "elements": [
        { "type": "label", "name": "title", "caption": "Expedição", "left": 0, "top": 0, "width": 50 } ] },
      "groups": [ { "name": "g", "field": "PEDIDO",
        "header": { "name": "gh", "height": 5, "elements": [
          { "type": "field", "name": "ped", "field": "PEDIDO", "left": 0, "top": 0, "width": 20 } ] },
        "footer": { "name": "gf", "height": 5, "elements": [
          { "type": "sum", "name": "gsum", "field": "PESO", "resetGroup": "g", "left": 40, "top": 0, "width": 20, "align": "right", "format": "#,0.000;-#,0.000" } ] } } ],
      "detail": { "name": "det", "height": 4, "elements": [
        { "type": "field", "name": "prod", "field": "PRODUTO", "left": 0, "top": 0, "width": 40 },
        { "type": "field", "name": "peso", "field": "PESO", "left": 40, "top": 0, "width": 20, "align": "right", "format": "#,0.000;-#,0.000" },
        { "type": "field", "name": "mov", "field": "MOVIMENTO", "left": 70, "top": 0, "width": 30 } ] },
      "summary": { "name": "sum", "height": 5, "elements": [
        { "type": "sum", "name": "total", "field": "PESO", "left": 40, "top": 0, "width": 20, "align": "right", "format": "#,0.000;-#,0.000" } ] }
    })");

    // Members are destroyed in reverse order: the database goes before the session it points to,
    // and the directory is removed only after both.
    QTemporaryDir dir;
    QString file;
    db::Session session{QStringLiteral("ReportTest")};
    std::unique_ptr<db::Database> database;
};

} // namespace

// Prints a forward-only query to PDF and then shows it on screen from the same pipeline, so the
// query has to start over between the two.
TEST_F(QueryReportTest, UniDirectionalQueryPrintsToPdfAndScreen)
{
    db::Query q(QStringLiteral("Data_Base"), &session);
    // Sorting by pedido keeps each order in one group. The rowid settles the order within it, so
    // that a reopened query returns the same rows in the same places.
    q.setSql(QStringList{QStringLiteral("select pedido, produto, peso, movimento"), QStringLiteral("  from caixa"),
                         QStringLiteral(" order by pedido, rowid")});
    q.setUniDirectional(true);
    QueryPipeline pipe(q);
    rep->setPipeline(&pipe);
    db::FormatSettings::Scope scope(db::FormatSettings::comma());

    const QString path = dir.filePath(QStringLiteral("expedicao.pdf"));
    const OutputStats st = writePdf(*rep, path);
    EXPECT_GT(st.pages, 5);
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Expedição")));
    // Row 449 is the last one inserted, so finding it shows that the query was read to its end.
    EXPECT_TRUE(text.contains(QStringLiteral("Costela Ø 449")));
    EXPECT_TRUE(text.contains(QStringLiteral("05/03/2024 08:30")));   // date-time with its time of day
    // Weights 0,5 1,5 2,5 3,5 repeating: orders sum 298 (starts at 0,5), 302 (starts at 2,5), 298.
    EXPECT_TRUE(text.contains(QStringLiteral("298,000"))) << text.toStdString();
    // An order holds 37 full rounds of 0.5 + 1.5 + 2.5 + 3.5 = 8, or 296, and two more boxes. Row
    // 150 starts at 150 % 4 = 2, so the second order adds 2.5 + 3.5 and reaches 302. The total is
    // 298 + 302 + 298 = 898.
    EXPECT_TRUE(text.contains(QStringLiteral("302,000")));
    EXPECT_TRUE(text.contains(QStringLiteral("898,000")));

    // The screen goes back by reopening the query and gives the same pages.
    ScreenPageSource screen(*rep);
    screen.start();
    const QStringList first = screen.page(1)->texts();
    // Asking for the last page lays out everything before it and finishes the run, which is why
    // complete() holds without generateAll.
    ASSERT_TRUE(screen.page(st.pages));
    EXPECT_TRUE(screen.complete());
    for (int n = 1; n < 12; ++n)   // push page 1 out of the cache
        screen.page(n);
    screen.page(st.pages);
    EXPECT_EQ(screen.page(1)->texts(), first);
    EXPECT_EQ(screen.pageCount(), st.pages);
}

// Leaves the query in its default mode, without setUniDirectional, and expects the screen and a
// straight run to agree here too.
TEST_F(QueryReportTest, BidirectionalQueryAndUnknownColumn)
{
    db::Query q(QStringLiteral("Data_Base"), &session);
    q.setSql(QStringLiteral("select pedido, produto, peso, movimento from caixa order by pedido, rowid"));
    QueryPipeline pipe(q);
    rep->setPipeline(&pipe);
    ScreenPageSource screen(*rep);
    screen.start();
    screen.generateAll();
    const int n = screen.pageCount();
    // This second run uses the same report and pipeline as the screen source, which still has to
    // return the right page 2 afterwards.
    const auto straight = allPages(*rep);
    ASSERT_EQ(static_cast<int>(straight.size()), n);
    EXPECT_EQ(screen.page(2)->texts(), straight[1].texts());

    // The select list has no such column. The layout is already loaded by now, so the error can
    // only come from the run, and it has to name the column.
    rep->element(QStringLiteral("prod")).field = QStringLiteral("DESCRICAO");
    try {
        allPages(*rep);
        ADD_FAILURE() << "no error";
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("DESCRICAO")));
    }
}
