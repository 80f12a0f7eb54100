#pragma once
// TRadioGroup: a titled box of radio buttons in columns, one of them chosen (ItemIndex). The
// buttons are named after the group with their index ("rdgQuebra0", "rdgQuebra1", ...).

#include <QGroupBox>
#include <QList>

class QRadioButton;

namespace forms {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &name, const QString &caption, const QStringList &items, int columns,
                QWidget *parent);
    int ItemIndex() const;
    void setItemIndex(int index);   // no click, no change signal
    QRadioButton *item(int index) const { return items_.value(index); }
    int count() const { return int(items_.size()); }
signals:
    // The user chose an item (clicked; changed only when the index differs).
    void clicked(int index);
    void changed(int index);
private:
    // Tab and Enter stop at the chosen item only (the others take the focus by click or arrow key).
    void tabStopAtChosen();

    QList<QRadioButton *> items_;
    int index_ = 0;
};

} // namespace forms
