/*
 * Gives a date edit click-to-retype entry and a calendar that opens from the keyboard. One event
 * filter watches the focus, mouse and key events of the edit and its inner line edit;
 * setUpDateEdit installs it and sets the calendar's language. For the keyboard, the filter calls
 * openCalendar, which imitates a click on the arrow.
 */
#include "forms/date_click.h"

#include "i18n/form_language.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace forms {

namespace {

class TypeOverOnClick : public QObject {
public:
    // The edit is the filter's parent and deletes it, so edit_ needs no check.
    explicit TypeOverOnClick(QDateTimeEdit *edit) : QObject(edit), edit_(edit) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            // Only focus gained by the mouse arms the filter; entering with Tab leaves the section
            // choice to the edit.
            armed_ = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
            break;
        case QEvent::FocusOut:
            armed_ = false;
            break;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            auto *key = static_cast<QKeyEvent *>(event);
            // The keypad flag is masked out so that a Down key reported with it still matches
            // Alt+Down.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            const bool opens = (key->key() == Qt::Key_Down && mods == Qt::AltModifier)
                               || (key->key() == Qt::Key_F4 && mods == Qt::NoModifier);
            if (!opens)
                break;
            // ShortcutOverride comes before the key press. Accepting it keeps a shortcut from
            // taking the key; the calendar opens on the KeyPress that follows, so one stroke opens
            // it once.
            if (event->type() == QEvent::KeyPress)
                openCalendar(edit_);
            event->accept();
            return true;
        }
        case QEvent::MouseButtonRelease:
            // After the press has put the caret where the click landed.
            if (armed_) {
                armed_ = false;
                if (edit_->sectionCount() > 0)
                    edit_->setSelectedSection(edit_->sectionAt(0));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QDateTimeEdit *edit_;
    bool armed_ = false;
};

} // namespace

void typeOverOnClick(QDateTimeEdit *edit)
{
    // Both widgets share one filter, hence one armed_: focus seen on one can be followed by the
    // release on the other.
    auto *filter = new TypeOverOnClick(edit);
    edit->installEventFilter(filter);
    // The mouse reaches the edit's inner line edit.
    if (auto *line = edit->findChild<QLineEdit *>())
        line->installEventFilter(filter);
}

void setUpDateEdit(QDateTimeEdit *edit)
{
    typeOverOnClick(edit);
    if (QCalendarWidget *calendar = edit->calendarPopup() ? edit->calendarWidget() : nullptr) {
        const QLocale locale = i18n::languageLocale(i18n::formLanguage());
        calendar->setLocale(locale);
        calendar->setFirstDayOfWeek(locale.firstDayOfWeek());
    }
}

bool openCalendar(QDateTimeEdit *edit)
{
    if (!edit->calendarPopup() || !edit->isEnabled() || edit->isReadOnly())
        return false;
    // The edit opens its calendar on a press over its arrow, found as the edit finds it.
    QStyleOptionComboBox option;
    option.initFrom(edit);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = edit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, edit);
    const QPointF at = arrow.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, edit->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the press before returning, so the visibility read next is its result.
    QApplication::sendEvent(edit, &press);
    return edit->calendarWidget()->isVisible();
}

} // namespace forms
