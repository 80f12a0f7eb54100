#include "forms/date_click.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>

namespace forms {

namespace {

class TypeOverOnClick : public QObject {
public:
    explicit TypeOverOnClick(QDateTimeEdit *edit) : QObject(edit), edit_(edit) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            armed_ = static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason;
            break;
        case QEvent::FocusOut:
            armed_ = false;
            break;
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
    auto *filter = new TypeOverOnClick(edit);
    edit->installEventFilter(filter);
    // The mouse reaches the edit's inner line edit.
    if (auto *line = edit->findChild<QLineEdit *>())
        line->installEventFilter(filter);
}

} // namespace forms
