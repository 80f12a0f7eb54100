// Exception routing, the event guard, ownership, the cursor guard and the interaction seam.

#include "db/error.h"
#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/interaction.h"
#include "../support/test_app.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace ui;

namespace {

// Exceptions go through guard() here, and the tests check where each one ends: in the installed
// handler, in an error box, or nowhere. The handler is static state that outlives a test, so the
// fixture clears it on both sides, while a ScriptedInteraction records the boxes instead of
// showing them. Routed keeps copies of what a handler saw, because the exception is handed over by
// reference and is gone once guard returns. The other tests cover object ownership, the wait
// cursor and the scripted answers.
struct Routed {
    QObject *sender = nullptr;
    QString message;
    bool wasDatabaseError = false;
};

class RoutingTest : public ::testing::Test {
protected:
    // Starting with no handler matters: several tests rely on the fallback to the error box.
    void SetUp() override
    {
        testApp();
        PluginApplication::setExceptionHandler({});
    }
    // Handlers set by the tests capture locals by reference. Left installed, one would be called
    // later with dangling references.
    void TearDown() override { PluginApplication::setExceptionHandler({}); }
    ScriptedInteraction seam;
    // Declared after seam, so it is destroyed first and the scope ends while the object it refers
    // to still exists.
    InteractionScope scope{seam};
};

} // namespace

TEST_F(RoutingTest, DatabaseErrorReachesTheHandlerWithSenderAndDriverMessage)
{
    std::vector<Routed> routed;
    PluginApplication::setExceptionHandler([&](QObject *sender, const std::exception &e) {
        // The cast also shows that the handler gets the original object: a copy sliced to
        // std::exception would give a null pointer.
        routed.push_back({sender, PluginApplication::messageOf(e),
                          dynamic_cast<const db::DatabaseError *>(&e) != nullptr});
    });
    QObject button;
    const bool finished = guard(&button, [] {
        throw db::DatabaseError(QStringLiteral("ORA-00942: table or view does not exist"));
    });
    EXPECT_FALSE(finished);
    ASSERT_EQ(routed.size(), 1u);
    EXPECT_EQ(routed[0].sender, &button);
    EXPECT_EQ(routed[0].message, QStringLiteral("ORA-00942: table or view does not exist"));
    EXPECT_TRUE(routed[0].wasDatabaseError);
    // With a handler installed, the error box is not shown as well.
    EXPECT_TRUE(seam.messages.empty());
}

TEST_F(RoutingTest, SilentAbortIsDroppedBeforeAnyHandler)
{
    int calls = 0;
    PluginApplication::setExceptionHandler([&](QObject *, const std::exception &) { ++calls; });
    int after = 0;
    EXPECT_FALSE(guard(nullptr, [&] {
        // It throws, so the increment below is never reached and after stays 0.
        silentAbort();
        ++after;
    }));
    EXPECT_EQ(after, 0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(seam.messages.empty());
    // Without a handler too.
    PluginApplication::setExceptionHandler({});
    guard(nullptr, [] { throw SilentAbort(); });
    EXPECT_TRUE(seam.messages.empty());
}

TEST_F(RoutingTest, WithoutHandlerAPlainErrorBoxShowsTheMessage)
{
    guard(nullptr, [] { throw std::runtime_error("disk full"); });
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text, QStringLiteral("disk full"));
    EXPECT_EQ(seam.messages[0].icon, MsgIcon::Error);
    EXPECT_EQ(seam.messages[0].buttons, unsigned(MsgButton::Ok));
}

TEST_F(RoutingTest, NonStandardExceptionsAndFailingHandlersNeverEscape)
{
    // An int is no std::exception and carries no text, so the test only asks for a box with some
    // message in it.
    guard(nullptr, [] { throw 42; });
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_FALSE(seam.messages[0].text.isEmpty());

    // The handler's own error takes the place of the one it was given: the count goes from 1 to 2,
    // with no box for "first".
    PluginApplication::setExceptionHandler([](QObject *, const std::exception &) {
        throw db::DatabaseError(QStringLiteral("ORA-03113: end-of-file on communication channel"));
    });
    EXPECT_NO_THROW(guard(nullptr, [] { throw std::runtime_error("first"); }));
    ASSERT_EQ(seam.messages.size(), 2u);
    EXPECT_EQ(seam.messages[1].text, QStringLiteral("ORA-03113: end-of-file on communication channel"));

    // A silent abort raised by the handler itself stays silent.
    PluginApplication::setExceptionHandler([](QObject *, const std::exception &) { silentAbort(); });
    guard(nullptr, [] { throw std::runtime_error("second"); });
    EXPECT_EQ(seam.messages.size(), 2u);
}

TEST_F(RoutingTest, GuardedTimerKeepsTheEventLoopAlive)
{
    std::vector<QString> seen;
    PluginApplication::setExceptionHandler(
        [&](QObject *, const std::exception &e) { seen.push_back(PluginApplication::messageOf(e)); });
    QObject owner;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    // Interval 0 fires on each pass of the event loop. Tick 1 throws and guard stops the exception
    // before it reaches Qt; tick 2 can come only if the loop survived, and it ends the loop.
    QObject::connect(&timer, &QTimer::timeout, &owner, [&] {
        guard(&owner, [&] {
            if (++ticks == 1)
                throw db::DatabaseError(QStringLiteral("ORA-01017: invalid username/password; logon denied"));
            timer.stop();
            QCoreApplication::quit();
        });
    });
    timer.start();
    // If the second tick never comes, this ends exec() after two seconds, so the test fails on the
    // tick count instead of hanging.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, qApp, &QCoreApplication::quit);
    fallback.start(2000);
    QCoreApplication::exec();
    EXPECT_EQ(ticks, 2);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].startsWith(QStringLiteral("ORA-01017")));
}

TEST(PluginApplicationTest, UsesTheHostApplicationAndOwnsItsObjects)
{
    QApplication *host = testApp();
    // A QPointer turns null when its widget is destroyed, so deletion can be checked without
    // touching freed memory.
    QPointer<QWidget> kept, released, deletedEarly;
    {
        PluginApplication app;
        EXPECT_FALSE(app.ownsQApplication());
        EXPECT_EQ(QApplication::instance(), host);
        EXPECT_EQ(PluginApplication::instance(), &app);
        kept = app.own(new QWidget);
        released = app.own(new QWidget);
        deletedEarly = app.own(new QWidget);
        EXPECT_TRUE(app.owns(kept));
        app.release(released);
        // Releasing destroys the widget at once; it does not hand it back to the caller.
        EXPECT_TRUE(released.isNull());
        // A widget deleted by other code must drop out of the owned list, or it would be deleted
        // again when app ends. Three owned, less one released and one deleted, leaves 1.
        delete deletedEarly.data();
        EXPECT_EQ(app.owned().size(), 1);
        EXPECT_FALSE(kept.isNull());
        EXPECT_FALSE(app.applicationWindow()->isVisible());
    }
    // The end of the block destroys what app still owned, but not the host's QApplication, which
    // it only borrowed.
    EXPECT_TRUE(kept.isNull());
    EXPECT_EQ(PluginApplication::instance(), nullptr);
    EXPECT_EQ(QApplication::instance(), host);
}

TEST(HourglassCursorTest, RestoredOnEveryPath)
{
    testApp();
    // Override cursors form a stack, so one left by earlier code would make the null checks below
    // fail for the wrong reason.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        HourglassCursor h;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    try {
        HourglassCursor h;
        // Unwinding runs the destructor of h before the catch block is entered.
        throw db::DatabaseError(QStringLiteral("ORA-00904: invalid identifier"));
    } catch (const db::DatabaseError &) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(ScriptedInteractionTest, AnswersFromItsScriptAndRecords)
{
    ScriptedInteraction seam;
    InteractionScope scope(seam);
    seam.answer(MsgButton::No);
    EXPECT_EQ(interaction().question(nullptr, QStringLiteral("Continuar?")), MsgButton::No);
    // An empty script gives the default button.
    EXPECT_EQ(interaction().question(nullptr, QStringLiteral("De novo?")), MsgButton::Yes);
    EXPECT_EQ(seam.messages.at(0).title, QStringLiteral("Confirm"));
    // With no scripted path the result is an empty string, as when the user cancels.
    EXPECT_EQ(interaction().saveFileName(nullptr, {}), QString());
    seam.answerSave(QStringLiteral("/tmp/x.pdf"));
    EXPECT_EQ(interaction().saveFileName(nullptr, {}), QStringLiteral("/tmp/x.pdf"));
    interaction().setClipboardText(QStringLiteral("abc"));
    EXPECT_EQ(interaction().clipboardText(), QStringLiteral("abc"));
    EXPECT_TRUE(interaction().openWithDesktop(QStringLiteral("/tmp/x.pdf")));
    EXPECT_EQ(seam.opened, QStringList{QStringLiteral("/tmp/x.pdf")});
}

TEST_F(RoutingTest, FailedValidationShowsItsMessageMovesTheFocusAndEndsSilently)
{
    int handled = 0;
    PluginApplication::setExceptionHandler([&](QObject *, const std::exception &) { ++handled; });
    QWidget window;
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    first->move(0, 0);
    second->move(0, 40);
    window.show();
    window.activateWindow();
    // hasFocus() is true only in the active window, so the focus check at the end depends on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    first->setFocus();
    int after = 0;
    guard(&window, [&] {
        failValidation(second, QStringLiteral("É Necessário escolher uma das opções!!!"));
        ++after;
    });
    EXPECT_EQ(after, 0);
    EXPECT_EQ(handled, 0);
    ASSERT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(seam.messages[0].text, QStringLiteral("É Necessário escolher uma das opções!!!"));
    // No icon sets a validation message apart from the error box of an unhandled exception.
    EXPECT_EQ(seam.messages[0].icon, MsgIcon::None);
    EXPECT_TRUE(second->hasFocus());
}
