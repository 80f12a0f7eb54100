// The multi-selection lookup on real widgets: its text, the active filter, marks on the in-memory
// cache kept through searches, the result list, and the record reset on every way out.

#include "lookup/pesquisa_global5_report.h"
#include "lookup_fixture.h"
#include "ui/data_grid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

using namespace lookup;
using namespace lookuptest;

namespace {

// Customers 1..8; those of Goiás count as active.
const QString kMarcaveis = QStringLiteral(
    "SELECT 0 SEL, CODIGO_CLIENTE CODIGO, RAZAO_SOCIAL NOME, DECODE(UF, 'GO', 1, 0) ATIVO "
    "FROM KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE < 10");

// Shared helpers for driving the dialog. Rows are addressed by customer code where possible,
// because a row's position changes with each search.
class MultiSelection : public CustomerDb {
protected:
    // Open puts the record back to its defaults on every way out, so this must be called again
    // before each further multi-selection use of the same dialog. ResultField 1 is the column
    // after SEL, which is CODIGO in the default query.
    static void multi(TF_PesquisaGlobal5Report &d, const QString &sql = kMarcaveis)
    {
        d.parametrosPesquisa.Sql = sql;
        d.parametrosPesquisa.utilizaMultiplasSelecao = true;
        d.parametrosPesquisa.ResultField = 1;
    }
    // Reads column 1 as a number, so it fits queries that have the customer code there. Rows are
    // fetched to the end first, so that codes not yet loaded are not missed.
    static QList<int> codes(TF_PesquisaGlobal5Report &d)
    {
        QList<int> out;
        ui::QueryModel *m = d.cxGrid1->queryModel();
        m->fetchAll();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->value(r, 1).toInt();
        return out;
    }
    // Gives -1 for a code that is not among the rows shown. The position holds until the next
    // search, so callers ask again afterwards.
    static int rowOf(TF_PesquisaGlobal5Report &d, int code)
    {
        return int(codes(d).indexOf(code));
    }
    // Searches as a user does, by pressing Enter in the word field. When one row is found and
    // nothing is marked, the dialog closes within this call, so code after it may be running on a
    // hidden dialog.
    static void search(TF_PesquisaGlobal5Report &d, const QString &text)
    {
        d.Word_Search->setText(text);
        d.Word_Search->setFocus();
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    }
    // Compares with a freshly constructed record instead of literal values, so a changed default
    // needs no edit here. A field left out of this list is not checked.
    static bool isDefault(const TParametrosPesquisa &p)
    {
        const TParametrosPesquisa d;
        return p.Sql == d.Sql && p.ResultField == d.ResultField && p.DefaultField == d.DefaultField
               && p.DefaultOperator == d.DefaultOperator && p.nomeCampoAtivo == d.nomeCampoAtivo
               && p.Style == d.Style && p.utilizaMultiplasSelecao == d.utilizaMultiplasSelecao
               && p.EscondeCheckAtivoInativo == d.EscondeCheckAtivoInativo;
    }
};

} // namespace

TEST_F(MultiSelection, OpenShowsActiveRowsUnderTheComposedTextAndReturnsTheMarkedValues)
{
    TF_PesquisaGlobal5Report d;
    EXPECT_TRUE(isDefault(d.parametrosPesquisa));
    multi(d);
    QStringList sql, fields;
    QString selected, op, checkTitle;
    bool panel = false, flagHidden = false, buttons = false;
    QList<int> shown;
    // The step is queued before Open and runs inside its modal loop. What it needs to check about
    // the open dialog is copied into locals, because the query is already closed when Open
    // returns.
    whenShown(&d, [&] {
        sql = d.Query.sql();
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            fields << d.ComboBox1->itemText(i);
        selected = d.ComboBox1->currentText();
        op = d.ComboBox2->currentText();
        panel = d.pnlAtivo->isVisible() && d.chkAtivos->isVisible() && d.chkAtivos->isChecked()
                && !d.chkInativos->isChecked();
        // Column 3 is ATIVO, which the filter needs in the query but the user does not get to see.
        flagHidden = d.cxGrid1->isColumnHidden(3);
        buttons = d.pnlMultiplasSelecao->isVisible();
        checkTitle = d.cxGrid1->model()->headerData(0, Qt::Horizontal).toString().trimmed();
        shown = codes(d);
        // A click in the check column marks; the space bar there too.
        QHeaderView *v = d.cxGrid1->verticalHeader();
        // Twenty pixels into column 0 and five below the row's top edge land inside the check cell
        // of customer 6.
        const int x = d.cxGrid1->columnViewportPosition(0) + 20;
        QTest::mouseClick(d.cxGrid1->viewport(), Qt::LeftButton, {}, QPoint(x, v->sectionViewportPosition(rowOf(d, 6)) + 5));
        d.cxGrid1->setFocus();
        // The space bar acts on the current cell, so the check column of customer 1 is made
        // current before the key is sent.
        d.cxGrid1->setCurrentIndex(d.cxGrid1->model()->index(rowOf(d, 1), 0));
        QTest::keyClick(d.cxGrid1, Qt::Key_Space);
        d.B_OK->click();
    });
    const std::optional<QStringList> list = d.Open();
    // The first search has already run with an empty word, which gives '%%', and the flag line for
    // active rows stands behind the ORDER BY marker.
    EXPECT_EQ(sql, (QStringList{QStringLiteral("SELECT T.*  FROM ("), kMarcaveis, QStringLiteral(") T "),
                                QStringLiteral("/* Clausula WHERE */"), QStringLiteral("WHERE Upper(\"NOME\") LIKE '%%' "),
                                QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral(" AND ATIVO = 1 ")}));
    // SEL and ATIVO are working columns and are not offered as search fields.
    EXPECT_EQ(fields, (QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME")}));
    EXPECT_EQ(selected, QStringLiteral("NOME"));
    EXPECT_EQ(op, QStringLiteral("Contendo"));
    EXPECT_TRUE(panel);
    EXPECT_TRUE(flagHidden);
    EXPECT_TRUE(buttons);
    EXPECT_TRUE(checkTitle.isEmpty());
    // Customers 1, 4 and 6 are the ones in GO, for which the DECODE in the query gives 1.
    EXPECT_EQ(shown, (QList<int>{1, 4, 6}));
    ASSERT_TRUE(list.has_value());
    // Customer 6 was marked before customer 1, so this order shows that the result does not follow
    // the order of marking.
    EXPECT_EQ(*list, (QStringList{QStringLiteral("1"), QStringLiteral("6")}));   // the query's row order
    EXPECT_TRUE(isDefault(d.parametrosPesquisa));
    EXPECT_FALSE(d.Query.active());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MultiSelection, MarksSurviveASearchAndComeBackInTheQuerysOrder)
{
    TF_PesquisaGlobal5Report d;
    multi(d);
    QList<int> afterSearch;
    bool fiveShownAgainMarked = false;
    whenShown(&d, [&] {
        d.chkInativos->click();                 // both: every customer with a name
        d.setMark(rowOf(d, 5), true);
        d.setMark(rowOf(d, 8), true);
        search(d, QStringLiteral("mercado"));   // Mercado 100% Bovino, Supermercado Central, mercado central
        afterSearch = codes(d);
        d.setMark(rowOf(d, 3), true);
        // setMark takes a position among the rows shown, so customers 5 and 8 have to be brought
        // back by a search that matches both names before they can be checked or changed.
        search(d, QStringLiteral("o"));
        fiveShownAgainMarked = d.isRowMarked(rowOf(d, 5));
        d.setMark(rowOf(d, 8), false);          // unmarked again while shown
        // The last search hides customer 5 again, so OK has to return a mark whose row is not in
        // the grid, together with that of customer 3.
        search(d, QStringLiteral("mercado"));
        d.B_OK->click();
    });
    const std::optional<QStringList> list = d.Open();
    EXPECT_EQ(afterSearch, (QList<int>{3, 4, 6}));
    EXPECT_TRUE(fiveShownAgainMarked);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, (QStringList{QStringLiteral("3"), QStringLiteral("5")}));
}

TEST_F(MultiSelection, MarkButtonsWalkTheRowsShownAndInvertingTwiceGivesTheMarksBack)
{
    TF_PesquisaGlobal5Report d;
    // The extra customers are in GO and so count as active, which makes 3 + 600 = 603 rows.
    multi(d, kMarcaveis + QStringLiteral(" OR CODIGO_CLIENTE > 1000"));   // 3 active + 600 extra rows
    int all = 0, none = -1, inverted = 0, twice = 0;
    QList<int> markedTwice;
    whenShown(&d, [&] {
        // Counts over the rows the model holds and does not fetch any itself, so reaching 603 also
        // requires that the rows are loaded by then.
        auto count = [&] {
            int n = 0;
            for (int r = 0; r < d.cxGrid1->queryModel()->rowCount(); ++r)
                n += d.isRowMarked(r) ? 1 : 0;
            return n;
        };
        d.btnSelecionarTodos->click();
        all = count();
        d.btnDesmarcarTodos->click();
        none = count();
        d.setMark(0, true);
        d.setMark(5, true);
        d.btnInverterSelecao->click();
        inverted = count();
        d.btnInverterSelecao->click();
        twice = count();
        // The positions are collected as well as the count, since two marks on other rows would
        // also give 2.
        for (int r = 0; r < d.cxGrid1->queryModel()->rowCount(); ++r)
            if (d.isRowMarked(r))
                markedTwice << r;
        d.B_Cancela->click();
    });
    EXPECT_FALSE(d.Open().has_value());
    EXPECT_EQ(all, 603);
    EXPECT_EQ(none, 0);
    // Inverting with two rows marked leaves 603 - 2 = 601.
    EXPECT_EQ(inverted, 601);
    EXPECT_EQ(twice, 2);
    EXPECT_EQ(markedTwice, (QList<int>{0, 5}));
}

TEST_F(MultiSelection, OneRowPressesOkWithEveryColumnAndDoubleClickMarksAndConfirms)
{
    TF_PesquisaGlobal5Report d;
    multi(d);
    // With no marks, a single hit closes the dialog by itself and the result is the whole row, SEL
    // and ATIVO included, although ResultField names one column.
    whenShown(&d, [&] { search(d, QStringLiteral("boi gordo")); });
    std::optional<QStringList> list = d.Open();
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("Açougue Boi Gordo Ltda"),
                                  QStringLiteral("1")}));

    // The first Open has reset the record, so the same dialog must be set up again.
    multi(d);
    d.Word_Search->clear();   // the text of the last use stays otherwise
    whenShown(&d, [&] {
        const int row = rowOf(d, 4);
        const QRect cell = d.cxGrid1->visualRect(d.cxGrid1->model()->index(row, 2));
        // The click lands in the name column, not the check column, so it is the double click that
        // marks the row. With a mark present, the result is the ResultField value alone.
        doubleClick(d.cxGrid1->viewport(), cell.center());
    });
    list = d.Open();
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, QStringList{QStringLiteral("4")});

    // Single mode: every column of the current row.
    d.parametrosPesquisa.Sql = QStringLiteral("SELECT CODIGO_CLIENTE CODIGO, RAZAO_SOCIAL NOME, CIDADE FROM KORVA_FIN.CLIENTE");
    // The record was reset by the previous Open, so setting Sql alone leaves multiple selection
    // off. The word finds customers 4 and 6, two rows, so the dialog stays open and Enter on row 1
    // returns customer 6.
    whenShown(&d, [&] {
        search(d, QStringLiteral("central"));
        d.cxGrid1->setFocus();
        d.cxGrid1->setCurrentIndex(d.cxGrid1->model()->index(1, 1));
        QTest::keyClick(d.cxGrid1, Qt::Key_Return);
    });
    list = d.Open();
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->value(0), QStringLiteral("6"));
    EXPECT_EQ(list->size(), 3);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MultiSelection, NeitherActiveNorInactiveAsksForOneAndKeepsTheQuery)
{
    TF_PesquisaGlobal5Report d;
    multi(d);
    QStringList before, after;
    whenShown(&d, [&] {
        before = d.Query.sql();
        // Only the active box is ticked when the dialog opens, so one click leaves both empty.
        d.chkAtivos->click();   // both unchecked now
        after = d.Query.sql();
        d.B_Cancela->click();
    });
    EXPECT_FALSE(d.Open().has_value());
    // The scripted interaction records the message instead of showing it, so the step can go on
    // and compare the query text, which must be the same as before the click.
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    EXPECT_EQ(script.messages[0].icon, ui::MsgIcon::Information);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(isDefault(d.parametrosPesquisa));   // reset on cancel
}

TEST_F(MultiSelection, FailuresResetTheRecordAndReachTheUserAsAMessage)
{
    struct Case { QString sql; bool multiple; QString message; };
    // SEL plus ten columns makes eleven, one over the limit of 10 for multiple selection. The
    // single mode case has ten columns against a limit of 9.
    const QString eleven = QStringLiteral(
        "SELECT 0 SEL, 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J FROM DUAL");
    const std::vector<Case> cases = {
        {QStringLiteral("SELECT 0 SEL, NADA FROM KORVA_FIN.CLIENTE"), true, QStringLiteral("NADA")},
        {eleven, true, QStringLiteral("no máximo 10 colunas")},
        {QStringLiteral("SELECT 1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J FROM DUAL"), false,
         QStringLiteral("no máximo 9 colunas")},
        // Mentions INATIVO, has no ATIVO column: the first search fails on the flag.
        {QStringLiteral("SELECT 0 SEL, CODIGO_CLIENTE CODIGO, RAZAO_SOCIAL INATIVOS FROM KORVA_FIN.CLIENTE"), true,
         QStringLiteral("ATIVO")},
        {QStringLiteral("SELECT CODIGO_CLIENTE CODIGO, RAZAO_SOCIAL NOME FROM KORVA_FIN.CLIENTE"), true,
         QStringLiteral("SEL")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        // The handler set in SetUp appends to this shared list, so it is emptied to let each case
        // expect exactly one message.
        errors.clear();
        TF_PesquisaGlobal5Report d;
        d.parametrosPesquisa.Sql = c.sql;
        d.parametrosPesquisa.utilizaMultiplasSelecao = c.multiple;
        d.parametrosPesquisa.DefaultField = 1;
        // No step is queued here, because Open is expected to fail and return by itself. If the
        // dialog did stay up, nothing in this test would close it.
        EXPECT_FALSE(d.Open().has_value());
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(d.Query.active());
        EXPECT_TRUE(isDefault(d.parametrosPesquisa));
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(c.message)) << errors.first().toStdString();
    }
}

TEST_F(MultiSelection, AFailingLaterSearchLeavesTheDialogOpenAndUsable)
{
    TF_PesquisaGlobal5Report d;
    multi(d);
    bool open = false, active = true;
    whenShown(&d, [&] {
        // CODIGO is numeric and rbIdentico keeps it out of Upper(), so comparing it with 'x'
        // raises the number conversion error expected below.
        d.ComboBox1->setCurrentIndex(0);   // CODIGO
        d.ComboBox2->setCurrentIndex(3);   // =
        d.rbIdentico->setChecked(true);
        search(d, QStringLiteral("x"));
        open = d.isVisible();
        // Starts out true, so the later check passes only if the step ran and found the query
        // closed after the failure.
        active = d.Query.active();
        d.ComboBox1->setCurrentIndex(1);
        // This has to select the containing match, since "central" stands in the middle of both
        // names.
        d.ComboBox2->setCurrentIndex(2);
        d.rbMaiusculas->setChecked(true);
        search(d, QStringLiteral("central"));   // 4 and 6: stays open
        // Row 0 is customer 4, the first of the two hits.
        d.setMark(0, true);
        d.B_OK->click();
    });
    const std::optional<QStringList> list = d.Open();
    EXPECT_TRUE(open);
    EXPECT_FALSE(active);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("ORA-01722")));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, QStringList{QStringLiteral("4")});
}

TEST_F(MultiSelection, RowsOfTheSameTextKeepMarksOfTheirOwnAndHiddenMarksAreCounted)
{
    // Cities: 1 Goiânia, 2 Santos, 3 Cuiabá, 4 Goiânia, 5 Santos, 6 Rio Verde, 7 Santos, 8 Campinas.
    TF_PesquisaGlobal5Report d;
    // The query has no code column, so rows are addressed by position: row 0 is customer 1, row 1
    // customer 2, and so on. ResultField 1 now means CIDADE.
    multi(d, QStringLiteral("SELECT 0 SEL, CIDADE FROM KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE < 10"));
    d.parametrosPesquisa.DefaultField = 1;
    d.Word_Search->clear();
    QList<bool> santosAfterOne, santosAfterSearch;
    QString hiddenText;
    bool hiddenShown = false, hiddenShownBack = true;
    whenShown(&d, [&] {
        // Rows 1, 4 and 6 have identical contents, so a mark stored by the row's text would show
        // on all three.
        d.setMark(1, true);   // the first Santos only
        santosAfterOne = {d.isRowMarked(1), d.isRowMarked(4), d.isRowMarked(6)};
        search(d, QStringLiteral("santos"));
        // The search leaves customers 2, 5 and 7 as rows 0, 1 and 2, and the mark must have moved
        // with customer 2 from row 1 to row 0.
        santosAfterSearch = {d.isRowMarked(0), d.isRowMarked(1), d.isRowMarked(2)};
        d.setMark(2, true);   // the third Santos
        // Goiânia matches customers 1 and 4, so both marked Santos rows are out of sight and the
        // label counts 2.
        search(d, QStringLiteral("goi"));
        const QLabel *hidden = d.findChild<QLabel *>(QStringLiteral("lblMarcadosFora"));
        hiddenShown = hidden && hidden->isVisible();
        hiddenText = hidden ? hidden->text() : QString();
        d.setMark(1, true);   // the second Goiânia
        // An empty word brings back the eight rows, so no mark is hidden and the label must
        // disappear.
        search(d, QStringLiteral(""));
        hiddenShownBack = hidden && hidden->isVisible();
        d.B_OK->click();
    });
    const std::optional<QStringList> list = d.Open();
    EXPECT_EQ(santosAfterOne, (QList<bool>{true, false, false}));
    EXPECT_EQ(santosAfterSearch, (QList<bool>{true, false, false}));
    EXPECT_TRUE(hiddenShown);
    EXPECT_EQ(hiddenText, QStringLiteral("Marcados fora da lista: 2"));
    EXPECT_FALSE(hiddenShownBack);
    ASSERT_TRUE(list.has_value());
    // The marks are on customers 2, 4 and 7, which gives Santos, Goiânia, Santos, with the
    // repeated city kept.
    EXPECT_EQ(*list, (QStringList{QStringLiteral("Santos"), QStringLiteral("Goiânia"), QStringLiteral("Santos")}));
}

TEST_F(MultiSelection, ASearchFindingOneRowKeepsTheMarksOfRowsOutOfSight)
{
    // The cases differ in whether marks exist before a search that finds one row. Existing marks
    // must stop the automatic OK, since closing at once would return the found row in their place.
    struct Case {
        const char *name;
        QList<int> marked;       // codes marked before the search
        QString search;
        bool markFound;          // the one row found is marked with the space bar, then Enter
        bool closesByItself;     // the one-row rule presses "&OK"
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"no marks: the row itself", {}, QStringLiteral("são joão"), false, true,
         {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("Frigorífico São João"), QStringLiteral("0")}},
        {"marks out of sight, the row left unmarked", {2, 8}, QStringLiteral("são joão"), false, false,
         {QStringLiteral("2"), QStringLiteral("8")}},
        {"marks out of sight, the row marked", {2, 8}, QStringLiteral("boi gordo"), true, false,
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("8")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TF_PesquisaGlobal5Report d;
        multi(d);
        d.Word_Search->clear();
        bool stayedOpen = false;
        QWidget *focus = nullptr;
        whenShown(&d, [&] {
            // Customers 2, 5 and 8 are not in GO, so the inactive rows must be shown before they
            // can be marked or found.
            d.chkInativos->click();   // every customer
            for (int code : c.marked)
                d.setMark(rowOf(d, code), true);
            search(d, c.search);
            stayedOpen = d.isVisible();
            // Without marks the search has already closed the dialog, so the keys below must not
            // be sent.
            if (!stayedOpen)
                return;
            focus = d.focusWidget();
            if (c.markFound) {
                // The search leaves the found customer at row 0, and column 0 is the check column
                // the space bar acts on.
                d.cxGrid1->setCurrentIndex(d.cxGrid1->model()->index(0, 0));
                QTest::keyClick(d.cxGrid1, Qt::Key_Space);
            }
            // Enter in the grid confirms the marks. In the second case customer 5 is current but
            // unmarked, so it stays out of the result.
            QTest::keyClick(d.cxGrid1, Qt::Key_Return);
        });
        const std::optional<QStringList> list = d.Open();
        EXPECT_EQ(stayedOpen, !c.closesByItself);
        // The focus is recorded only when the dialog stayed open. It must be in the grid, so that
        // the user can mark the row or confirm straight away.
        if (stayedOpen) {
            EXPECT_EQ(focus, d.cxGrid1);
        }
        ASSERT_TRUE(list.has_value());
        EXPECT_EQ(*list, c.expected);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    }
}
