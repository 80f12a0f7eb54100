// The word-search lookups as a person at the keyboard meets them: Enter with the text the edit left
// from the previous use, "&Localizar" following the edit, column widths through searches, and bad input
// (Esc anywhere, double clicks on every button, letters where a number is searched).

#include "../support/clicks.h"
#include "lookup/pesquisa_global.h"
#include "lookup/pesquisa_global5_report.h"
#include "lookup/shared.h"
#include "lookup_fixture.h"
#include "ui/data_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using namespace lookup;
using namespace lookuptest;

namespace {

const QString kOito = QStringLiteral(
    "SELECT CODIGO_CLIENTE \"Código\", RAZAO_SOCIAL \"Cliente\", CIDADE \"Cidade\", UF \"UF\" "
    "FROM KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE < 10");

// One of the word-search lookups, opened as its callers open it: the chosen row's code, or Null.
struct Lookup {
    const char *name;
    std::function<std::unique_ptr<WordSearchLookup>()> make;
    std::function<db::Value(WordSearchLookup &)> open;
};

const std::vector<Lookup> &lookups()
{
    static const std::vector<Lookup> all = {
        {"TF_PesquisaGlobal5", [] { return std::unique_ptr<WordSearchLookup>(new TF_PesquisaGlobal5); },
         [](WordSearchLookup &d) {
             return static_cast<TF_PesquisaGlobal5 &>(d).Open(kOito, 1, 2, 3, pgWordSearch, {});
         }},
        {"TF_PesquisaGlobal2", [] { return std::unique_ptr<WordSearchLookup>(new TF_PesquisaGlobal2); },
         [](WordSearchLookup &d) { return static_cast<TF_PesquisaGlobal2 &>(d).Open(kOito, 1, 2, 1, pgWordSearch); }},
        {"TF_PesquisaGlobal5Report",
         [] { return std::unique_ptr<WordSearchLookup>(new TF_PesquisaGlobal5Report); },
         [](WordSearchLookup &d) {
             auto &r = static_cast<TF_PesquisaGlobal5Report &>(d);
             r.parametrosPesquisa.Sql = kOito;
             const std::optional<QStringList> list = r.Open();
             return list ? db::Value::integer(list->value(0).toInt()) : db::Value();
         }},
    };
    return all;
}

class LookupInput : public CustomerDb {
protected:
    static int rows(WordSearchLookup &d)
    {
        d.DBGrid1->queryModel()->fetchAll();
        return d.DBGrid1->queryModel()->rowCount();
    }
    static QList<int> widths(WordSearchLookup &d)
    {
        QList<int> out;
        for (int c = 0; c < d.DBGrid1->model()->columnCount(); ++c)
            out << d.DBGrid1->columnWidth(c);
        return out;
    }
    // Types into the search edit as a user does: the whole text replaced, then Enter.
    static void typeAndEnter(WordSearchLookup &d, const QString &text)
    {
        d.Word_Search->setFocus();
        QTest::keyClick(d.Word_Search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d.Word_Search, Qt::Key_Backspace);
        QTest::keyClicks(d.Word_Search, text);
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    }
};

} // namespace

TEST_F(LookupInput, LocalizarIsEnabledExactlyWhileTheEditHoldsText)
{
    for (const Lookup &l : lookups()) {
        if (!l.make()->B_Localiza)
            continue;
        SCOPED_TRACE(l.name);
        auto d = l.make();
        QList<bool> enabled;
        QList<bool> expected;
        for (const QString &left : {QString(), QStringLiteral("central")}) {
            d->Word_Search->setText(left);
            whenShown(d.get(), [&] {
                enabled << d->B_Localiza->isEnabled();
                QTest::keyClick(d->Word_Search, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(d->Word_Search, Qt::Key_Backspace);
                enabled << d->B_Localiza->isEnabled();
                QTest::keyClicks(d->Word_Search, QStringLiteral("o"));
                enabled << d->B_Localiza->isEnabled();
                QTest::keyClick(d->Word_Search, Qt::Key_Backspace);
                enabled << d->B_Localiza->isEnabled();
                // Disabled, a click does nothing; F3 still searches.
                QTest::mouseClick(d->B_Localiza, Qt::LeftButton);
                QTest::keyClick(d->Word_Search, Qt::Key_F3);
                enabled << d->isVisible();
                QTest::keyClick(d->DBGrid1, Qt::Key_Escape);
            });
            EXPECT_TRUE(l.open(*d).isNull());
            expected << !left.isEmpty() << false << true << false << true;
        }
        EXPECT_EQ(enabled, expected);
    }
}

// Enter in the edit always searches, with the text the previous use left too: an empty list shows
// what was searched for, where taking the highlighted row would choose a record without a word.
TEST_F(LookupInput, EnterInTheEditSearchesWithTheTextOfThePreviousUse)
{
    for (const Lookup &l : lookups()) {
        SCOPED_TRACE(l.name);
        auto d = l.make();
        const bool oneRowRule = std::string(l.name) != "TF_PesquisaGlobal2";
        // The previous use searched for something that is not there and was cancelled.
        whenShown(d.get(), [&] {
            typeAndEnter(*d, QStringLiteral("zzz"));
            QTest::keyClick(d->DBGrid1, Qt::Key_Escape);
        });
        EXPECT_TRUE(l.open(*d).isNull());

        QWidget *focus = nullptr;
        QString selected;
        int found = -1;
        bool open = false;
        QWidget *focusAfterNone = nullptr;
        QWidget *focusAfterTwo = nullptr;
        int foundTwo = -1;
        whenShown(d.get(), [&] {
            focus = d->focusWidget();
            selected = d->Word_Search->selectedText();
            QTest::keyClick(d->Word_Search, Qt::Key_Return);
            found = rows(*d);
            open = d->isVisible();
            focusAfterNone = d->focusWidget();
            // Typed anew: two rows; the focus goes to the grid unless the search ended silently
            // (the one-row rule), then Enter in the grid takes the first.
            typeAndEnter(*d, QStringLiteral("central"));
            foundTwo = rows(*d);
            focusAfterTwo = d->focusWidget();
            d->DBGrid1->setFocus();
            QTest::keyClick(d->DBGrid1, Qt::Key_Return);
        });
        const db::Value v = l.open(*d);
        EXPECT_EQ(selected, QStringLiteral("zzz"));
        EXPECT_TRUE(open);
        EXPECT_EQ(focus, d->Word_Search);
        EXPECT_EQ(found, 0);
        EXPECT_EQ(focusAfterNone, d->DBGrid1);
        EXPECT_EQ(foundTwo, 2);
        EXPECT_EQ(focusAfterTwo, oneRowRule ? static_cast<QWidget *>(d->Word_Search) : d->DBGrid1);
        EXPECT_EQ(v.toInt(), 4);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(LookupInput, ColumnWidthsStayThroughSearchesAndSorts)
{
    for (const Lookup &l : lookups()) {
        SCOPED_TRACE(l.name);
        auto d = l.make();
        d->Word_Search->clear();
        QList<int> opened, empty, failed, found, sorted;
        errors.clear();
        whenShown(d.get(), [&] {
            opened = widths(*d);
            typeAndEnter(*d, QStringLiteral("zzz"));
            empty = widths(*d);
            // Letters compared with the codes as typed: the database refuses, the grid is emptied.
            d->ComboBox1->setCurrentIndex(0);
            d->ComboBox2->setCurrentIndex(d->ComboBox2->findText(QStringLiteral("=")));
            d->rbIdentico->setChecked(true);
            typeAndEnter(*d, QStringLiteral("abc"));
            failed = widths(*d);
            d->ComboBox1->setCurrentIndex(1);
            d->ComboBox2->setCurrentIndex(d->ComboBox2->findText(QStringLiteral("Contendo")));
            d->rbMaiusculas->setChecked(true);
            typeAndEnter(*d, QStringLiteral("central"));
            found = widths(*d);
            QHeaderView *h = d->DBGrid1->horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, 5));
            sorted = widths(*d);
            d->B_Cancela->click();
        });
        l.open(*d);
        ASSERT_EQ(opened.size(), 4);
        // The name column is sized to the names, wider than the code's.
        EXPECT_GT(opened[1], opened[0]);
        EXPECT_EQ(empty, opened);
        EXPECT_TRUE(failed.isEmpty());
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors.first().contains(QStringLiteral("ORA-01722"))) << errors.first().toStdString();
        EXPECT_EQ(found, opened);
        EXPECT_EQ(sorted, opened);
    }
}

TEST_F(LookupInput, EscInAnyControlCancelsAndKeepsTheEdit)
{
    for (const Lookup &l : lookups()) {
        SCOPED_TRACE(l.name);
        auto d = l.make();
        const std::vector<QWidget *> places = {d->Word_Search, d->DBGrid1, d->ComboBox1, d->ComboBox2,
                                               d->rbIdentico};
        for (QWidget *place : places) {
            SCOPED_TRACE(place->objectName().toStdString());
            d->Word_Search->setText(QStringLiteral("central"));
            whenShown(d.get(), [&] {
                place->setFocus();
                QTest::keyClick(place, Qt::Key_Escape);
            });
            EXPECT_TRUE(l.open(*d).isNull());
            EXPECT_FALSE(d->isVisible());
            EXPECT_EQ(d->Word_Search->text(), QStringLiteral("central"));
            EXPECT_FALSE(d->Query.active());
        }
    }
    // The single-choice lookup: the same from its edit and its grid.
    TF_PesquisaGlobal g;
    for (QWidget *place : std::vector<QWidget *>{g.Word_Search, g.DBGrid1}) {
        g.Query.setSql(QStringLiteral("SELECT CODIGO_CLIENTE FROM KORVA_FIN.CLIENTE WHERE RAZAO_SOCIAL LIKE :WordSearch"));
        g.WordSearch = true;
        whenShown(&g, [&] {
            place->setFocus();
            QTest::keyClick(place, Qt::Key_Escape);
        });
        EXPECT_TRUE(g.Open().isNull());
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LookupInput, ADoubleClickOnAButtonActsAsOneClickOrTwice)
{
    for (const Lookup &l : lookups()) {
        SCOPED_TRACE(l.name);
        auto d = l.make();
        d->Word_Search->setText(QStringLiteral("central"));
        // "&Localizar" (or "&Pesquisar") twice: one filter line, the dialog still open.
        QToolButton *search = d->B_Localiza ? d->B_Localiza : d->B_Pesquisa;
        QStringList sql;
        bool open = false;
        whenShown(d.get(), [&] {
            doubleClickAsDelivered(search);
            sql = d->Query.sql();
            open = d->isVisible();
            d->B_Cancela->click();
        });
        l.open(*d);
        EXPECT_TRUE(open);
        EXPECT_EQ(std::count_if(sql.cbegin(), sql.cend(),
                                [](const QString &line) { return line.startsWith(QLatin1String("WHERE ")); }),
                  1)
            << sql.join(QLatin1Char('\n')).toStdString();

        // "&OK" and "&Cancela": the first click ends the dialog; the next use starts clean.
        d->Word_Search->clear();
        whenShown(d.get(), [&] { doubleClickAsDelivered(d->B_OK); });
        EXPECT_EQ(l.open(*d).toInt(), 1);
        whenShown(d.get(), [&] { doubleClickAsDelivered(d->B_Cancela); });
        EXPECT_TRUE(l.open(*d).isNull());
        whenShown(d.get(), [&] { d->B_OK->click(); });
        EXPECT_EQ(l.open(*d).toInt(), 1);
    }

    // The mark buttons: all twice is all, none twice none, inverted twice as it was.
    TF_PesquisaGlobal5Report r;
    QList<int> counts;
    auto marked = [&r] {
        int n = 0;
        for (int row = 0; row < r.cxGrid1->model()->rowCount(); ++row)
            n += r.isRowMarked(row) ? 1 : 0;
        return n;
    };
    r.parametrosPesquisa.Sql = QStringLiteral("SELECT 0 SEL, CODIGO_CLIENTE CODIGO FROM KORVA_FIN.CLIENTE WHERE CODIGO_CLIENTE < 10");
    r.parametrosPesquisa.utilizaMultiplasSelecao = true;
    r.parametrosPesquisa.DefaultField = 1;
    r.Word_Search->clear();
    whenShown(&r, [&] {
        r.setMark(2, true);
        doubleClickAsDelivered(r.btnInverterSelecao);
        counts << marked();
        doubleClickAsDelivered(r.btnSelecionarTodos);
        counts << marked();
        doubleClickAsDelivered(r.btnDesmarcarTodos);
        counts << marked();
        r.B_Cancela->click();
    });
    EXPECT_FALSE(r.Open().has_value());
    EXPECT_EQ(counts, (QList<int>{1, 8, 0}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

TEST_F(LookupInput, LettersSearchedInACodeColumnFindNothingAndKeepTheDialogOpen)
{
    for (const Lookup &l : lookups()) {
        SCOPED_TRACE(l.name);
        auto d = l.make();
        d->Word_Search->clear();
        int found = -1;
        bool open = false;
        QWidget *focus = nullptr;
        whenShown(d.get(), [&] {
            d->ComboBox1->setCurrentIndex(0);   // Código
            d->ComboBox2->setCurrentIndex(d->ComboBox2->findText(QStringLiteral("=")));
            typeAndEnter(*d, QStringLiteral("abc"));
            found = rows(*d);
            open = d->isVisible();
            focus = d->focusWidget();
            typeAndEnter(*d, QStringLiteral("3"));   // one row
            if (d->isVisible()) {
                d->DBGrid1->setFocus();
                QTest::keyClick(d->DBGrid1, Qt::Key_Return);
            }
        });
        EXPECT_EQ(l.open(*d).toInt(), 3);
        EXPECT_EQ(found, 0);
        EXPECT_TRUE(open);
        EXPECT_EQ(focus, d->DBGrid1);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(script.messages.empty());
    }
}
