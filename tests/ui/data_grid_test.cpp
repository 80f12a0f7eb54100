// The data grid over a real query on a SQLite file.

#include "db/database.h"
#include "db/error.h"
#include "db/query.h"
#include "ui/application.h"
#include "ui/data_grid.h"
#include "../support/test_app.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include "../support/sqlite_file.h"
#include <sqlite3.h>

using namespace ui;

namespace {

// DataGrid and its QueryModel are run against queries on a real table, checking columns, row
// synchronisation, column selection, title clicks and a read that fails midway. SetUp writes the
// file through execSqlite and then points a db::Database at it; the queries find that database by
// the shared name "Data_Base". The model reads rows in batches, the first of 256, so the 300 rows
// leave some unread until the view or a call asks for them.
class GridOnQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("grid.db"));
        // One transaction around all the inserts spares a separate commit for each of the 300
        // rows.
        std::string sql = "BEGIN; CREATE TABLE produto (codigo INTEGER, nome VARCHAR2(40), peso NUMBER);";
        // Row i holds codigo i, 'Produto i' and i.5, so a test can work out the expected value
        // from the row number.
        for (int i = 1; i <= 300; ++i)
            sql += "INSERT INTO produto VALUES (" + std::to_string(i) + ", 'Produto " + std::to_string(i) + "', "
                   + std::to_string(i) + ".5);";
        sql += "COMMIT;";
        execSqlite(path, sql);
        database.setDriverName(QStringLiteral("SQLITE"));
        database.setParams({QStringLiteral("SERVER NAME=") + path});
    }
    void TearDown() override { database.close(); }

    // Declared before the database, so the folder is removed only after the database object is
    // gone.
    QTemporaryDir dir;
    QString path;
    db::Database database{QStringLiteral("Data_Base")};
};

} // namespace

TEST_F(GridOnQuery, ShowsEveryColumnReadOnlyWithBoldTitles)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("SELECT codigo, nome, peso FROM produto ORDER BY codigo"));
    q.open();
    DataGrid grid;
    grid.setQuery(&q);
    QueryModel *m = grid.queryModel();
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString().toUpper(), QStringLiteral("NOME"));
    EXPECT_TRUE(m->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    // Until this call rowCount() covers only the rows read so far, not the whole result.
    m->fetchAll();
    EXPECT_EQ(m->rowCount(), 300);
    EXPECT_EQ(m->data(m->index(299, 1)).toString(), QStringLiteral("Produto 300"));
}

TEST_F(GridOnQuery, TheGridsCurrentRowIsTheQuerysCurrentRecord)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("SELECT codigo, nome FROM produto ORDER BY codigo"));
    q.open();
    DataGrid grid;
    grid.setQuery(&q);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    // Rows count from 0, so row 4 is the fifth record, codigo 5. Column 1 becomes the selected
    // column, which the last check relies on.
    grid.setCurrentIndex(grid.model()->index(4, 1));
    EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO")).asInteger(), 5);
    // Reading further rows for the view does not move the query.
    grid.queryModel()->fetchAll();
    EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO")).asInteger(), 5);
    // And a query moved by code is shown, also beyond the rows the view has read.
    DataGrid fresh;
    fresh.setQuery(&q);
    // The query already stands on row 4, so 280 steps bring it to row 284. That lies past the
    // first 256 rows, and syncFromQuery has to read on before it can select it.
    for (int i = 0; i < 280; ++i)
        q.next();
    fresh.syncFromQuery();
    EXPECT_EQ(fresh.currentIndex().row(), 284);
    q.first();
    grid.syncFromQuery();
    EXPECT_EQ(grid.currentIndex().row(), 0);
    // Synchronising moves the row only; the column chosen earlier stays.
    EXPECT_EQ(grid.selectedIndex(), 1);
}

TEST_F(GridOnQuery, SelectedColumnWrapsAndSkipsHiddenColumns)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("SELECT codigo, nome, peso FROM produto"));
    q.open();
    DataGrid grid;
    grid.setQuery(&q);
    grid.setColumnHidden(1, true);
    EXPECT_EQ(grid.selectedIndex(), 0);
    // From column 0 the hidden column 1 is passed over and 2 is selected; the next call wraps
    // round to 0.
    grid.selectNextColumn();
    EXPECT_EQ(grid.selectedIndex(), 2);
    grid.selectNextColumn();
    EXPECT_EQ(grid.selectedIndex(), 0);
}

TEST_F(GridOnQuery, TitleClickIsSignalledAndAClosedQueryShowsNothing)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("SELECT codigo, nome FROM produto"));
    q.open();
    DataGrid grid;
    grid.setQuery(&q);
    QSignalSpy spy(&grid, &DataGrid::titleClicked);
    grid.resize(400, 300);
    grid.show();
    // The header is a scroll area, so the click goes to its viewport, 5 pixels inside the second
    // section.
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(grid.horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1);
    q.close();
    grid.reload();
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.model()->columnCount(), 0);
}

TEST_F(GridOnQuery, ARowThatFailsWhileTheViewReadsOnIsReportedNotThrown)
{
    // Row 281 raises an integer overflow when it is stepped to, after the first batch was shown
    // (no ORDER BY: a sort would compute every row at the first step).
    db::Query q(QStringLiteral("Data_Base"));
    // For codigo 281 the argument is 281 - 281 - 9223372036854775807 - 1, the smallest 64-bit
    // integer. It has no positive counterpart, so abs() fails; rows up to 280 never evaluate it.
    q.setSql(QStringLiteral("SELECT codigo, CASE WHEN codigo > 280 THEN abs(codigo - codigo - 9223372036854775807 - 1)"
                            " ELSE codigo END AS valor FROM produto"));
    q.open();
    QStringList reported;
    PluginApplication::setExceptionHandler(
        [&](QObject *, const std::exception &e) { reported << PluginApplication::messageOf(e); });
    DataGrid grid;
    grid.setQuery(&q);
    ASSERT_EQ(grid.model()->rowCount(), 256);
    grid.resize(300, 200);
    grid.show();
    EXPECT_NO_THROW(grid.scrollToBottom());   // the view asks for the next rows
    // The handler captures the local list, and this fixture's TearDown does not clear it.
    PluginApplication::setExceptionHandler({});
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.at(0).contains(QStringLiteral("overflow"))) << reported.at(0).toStdString();
    // The 24 good rows of the second batch are kept: 256 + 24 = 280.
    EXPECT_EQ(grid.model()->rowCount(), 280);
    // Otherwise the view would ask again and report the same failure repeatedly.
    EXPECT_FALSE(grid.model()->canFetchMore({}));
    EXPECT_EQ(q.fieldByName(QStringLiteral("CODIGO")).asInteger(), 1);   // the query stays where it was
    // Reading everything by code reports the failure to the caller.
    q.close();
    // Reopening starts again at the first row, so fetchAll meets the failing row anew.
    q.open();
    grid.setQuery(&q);
    EXPECT_THROW(grid.queryModel()->fetchAll(), db::DatabaseError);
}
