// The product-line dialog on real widgets: selection in list order, select all, Ok, Sair and Esc,
// nothing chosen at opening, and a restored window that keeps the selection.
#include "../../support/clicks.h"
#include "form_fixture.h"

#include "reports/shipping/form/linhas_dialog.h"
#include "ui/data_grid.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QShowEvent>
#include <QLineEdit>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QToolButton>

using namespace shipping;
using shipping_fixture::ShippingWindowTest;

namespace {

struct Linha {
    QString code;
    QString description;
};

// Reads the lines straight from the database in description order, the order the dialog is
// expected to show. Element i therefore stands for grid row i, and the tests compare by row number
// without fixed codes.
std::vector<Linha> linhasByDescription()
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("SELECT CODIGO_LINHA, DESCRICAO FROM KORVA_VEN.LINHA ORDER BY DESCRICAO")});
    q.open();
    std::vector<Linha> out;
    for (; !q.eof(); q.next())
        out.push_back({q.field(0).asString(), q.field(1).asString()});
    return out;
}

// Opens the dialog over a line edit that already holds a value, on top of the window fixture's own
// set-up. The owner widget is the parent of the line edit and is passed to the dialog as well, so
// the raw pointers are not deleted one by one.
class LinhasDialogTest : public ShippingWindowTest {
protected:
    void SetUp() override
    {
        ShippingWindowTest::SetUp();
        owner = std::make_unique<QWidget>();
        sEdit1 = new QLineEdit(owner.get());
        // A known starting value: Ok has to replace it, while Sair and Esc have to leave it.
        sEdit1->setText(QStringLiteral("1,2"));
        dialog = new TF_RExpedicaoLinhas(sEdit1, owner.get());
        dialog->show();
        ASSERT_TRUE(dialog->Q_Linhas.active());
    }
    void TearDown() override
    {
        // The widgets go before the base fixture takes down what it set up for them.
        owner.reset();
        ShippingWindowTest::TearDown();
    }
    // Adds a row to the selection. Without the Clear flag the rows chosen earlier stay selected,
    // and the current index does not move.
    void selectRow(int row)
    {
        dialog->DBGrid1->selectionModel()->select(dialog->DBGrid1->model()->index(row, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    std::unique_ptr<QWidget> owner;
    QLineEdit *sEdit1 = nullptr;
    TF_RExpedicaoLinhas *dialog = nullptr;
};

} // namespace

TEST_F(LinhasDialogTest, ShowsEveryLineByDescriptionWithTitles)
{
    const std::vector<Linha> linhas = linhasByDescription();
    // Other tests address rows 0, 1 and 2, so fewer than three lines in the demo data would leave
    // them without rows.
    ASSERT_GE(linhas.size(), 3u);
    QAbstractItemModel *m = dialog->DBGrid1->model();
    EXPECT_EQ(m->rowCount(), int(linhas.size()));
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Descrição"));
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Sigla"));
    for (size_t i = 0; i < linhas.size(); ++i)
        EXPECT_EQ(m->index(int(i), 1).data().toString(), linhas[i].description);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Linhas de Produtos"));
}

TEST_F(LinhasDialogTest, OkWritesTheSelectedCodesInListOrder)
{
    const std::vector<Linha> linhas = linhasByDescription();
    // Selected in reverse order; written in the order the list shows them.
    selectRow(2);
    selectRow(0);
    dialog->SpeedButton2->click();
    EXPECT_EQ(sEdit1->text(), linhas[0].code + QLatin1Char(',') + linhas[2].code);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(LinhasDialogTest, SelectAllThenOkGivesEveryCode)
{
    QStringList all;
    for (const Linha &l : linhasByDescription())
        all << l.code;
    // One row is chosen beforehand, so a code written twice would show up in the comparison.
    selectRow(1);
    dialog->SpeedButton1->click();
    // Selecting all also leaves the current index on the last row.
    EXPECT_EQ(dialog->DBGrid1->currentIndex().row(), all.size() - 1);
    dialog->SpeedButton2->click();
    EXPECT_EQ(sEdit1->text(), all.join(QLatin1Char(',')));
}

TEST_F(LinhasDialogTest, OkWithNothingSelectedEmptiesTheField)
{
    // Clearing the selection does not move the current index, so an empty result shows that Ok
    // goes by the selected rows. QString() compares equal to any empty string.
    dialog->DBGrid1->clearSelection();
    dialog->SpeedButton2->click();
    EXPECT_EQ(sEdit1->text(), QString());
}

TEST_F(LinhasDialogTest, SairAndEscLeaveTheFieldAsItWas)
{
    selectRow(0);
    dialog->B_Sair->click();
    EXPECT_EQ(sEdit1->text(), QStringLiteral("1,2"));
    EXPECT_FALSE(dialog->isVisible());

    dialog->show();
    selectRow(1);
    // The key is sent to the grid, not to the dialog, so Esc must work while the list receives the
    // keys.
    QTest::keyClick(dialog->DBGrid1, Qt::Key_Escape);
    EXPECT_EQ(sEdit1->text(), QStringLiteral("1,2"));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(LinhasDialogTest, OpeningSelectsNothingSoOkAtOnceEmptiesTheField)
{
    // The grid stands on the first row, but that row is not chosen.
    EXPECT_EQ(dialog->DBGrid1->currentIndex().row(), 0);
    EXPECT_TRUE(dialog->DBGrid1->selectionModel()->selectedRows().isEmpty());
    // A real mouse press and release this time, with no selection touched since the dialog opened.
    QTest::mouseClick(dialog->SpeedButton2, Qt::LeftButton);
    EXPECT_EQ(sEdit1->text(), QString());
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(LinhasDialogTest, RestoringTheMinimisedWindowKeepsTheListAndTheSelection)
{
    const std::vector<Linha> linhas = linhasByDescription();
    // Makes row 2 current and selected through the view; selectRow(0) then adds row 0 without
    // moving the current index. The result at the end must hold both codes, in list order.
    dialog->DBGrid1->setCurrentIndex(dialog->DBGrid1->model()->index(2, 1));
    selectRow(0);
    // Minimised and restored: the window system hides and shows the window (delivered as QTest
    // delivers input, through notify, which keeps them spontaneous).
    for (int cycle = 0; cycle < 2; ++cycle) {
        // Only the events are delivered, the dialog is not really hidden. If it treated this show
        // like an opening, which starts with nothing selected, the two rows would be lost.
        QHideEvent hide;
        QSpontaneKeyEvent::setSpontaneous(&hide);
        qApp->notify(dialog, &hide);
        QShowEvent show;
        QSpontaneKeyEvent::setSpontaneous(&show);
        qApp->notify(dialog, &show);
    }
    EXPECT_EQ(dialog->DBGrid1->currentIndex().row(), 2);
    dialog->SpeedButton2->click();
    EXPECT_EQ(sEdit1->text(), linhas[0].code + QLatin1Char(',') + linhas[2].code);
}

TEST_F(LinhasDialogTest, ADoubleClickOnAButtonActsOnceOrTwiceWithTheSameResult)
{
    QStringList all;
    for (const Linha &l : linhasByDescription())
        all << l.code;
    // The second click must not undo the selection made by the first.
    doubleClickAsDelivered(dialog->SpeedButton1);
    EXPECT_EQ(dialog->DBGrid1->selectionModel()->selectedRows().size(), all.size());
    doubleClickAsDelivered(dialog->SpeedButton2);
    EXPECT_EQ(sEdit1->text(), all.join(QLatin1Char(',')));
    EXPECT_FALSE(dialog->isVisible());

    // Ok has just written the full list, so the starting value is put back to make a change by
    // Sair visible.
    sEdit1->setText(QStringLiteral("1,2"));
    dialog->show();
    selectRow(0);
    doubleClickAsDelivered(dialog->B_Sair);
    EXPECT_EQ(sEdit1->text(), QStringLiteral("1,2"));
    EXPECT_FALSE(dialog->isVisible());
}
