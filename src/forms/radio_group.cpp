/*
 * Builds a box of radio buttons and keeps the chosen index in step with them. A click and
 * setItemIndex both update index_ and the tab stop, but just the click sends the group's signals.
 */
#include "forms/radio_group.h"

#include <QGridLayout>
#include <QRadioButton>

namespace forms {

TRadioGroup::TRadioGroup(const QString &name, const QString &caption, const QStringList &items, int columns,
                         QWidget *parent)
    : QGroupBox(caption, parent)
{
    setObjectName(name);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 2, 8, 4);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        b->setObjectName(name + QString::number(i));
        // Fills row by row: with 3 columns, item 5 lands in row 1, column 2. columns must not be
        // 0.
        grid->addWidget(b, i / columns, i % columns);
        items_ << b;
        connect(b, &QRadioButton::clicked, this, [this, i] {
            const bool changedIndex = i != index_;
            // Stored before the signals go out, so a slot calling ItemIndex gets the new choice.
            index_ = i;
            tabStopAtChosen();
            if (changedIndex)
                emit changed(i);
            emit clicked(i);
        });
    }
    setItemIndex(0);
}

void TRadioGroup::tabStopAtChosen()
{
    for (int i = 0; i < items_.size(); ++i)
        items_[i]->setFocusPolicy(i == index_ ? Qt::StrongFocus : Qt::ClickFocus);
}

int TRadioGroup::ItemIndex() const
{
    return index_;
}

void TRadioGroup::setItemIndex(int index)
{
    if (index < 0 || index >= items_.size())
        return;
    index_ = index;
    items_[index]->setChecked(true);
    tabStopAtChosen();
}

} // namespace forms
