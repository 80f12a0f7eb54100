#pragma once
// What the four lookup dialogs share: the white tool bar with "&OK", "&Cancela", a divider, an
// optional "&Localizar" and the hidden "&Tabela"; the key preview that looks keys up in the popup
// menus; the query on the alias Data_Base; a modal run that is safe against the dialog being
// destroyed while it runs.
//
// The dialogs are shared instances: created hidden once, reused by every lookup, destroyed in any
// order. Each Open leaves the query closed and the grid empty, so nothing of one use is held
// (neither rows nor statements) until the next.

#include "data/alias.h"
#include "db/query.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

class QAction;
class QFrame;
class QMenu;
class QToolButton;
class QVBoxLayout;

namespace ui { class DataGrid; class KeyPreview; }

namespace lookup {

class LookupDialog : public QDialog {
    Q_OBJECT
public:
    ~LookupDialog() override;

    db::Query Query{data::hostAlias()};

    QFrame *Panel_ToolBar = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QToolButton *B_Localiza = nullptr;   // null when the dialog has none in its tool bar
    QToolButton *B_Tabela = nullptr;     // hidden, no action

    // True while a modal run is on screen.
    bool running() const { return running_; }

protected:
    // withLocaliza: the tool bar carries "&Localizar" (hint "Localiza um registro", disabled).
    LookupDialog(QWidget *parent, bool withLocaliza);

    // The area under the tool bar; descendants lay out their panels and grid in it.
    QVBoxLayout *body() const { return body_; }

    // A popup-menu item with a shortcut; its action runs under the event guard.
    template <class F> QAction *addPopupItem(QMenu *menu, const QString &name, const QString &caption,
                                             const QKeySequence &key, F &&action);
    QAction *addGuardedItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key,
                            std::function<void()> action);
    // Connects a button's click to an action under the event guard.
    void onClick(QToolButton *button, std::function<void()> action);

    // Shows the dialog modally; true when it ended with OK. Returns false at once when it is
    // already on screen (a lookup is not opened from inside itself).
    bool runModal();
    // The grid shows the query as it now is (open, re-opened or closed).
    void showQuery(ui::DataGrid *grid);
    // Closes the query and empties the grid (the end of every use).
    void closeQuery(ui::DataGrid *grid);

private:
    QVBoxLayout *body_ = nullptr;
    ui::KeyPreview *keyPreview_ = nullptr;
    bool running_ = false;
    QHash<QString, int> widths_;   // column widths of this use, by field name
};

template <class F>
QAction *LookupDialog::addPopupItem(QMenu *menu, const QString &name, const QString &caption,
                                    const QKeySequence &key, F &&action)
{
    return addGuardedItem(menu, name, caption, key, std::function<void()>(std::forward<F>(action)));
}

// The dialogs' font: "MS Sans Serif" 8 pt, the system sans where it is missing.
QFont dialogFont();

} // namespace lookup
