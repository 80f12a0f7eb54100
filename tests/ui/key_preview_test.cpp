// Popup-menu shortcuts: the focused control's menu, then its parents', then the window's.

#include "db/error.h"
#include "ui/application.h"
#include "ui/interaction.h"
#include "ui/key_preview.h"
#include "../support/test_app.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ui;

namespace {

// Key presses are sent to a window whose line edit, frame and window each have a popup menu, to
// see which action KeyPreview triggers. F3 appears in all three menus, so the result shows the
// order of the lookup, and a second edit outside the frame gives the other path. Every action
// appends its text to fired, which the tests compare. SetUp waits for the window to become active
// before it sets the focus, since the lookup starts from the focused control.
class ShortcutWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        testApp();
        auto *layout = new QVBoxLayout(&window);
        frame = new QFrame(&window);
        auto *inner = new QVBoxLayout(frame);
        edit = new QLineEdit(frame);
        inner->addWidget(edit);
        other = new QLineEdit(&window);
        layout->addWidget(frame);
        layout->addWidget(other);

        windowMenu = new QMenu(&window);
        escAction = windowMenu->addAction(QStringLiteral("Sair"));
        escAction->setShortcut(Qt::Key_Escape);
        windowF3 = windowMenu->addAction(QStringLiteral("Pesquisar"));
        windowF3->setShortcut(Qt::Key_F3);
        setPopupMenu(&window, windowMenu);

        frameMenu = new QMenu(frame);
        frameF3 = frameMenu->addAction(QStringLiteral("Localizar"));
        frameF3->setShortcut(Qt::Key_F3);
        setPopupMenu(frame, frameMenu);

        editMenu = new QMenu(edit);
        editEnter = editMenu->addAction(QStringLiteral("OK"));
        editEnter->setShortcut(Qt::Key_Return);
        editF3 = editMenu->addAction(QStringLiteral("Desabilitado"));
        editF3->setShortcut(Qt::Key_F3);
        // Being disabled must not end the search, so F3 here has to go on to the enclosing frame's
        // menu.
        editF3->setEnabled(false);
        setPopupMenu(edit, editMenu);

        // The pointer a is captured by value because the loop variable is gone by the time an
        // action fires.
        for (QAction *a : {escAction, windowF3, frameF3, editEnter, editF3})
            QObject::connect(a, &QAction::triggered, [this, a] { fired.append(a->text()); });

        preview = new KeyPreview(&window);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
    }

    // Initialised before window: members are built in order of declaration, and a QWidget cannot
    // be constructed without a QApplication. The call in SetUp would come too late.
    QApplication *app = testApp();
    QWidget window;
    QFrame *frame = nullptr;
    QLineEdit *edit = nullptr;
    QLineEdit *other = nullptr;
    QMenu *windowMenu = nullptr, *frameMenu = nullptr, *editMenu = nullptr;
    QAction *escAction = nullptr, *windowF3 = nullptr, *frameF3 = nullptr, *editEnter = nullptr, *editF3 = nullptr;
    KeyPreview *preview = nullptr;
    QStringList fired;
};

} // namespace

TEST_F(ShortcutWindow, LookupWalksFromTheFocusedControlUpToTheWindow)
{
    struct Case { QWidget *focus; Qt::Key key; const char *expected; };
    const Case cases[] = {
        {edit, Qt::Key_F3, "Localizar"},      // the edit's own F3 item is disabled: the frame's wins
        {edit, Qt::Key_Return, "OK"},         // the edit's own menu first
        {edit, Qt::Key_Enter, "OK"},          // keypad Enter is Enter
        {edit, Qt::Key_Escape, "Sair"},       // only the window has Esc
        {other, Qt::Key_F3, "Pesquisar"},     // outside the frame: the window's F3
        {other, Qt::Key_Return, ""},          // nothing: the key reaches the control
    };
    for (const Case &c : cases) {
        // Each case must see only its own key, not the actions of the case before.
        fired.clear();
        c.focus->setFocus();
        QTest::keyClick(c.focus, c.key);
        // Joining the list also catches a key that fires twice: "Localizar|Pesquisar" would not
        // match "Localizar". An empty list joins to "", the case where nothing may fire.
        EXPECT_EQ(fired.join(QLatin1Char('|')), QString::fromLatin1(c.expected)) << int(c.key);
    }
    // F5 is in none of the menus, so the walk ends at the window with a null result.
    EXPECT_EQ(findPopupShortcut(edit, &window, QKeyCombination(Qt::Key_F5)), nullptr);
}

TEST_F(ShortcutWindow, ConsumedShortcutsDoNotReachTheControlAndOthersDo)
{
    edit->setText(QStringLiteral("ab"));
    // With the cursor at the end, the typed C gives "abc", while F3 must leave the text as it is.
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_F3);
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
    EXPECT_EQ(fired, QStringList{QStringLiteral("Localizar")});
}

TEST_F(ShortcutWindow, AFailingShortcutHandlerIsRoutedAndTheKeyConsumed)
{
    // A message that got past the handler would be recorded here instead of opening a modal box
    // that blocks the test.
    ScriptedInteraction seam;
    InteractionScope scope(seam);
    QStringList routed;
    PluginApplication::setExceptionHandler(
        [&](QObject *, const std::exception &e) { routed << PluginApplication::messageOf(e); });
    // Guarded as every handler of the product is: an exception must not cross QAction::activate
    // (Qt's frames are not exception-safe; one that did leaked Qt's guard pointer of the action).
    QAction *item = frameF3;
    // This adds a second slot: the one from SetUp still runs and appends to fired.
    QObject::connect(frameF3, &QAction::triggered, [item] {
        guard(item, [] { throw db::DatabaseError(QStringLiteral("ORA-00942: table or view does not exist")); });
    });
    QTest::keyClick(edit, Qt::Key_F3);
    // The handler refers to the local list, and this fixture has no TearDown to clear it.
    PluginApplication::setExceptionHandler({});
    EXPECT_EQ(routed, QStringList{QStringLiteral("ORA-00942: table or view does not exist")});
    EXPECT_TRUE(window.isVisible());
}
