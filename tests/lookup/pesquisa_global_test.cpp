// The single-choice lookup: the WordSearch parameter from the edit, the title sort that keeps the
// caller's filter and parameters, Results/GetResults, and its failures.

#include "lookup/pesquisa_global.h"
#include "lookup_fixture.h"
#include "ui/data_grid.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace lookup;
using namespace lookuptest;

namespace {

// Drives the single-choice lookup through real key and mouse events over the customer database.
// Each test fills Query and the flags first, gives whenShown a lambda of user actions, and only
// then calls Open; the lambda runs while the dialog is up, and what it copies into locals is
// checked once Open has returned. That order matters because Query is closed by then, so texts,
// parameters and rows have to be read inside the lambda. The statement below carries both a
// parameter the dialog fills, :WordSearch, and one the caller fills, :LIMITE.
const QString kPorNome = QStringLiteral(
    "SELECT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Cliente\", CIDADE \"Cidade\" FROM KORVA_FIN.CLIENTE\n"
    "WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch AND CODIGO_CLIENTE < :LIMITE");

class SingleChoice : public CustomerDb {
protected:
    // Sets what a caller must set before Open. :LIMITE is bound only if the text has it, so a
    // statement without that parameter can be passed too; :WordSearch is left for the dialog to
    // fill.
    static void prepare(TF_PesquisaGlobal &d, const QString &sql = kPorNome)
    {
        d.Query.setSql(sql);
        if (db::Param *p = d.Query.findParam(QStringLiteral("LIMITE")))
            p->setAsInteger(10);
        d.ResultField = 1;
        d.WordSearch = true;
    }
    // Reads the first column of every row, in grid order. Fetching everything first keeps rowCount
    // from covering just the rows loaded so far.
    static QList<int> codes(TF_PesquisaGlobal &d)
    {
        QList<int> out;
        ui::QueryModel *m = d.DBGrid1->queryModel();
        m->fetchAll();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->value(r, 0).toInt();
        return out;
    }
    // Clicks five pixels inside the left edge of the column's title. The event goes to the
    // header's viewport, the widget that receives the mouse, in coordinates that allow for
    // scrolling.
    static void clickTitle(TF_PesquisaGlobal &d, int column)
    {
        QHeaderView *h = d.DBGrid1->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 5, 5));
    }
};

} // namespace

// Follows one edit text through the three modes. Empty text gives "%%", which matches any name
// that is not null; "  mer " is trimmed and upper-cased to "MER%"; "ltda" becomes "%LTDA". The
// text set before Open is gone when the dialog shows, unlike in the word-search lookups, which
// keep theirs.
TEST_F(SingleChoice, TheEditFillsWordSearchByModeAndTheConfirmedRowIsKept)
{
    TF_PesquisaGlobal d;
    prepare(d);
    d.Word_Search->setText(QStringLiteral("left from before"));
    QString onShow, iniciado, finalizado;
    bool f3 = false, panel = false;
    QString shownText = QStringLiteral("?");
    QList<int> afterIniciado;
    whenShown(&d, [&] {
        shownText = d.Word_Search->text();
        onShow = d.Query.paramByName(QStringLiteral("WordSearch")).value().toText();
        f3 = d.Pesquisar1->isEnabled();
        panel = d.Panel1->isVisible();
        d.RadioButton2->setChecked(true);
        d.Word_Search->setFocus();
        d.Word_Search->setText(QStringLiteral("  mer "));
        QTest::keyClick(d.Word_Search, Qt::Key_Return);   // the panel's "&Localizar"
        iniciado = d.Query.paramByName(QStringLiteral("WordSearch")).value().toText();
        afterIniciado = codes(d);
        d.RadioButton3->setChecked(true);
        d.Word_Search->setText(QStringLiteral("ltda"));
        QTest::keyClick(d.DBGrid1, Qt::Key_F3);           // the grid's "&Pesquisar"
        finalizado = d.Query.paramByName(QStringLiteral("WordSearch")).value().toText();
        // The current cell is in the name column, yet Open returns the code 1: ResultField picks
        // the value, the cell only picks the row.
        d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(0, 1));
        QTest::keyClick(d.DBGrid1, Qt::Key_Return);
    });
    const db::Value v = d.Open();
    EXPECT_TRUE(shownText.isEmpty());
    EXPECT_EQ(onShow, QStringLiteral("%%"));
    EXPECT_TRUE(f3);
    EXPECT_TRUE(panel);
    EXPECT_EQ(iniciado, QStringLiteral("MER%"));
    EXPECT_EQ(afterIniciado, (QList<int>{3, 6}));
    EXPECT_EQ(finalizado, QStringLiteral("%LTDA"));
    EXPECT_EQ(v.toInt(), 1);
    ASSERT_EQ(d.Results.size(), 3u);
    EXPECT_EQ(d.GetResults(2).toText(), QStringLiteral("Açougue Boi Gordo Ltda"));
    // GetResults counts from 1, so with three columns 0 and 4 are both out of range and give Null
    // instead of failing.
    EXPECT_TRUE(d.GetResults(0).isNull());
    EXPECT_TRUE(d.GetResults(4).isNull());
    EXPECT_FALSE(d.Query.active());

    // Cancelling returns Null and leaves the previous row's results; the radio choice stays.
    prepare(d);
    whenShown(&d, [&] { QTest::keyClick(d.DBGrid1, Qt::Key_Escape); });
    EXPECT_TRUE(d.Open().isNull());
    EXPECT_EQ(d.GetResults(1).toInt(), 1);
    EXPECT_TRUE(d.RadioButton3->isChecked());
}

TEST_F(SingleChoice, TitleClicksAlternateTheOrderAndKeepTheFilterAndParameters)
{
    TF_PesquisaGlobal d;
    prepare(d);
    QStringList texts;
    QList<QList<int>> orders;
    whenShown(&d, [&] {
        for (int i = 0; i < 3; ++i) {
            clickTitle(d, 1);
            texts << d.Query.sql().join(QLatin1Char('|'));
            // Read after each click, while the query is still open, so that every order is paired
            // with the text that produced it.
            orders << codes(d);
        }
        d.B_Cancela->click();
    });
    d.Open();
    ASSERT_EQ(texts.size(), 3);
    // The sort splits the caller's text at its WHERE and joins it again with a lower-case " where
    // ", so the line break of kPorNome is gone, while both parameters stay in the text by name and
    // keep their values.
    const QString filter = QStringLiteral(" where UPPER(RAZAO_SOCIAL) LIKE :WordSearch AND CODIGO_CLIENTE < :LIMITE");
    EXPECT_TRUE(texts[0].endsWith(filter + QStringLiteral(" order by \"Cliente\" ASC /* ORDER ASC */"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral(" order by \"Cliente\" DESC /* ORDER DESC */"))) << texts[1].toStdString();
    EXPECT_TRUE(texts[2].endsWith(QStringLiteral(" order by \"Cliente\" ASC /* ORDER ASC */"))) << texts[2].toStdString();
    // Codes below :LIMITE with a name, by name: 1 Açougue, 2 Casa, 8 Empório, 5 Frigorífico, 3 Mercado,
    // 4 Supermercado, 6 mercado (lower case sorts last).
    const QList<int> ascending{1, 2, 8, 5, 3, 4, 6};
    EXPECT_EQ(orders[0], ascending);
    EXPECT_EQ(orders[1], (QList<int>(ascending.crbegin(), ascending.crend())));
    EXPECT_EQ(orders[2], ascending);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

// The title click builds a text the database refuses. The user gets one message box, the caller's
// text returns unchanged as a single line, and the list is filled again with the same 7 rows.
TEST_F(SingleChoice, AFailedSortSaysErroNoFiltroAndPutsTheTextBack)
{
    TF_PesquisaGlobal d;
    // "where" inside a column title splits the text where it should not.
    const QString sql = QStringLiteral(
        "SELECT CODIGO_CLIENTE \"Somewhere\", RAZAO_SOCIAL \"Cliente\" FROM KORVA_FIN.CLIENTE "
        "WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch AND CODIGO_CLIENTE < :LIMITE");
    prepare(d, sql);
    QStringList after;
    QList<int> rows;
    whenShown(&d, [&] {
        clickTitle(d, 1);
        after = d.Query.sql();
        rows = codes(d);
        d.B_Cancela->click();
    });
    d.Open();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, QStringLiteral("Erro no filtro!"));
    EXPECT_EQ(script.messages[0].icon, ui::MsgIcon::Error);
    EXPECT_EQ(after, QStringList{sql});
    EXPECT_EQ(rows.size(), 7);
    EXPECT_TRUE(errors.isEmpty());   // the click ends silently
}

TEST_F(SingleChoice, CallerErrorsPropagateFromOpen)
{
    TF_PesquisaGlobal d;
    d.Query.setSql(QStringLiteral("SELECT CODIGO_CLIENTE FROM KORVA_FIN.CLIENTE"));
    d.WordSearch = true;   // the text has no :WordSearch
    EXPECT_THROW(d.Open(), db::DatabaseError);
    EXPECT_FALSE(d.isVisible());
    // With WordSearch off no parameter is looked up, so this failure comes from the unknown column
    // and not from a missing :WordSearch as above.
    d.Query.setSql(QStringLiteral("SELECT NADA FROM KORVA_FIN.CLIENTE"));
    d.WordSearch = false;
    EXPECT_THROW(d.Open(), db::DatabaseError);
    // Without the search panel the list shows and the grid has the focus.
    d.Query.setSql(QStringLiteral("SELECT CODIGO_CLIENTE FROM KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 2"));
    bool panel = true, f3 = true;
    whenShown(&d, [&] {
        panel = d.Panel1->isVisible();
        f3 = d.Pesquisar1->isEnabled();
        doubleClick(d.DBGrid1->viewport(),
                    d.DBGrid1->visualRect(d.DBGrid1->model()->index(0, 0)).center());
    });
    // The same dialog opens normally after two failed calls, so an exception from Open leaves it
    // fit for reuse.
    EXPECT_EQ(d.Open().toInt(), 2);
    EXPECT_FALSE(panel);
    EXPECT_FALSE(f3);
}
