// A report form's date edit: its calendar opens from the keyboard (Alt+Down, F4) without stepping
// the date, and names months and days in the plug-in's language.

#include "forms/date_click.h"
#include "i18n/form_language.h"
#include "../support/test_app.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The form language set here outlives the call that sets it, so the destructor puts language 1
// back. It runs even when an ASSERT leaves the test early; without it later tests would inherit
// the last case's language.
struct LanguageGuard {
    ~LanguageGuard() { i18n::setFormLanguage(1); }
};

} // namespace

TEST(DateEdit, AltDownAndF4OpenTheCalendarAndNeverStepTheDate)
{
    testApp();
    const QDate day(2024, 3, 15);
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_Down, Qt::AltModifier},
                                                              {Qt::Key_F4, Qt::NoModifier}};
    for (const auto &[key, mods] : keys) {
        SCOPED_TRACE(QKeySequence(key | mods).toString().toStdString());
        // A new edit for each key keeps an open popup or a changed date from carrying over into
        // the next pass.
        QDateEdit edit;
        edit.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit.setCalendarPopup(true);
        edit.setDate(day);
        forms::setUpDateEdit(&edit);
        edit.show();
        edit.activateWindow();
        edit.setFocus();
        QTest::keyClick(&edit, key, mods);
        EXPECT_TRUE(edit.calendarWidget()->isVisible());
        // If the key also reached the normal Down handling, the day would have gone from 15 to 14.
        EXPECT_EQ(edit.date(), day);
        edit.calendarWidget()->window()->hide();
    }
    // Down without Alt still steps the section, as before.
    QDateEdit edit;
    edit.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit.setCalendarPopup(true);
    edit.setDate(day);
    forms::setUpDateEdit(&edit);
    edit.show();
    edit.setFocus();
    QTest::keyClick(&edit, Qt::Key_Down);
    // The day is the first section of dd/MM/yyyy, so one step down turns 15/03/2024 into
    // 14/03/2024.
    EXPECT_EQ(edit.date(), day.addDays(-1));
    EXPECT_FALSE(edit.calendarWidget()->isVisible());
}

TEST(DateEdit, TheCalendarSpeaksThePluginsLanguage)
{
    testApp();
    LanguageGuard restore;
    const struct {
        int language;
        const char *march;
        const char *monday;
    } cases[] = {{1, "março", "segunda-feira"}, {2, "marzo", "lunes"}, {3, "March", "Monday"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        i18n::setFormLanguage(c.language);
        QDateEdit edit;
        edit.setCalendarPopup(true);
        edit.setDate(QDate(2024, 3, 15));
        forms::setUpDateEdit(&edit);
        // The popup is never opened here, so the page is moved to March by hand; otherwise the
        // button could show another month.
        edit.calendarWidget()->setSelectedDate(edit.date());
        const QLocale locale = edit.calendarWidget()->locale();
        // This is the object name Qt gives the month button inside QCalendarWidget.
        auto *month = edit.calendarWidget()->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->text().toLower(), QString::fromUtf8(c.march).toLower());
        EXPECT_EQ(locale.standaloneMonthName(3).toLower(), QString::fromUtf8(c.march).toLower());
        // QLocale counts days from Monday as 1.
        EXPECT_EQ(locale.dayName(1).toLower(), QString::fromUtf8(c.monday).toLower());
    }
}
