// TNumEdit as a widget: focus formatting, typing, paste, the range check, painting.

#include "db/error.h"
#include "db/format.h"
#include "forms/numedit.h"
#include "../support/test_app.h"
#include "ui/application.h"
#include "ui/interaction.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using forms::TNumEdit;

namespace {

// Each test gets a window with a numeric edit and a plain line edit to move the focus to and fro.
// Beeps and the clipboard go through the scripted interaction, so tests can count and set them.
// The edit starts without focus, which makes a test's first setFocus on it a real entry.
class NumEditWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        auto *layout = new QVBoxLayout(&window);
        edit = new TNumEdit(&window);
        edit->setObjectName(QStringLiteral("nEdit1"));
        edit->setMinimumWidth(200);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        other->setFocus();   // the window activates into the other field: the edit starts unentered
        window.show();
        window.activateWindow();
        // Focus events reach the widgets once the window is active. A failed ASSERT in SetUp makes
        // GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }
    // A handler set by a test may capture that test's locals by reference, so it is cleared before
    // it could be called after they are gone.
    void TearDown() override { ui::PluginApplication::setExceptionHandler({}); }

    // Must stay the first member: a QWidget needs an existing QApplication, and members are built
    // in the order they are declared.
    QApplication *app = testApp();
    db::FormatSettings::Scope locale{db::FormatSettings::comma()};
    ui::ScriptedInteraction seam;
    // Declared after the seam it refers to, and so destroyed before it.
    ui::InteractionScope seamScope{seam};
    QWidget window;
    // The window is the parent of both fields and deletes them with itself.
    TNumEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

} // namespace

// Without focus the text stays empty while "0,00" is shown; entering writes the formatted zero
// into the text and selects it.
TEST_F(NumEditWindow, EmptyTextReadsZeroAndFocusFormatsAndSelectsIt)
{
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(edit->Value(), 0);
    EXPECT_EQ(edit->textoExibido(), QStringLiteral("0,00"));
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), QStringLiteral("0,00"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("0,00"));
    // The component name as text reads 0.
    edit->setText(QStringLiteral("nEdit1"));
    // The text equals the object name given in SetUp, so it reads 0, although textoParaValor on
    // its own reads 1 from "nEdit1".
    EXPECT_EQ(edit->Value(), 0);
}

TEST_F(NumEditWindow, AClickFromOutsideSelectsEverything)
{
    edit->setValue(1234.5);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() / 2, edit->height() / 2));
    ASSERT_TRUE(edit->hasFocus());
    // The click lands in the middle of the field, yet the whole text is selected: entering wins
    // over the caret position.
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1234,50"));
    // A second click only places the caret.
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(NumEditWindow, SeparatorsFollowTheLocaleFocusedAndUnfocused)
{
    edit->setValue(1234567.891);
    EXPECT_EQ(edit->textoExibido(), QStringLiteral("1.234.567,89"));
    edit->setShowSeparator(false);
    EXPECT_EQ(edit->textoExibido(), QStringLiteral("1234567,89"));
    edit->setShowSeparator(true);
    edit->setFocus(Qt::TabFocusReason);
    // Grouping belongs to the unfocused display; the text being edited holds none.
    EXPECT_EQ(edit->text(), QStringLiteral("1234567,89"));

    // Nests inside the fixture's comma scope and ends first. The value is set again so that the
    // text is written with the new separator.
    db::FormatSettings::Scope point(db::FormatSettings::point());
    edit->setValue(1234567.891);
    EXPECT_EQ(edit->text(), QStringLiteral("1234567.89"));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->textoExibido(), QStringLiteral("1,234,567.89"));
}

TEST_F(NumEditWindow, DecimalsRewriteTheText)
{
    edit->setValue(12.345);
    EXPECT_EQ(edit->text(), QStringLiteral("12,35"));
    edit->setDecimals(3);
    // The text holds the value, so places lost to rounding do not come back: 12.345 was stored as
    // "12,35" and now reads "12,350".
    EXPECT_EQ(edit->text(), QStringLiteral("12,350"));
    edit->setDecimals(0);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
    EXPECT_EQ(edit->Value(), 12);
}

TEST_F(NumEditWindow, TypedKeysGoThroughThePipeline)
{
    edit->setFocus(Qt::TabFocusReason);
    // The first digit replaces the "0,00" selected on entry, and the point turns into a comma.
    // Once "1234,56" is full, the 7 and the 8 are refused, one beep apiece.
    QTest::keyClicks(edit, QStringLiteral("1234.5678"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234,56"));
    EXPECT_EQ(seam.beeps, 2);
    EXPECT_DOUBLE_EQ(edit->Value(), 1234.56);
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-1234,56"));
    // The minus goes in at the front, so the caret moves from 2 to 3 and stays between the same
    // digits.
    EXPECT_EQ(edit->cursorPosition(), 3);
    QTest::keyClick(edit, Qt::Key_Home);
    // Home puts the caret before the minus, where no digit may go: third beep.
    QTest::keyClick(edit, Qt::Key_7);
    EXPECT_EQ(edit->text(), QStringLiteral("-1234,56"));
    EXPECT_EQ(seam.beeps, 3);
    // Delete is the edit's own key.
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,56"));
}

TEST_F(NumEditWindow, PasteAndOtherRoutesKeepAWellFormedNumber)
{
    edit->setFocus(Qt::TabFocusReason);
    seam.clipboard = QStringLiteral("1.234,5");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,5"));
    seam.clipboard = QStringLiteral("12abc");
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("1234,5"));
    // Counted before the insert below, so the beep belongs to the refused paste of "12abc".
    EXPECT_EQ(seam.beeps, 1);
    // Insertions that bypass the keys (context menu, input methods) are checked too.
    edit->setCursorPosition(2);
    // insert() is QLineEdit's own method and involves no key press, so this reaches the check on
    // the text itself.
    edit->insert(QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QStringLiteral("1234,5"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(seam.clipboard, QStringLiteral("1234,5"));
}

TEST_F(NumEditWindow, ContextMenuPasteGoesThroughThePipeline)
{
    // Both clipboards are filled: QLineEdit enables its Paste entry by the system clipboard, while
    // the edit's pipeline reads the scripted one.
    QGuiApplication::clipboard()->setText(QStringLiteral("1.234,5"));
    seam.clipboard = QStringLiteral("1.234,5");
    edit->setFocus(Qt::TabFocusReason);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    QMenu *menu = nullptr;
    // The event hands back no menu, so the visible one is looked up among the top-level widgets.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
            menu = m;
    ASSERT_NE(menu, nullptr);
    QAction *paste = nullptr;
    // Compared by its beginning, since Qt may append the shortcut to the label.
    for (QAction *a : menu->actions())
        if (a->text().startsWith(QLineEdit::tr("&Paste")))
            paste = a;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    EXPECT_EQ(edit->text(), QStringLiteral("1234,5"));
}

// Read-only blocks typing, the sign key and cut, but copy must still work.
TEST_F(NumEditWindow, ReadOnlyIgnoresTheSignKey)
{
    edit->setValue(5);
    edit->setReadOnly(true);
    edit->setFocus(Qt::TabFocusReason);
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_Minus);
    QTest::keyClick(edit, Qt::Key_9);
    EXPECT_EQ(edit->text(), QStringLiteral("5,00"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("5,00"));
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(seam.clipboard, QStringLiteral("5,00"));
}

TEST_F(NumEditWindow, RangeFailureKeepsTheFocusAndSkipsTheExitHandler)
{
    int outOfRange = 0, exits = 0;
    edit->OnOutOfRange = [&](TNumEdit *sender) { EXPECT_EQ(sender, edit); ++outOfRange; };
    edit->OnExit = [&](TNumEdit *) { ++exits; };
    edit->setMinValue(0);
    edit->setMaxValue(100);
    edit->setFocus(Qt::TabFocusReason);
    // Setting a value from code is not checked against the range; the check comes when the focus
    // leaves.
    edit->setValue(-1);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_FALSE(other->hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(exits, 0);
    // The text is selected again after the refusal, so the next digit typed replaces the bad
    // value.
    EXPECT_EQ(edit->selectedText(), edit->text());
    // With OnOutOfRange set, the handler takes the place of the beep.
    EXPECT_EQ(seam.beeps, 0);

    // Tab away is refused the same way.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(outOfRange, 2);

    edit->setValue(50);
    other->setFocus(Qt::TabFocusReason);
    // 50 lies within 0 to 100, so the focus moves on and OnExit runs for the first time.
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(outOfRange, 2);
}

TEST_F(NumEditWindow, RefusedExitToAnotherOutOfRangeEditChecksOnlyTheOneLeft)
{
    // Taking the focus back passes it through the control that was about to get it, which never
    // had it: that control is not checked and its exit handler does not run.
    auto *second = new TNumEdit(&window);
    window.layout()->addWidget(second);
    second->show();
    int firstOut = 0, secondOut = 0, secondExits = 0;
    edit->OnOutOfRange = [&](TNumEdit *) { ++firstOut; };
    second->OnOutOfRange = [&](TNumEdit *) { ++secondOut; };
    second->OnExit = [&](TNumEdit *) { ++secondExits; };
    for (TNumEdit *e : {edit, second}) {
        // With a minimum of 1 the untouched second edit, which reads 0, is out of range from the
        // start.
        e->setMinValue(1);
        e->setMaxValue(10);
    }
    edit->setFocus(Qt::TabFocusReason);
    edit->setValue(20);
    second->setFocus(Qt::MouseFocusReason);   // its empty text reads 0: out of range too
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(firstOut, 1);
    EXPECT_EQ(secondOut, 0);
    EXPECT_EQ(secondExits, 0);

    // Once the second control really had the focus, leaving it is checked.
    edit->setValue(5);
    second->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), second);
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(secondOut, 1);
    EXPECT_EQ(firstOut, 1);

    // A popup menu opened and closed over the control leaves it entered.
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    menu.popup(second->mapToGlobal(QPoint(2, 2)));
    // Lets the focus events of the popup be handled before the next step.
    QTest::qWait(20);
    menu.close();
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), second);
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), second);
    // The second refusal shows that the popup did not make the edit forget it was entered;
    // otherwise leaving it would go unchecked.
    EXPECT_EQ(secondOut, 2);
}

// The minimum lies above the maximum, so no value fits. Both ends and a value between them are
// tried because each would pass one side of the comparison or look like a match.
TEST_F(NumEditWindow, EmptyRangeFailsEveryValueAndBeepsWithoutHandler)
{
    edit->setMinValue(1);
    edit->setMaxValue(0);
    for (double v : {0.0, 1.0, 0.5, -3.0}) {
        edit->setFocus(Qt::TabFocusReason);
        edit->setValue(v);
        other->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(edit->hasFocus()) << v;
    }
    // One beep for each of the four refused exits, as no OnOutOfRange handler is set.
    EXPECT_EQ(seam.beeps, 4);
}

TEST_F(NumEditWindow, AFailingExitHandlerIsRoutedNotThrown)
{
    QStringList routed;
    ui::PluginApplication::setExceptionHandler(
        [&](QObject *sender, const std::exception &e) {
            EXPECT_EQ(sender, edit);
            routed << ui::PluginApplication::messageOf(e);
        });
    // The exit handler runs while Qt delivers a focus event, and Qt does not support exceptions
    // passing through its event delivery. They must end up in the application's handler instead.
    edit->OnExit = [](TNumEdit *) { throw db::DatabaseError(QStringLiteral("ORA-01403: no data found")); };
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, QStringLiteral("42"));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(routed, QStringList{QStringLiteral("ORA-01403: no data found")});
    // Unlike a range failure, a throwing exit handler does not hold the focus back.
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(edit->Value(), 42);
}

TEST_F(NumEditWindow, UnfocusedTextIsPaintedOnTheAlignedSide)
{
    edit->setValue(7);
    // Finds the first and last column holding pixels close to the text colour. Without any, last
    // stays -1, which the ASSERT below looks for. Three columns on either side are left out to
    // keep the frame from counting as text.
    auto inkColumns = [&] {
        const QImage img = edit->grab().toImage();
        const QColor text = edit->palette().color(QPalette::Text);
        int first = img.width(), last = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 3; x < img.width() - 3; ++x) {
                const QColor c = img.pixelColor(x, y);
                if (qAbs(c.red() - text.red()) + qAbs(c.green() - text.green()) + qAbs(c.blue() - text.blue()) < 120) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
            }
        return std::pair{first, last};
    };
    const int w = edit->width();
    auto [rf, rl] = inkColumns();
    ASSERT_GE(rl, 0);
    // No alignment has been set yet, so this pins right alignment as the default.
    EXPECT_GT(rf, w / 2);
    edit->setAlignment(Qt::AlignLeft);
    auto [lf, ll] = inkColumns();
    EXPECT_LT(ll, w / 2);
    edit->setAlignment(Qt::AlignHCenter);
    auto [cf, cl] = inkColumns();
    EXPECT_LT(cf, w / 2);
    EXPECT_GT(cl, w / 2 - 20);
    EXPECT_EQ(forms::numEditTextX(Qt::AlignRight, 0, 99, 20, 2), 76);
    EXPECT_EQ(forms::numEditTextX(Qt::AlignLeft, 0, 99, 20, 2), 2);
    // The free space is 99 - 20 = 79, and half of it, 39.5, is cut to 39.
    EXPECT_EQ(forms::numEditTextX(Qt::AlignHCenter, 0, 99, 20, 2), 39);
}

// A window whose first focus is a numeric edit enters it as it first activates; activating the
// window again later gives the focus back without entering anew.
TEST(NumEditActivation, FirstActivationRunsTheEnterSteps)
{
    // Does not use the fixture, which gives the first focus to the other field; here the numeric
    // edit is created first and must receive it.
    testApp();
    db::FormatSettings::Scope locale{db::FormatSettings::comma()};
    ui::ScriptedInteraction seam;
    ui::InteractionScope seamScope{seam};
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new TNumEdit(&window);
    edit->setMinimumWidth(200);
    auto *other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    int entered = 0;
    edit->OnEnter = [&](TNumEdit *) { ++entered; };
    edit->setText(QStringLiteral("7"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("7,00"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("7,00"));

    // Another window takes the front and gives it back: the edit never left.
    QWidget second;
    second.show();
    second.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
    // Placing the caret clears the selection, so a second run of the enter steps would show as
    // selected text.
    edit->setCursorPosition(1);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(entered, 1);
    EXPECT_FALSE(edit->hasSelectedText());

    // A real move out and back in enters again.
    other->setFocus(Qt::TabFocusReason);
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(entered, 2);
}
