/*
 * Builds the frame shared by the lookup dialogs and runs it modally. The constructor creates the
 * tool bar and leaves an empty body layout below it, which a descendant fills with its panels and
 * grid. Button clicks and popup-menu items are run through ui::guard, which receives the action
 * and the object that triggered it. In one use a descendant opens Query, calls showQuery whenever
 * the result changes, waits in runModal and ends with closeQuery, which also forgets the column
 * widths collected by showQuery.
 */
#include "lookup/lookup_dialog.h"

#include "forms/base_forms.h"
#include "ui/application.h"
#include "ui/data_grid.h"
#include "ui/key_preview.h"

#include <QAction>
#include <QHash>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace lookup {

QFont dialogFont()
{
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(8);
    return f;
}

LookupDialog::LookupDialog(QWidget *parent, bool withLocaliza) : QDialog(parent)
{
    setWindowTitle(tr("Pesquisa "));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(dialogFont());

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(white);
    Panel_ToolBar->setFixedHeight(37);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(2, 5, 2, 3);
    bar->setSpacing(0);

    // Each call appends to the bar, so the order of the calls is the order of the buttons from
    // left to right. The captions arrive as variables, which is why the literals below are marked
    // with QT_TR_NOOP for the translation tools.
    auto button = [&](const char *name, const char *caption, const char *hint) {
        QToolButton *b = forms::TF_Global_Form5::makeSpeedButton(Panel_ToolBar, QString::fromUtf8(name),
                                                                 tr(caption), *hint ? tr(hint) : QString());
        bar->addWidget(b);
        return b;
    };
    B_OK = button("B_OK", QT_TR_NOOP("&OK"), "");
    B_Cancela = button("B_Cancela", QT_TR_NOOP("&Cancela"), "");
    auto *divider = new QWidget(Panel_ToolBar);
    divider->setObjectName(QStringLiteral("ToolButton1"));
    divider->setFixedWidth(8);
    bar->addWidget(divider);
    if (withLocaliza) {
        B_Localiza = button("B_Localiza", QT_TR_NOOP("&Localizar"), QT_TR_NOOP("Localiza um registro"));
        B_Localiza->setEnabled(false);
    }
    B_Tabela = button("B_Tabela", QT_TR_NOOP("&Tabela"), "");
    B_Tabela->setVisible(false);
    bar->addStretch(1);

    auto *bevel = new QFrame(Panel_ToolBar);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    auto *strip = new QVBoxLayout(Panel_ToolBar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    strip->addLayout(bar, 1);
    strip->addWidget(bevel);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(Panel_ToolBar);
    body_ = new QVBoxLayout;
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(0);
    outer->addLayout(body_, 1);

    onClick(B_OK, [this] { accept(); });
    onClick(B_Cancela, [this] { reject(); });

    keyPreview_ = new ui::KeyPreview(this);
}

// The child widgets are deleted later, by the QWidget base destructor, when the Query member is
// already gone; this body is the last point where both still exist.
LookupDialog::~LookupDialog()
{
    // The query closes before the widgets that show it go.
    Query.close();
}

QAction *LookupDialog::addGuardedItem(QMenu *menu, const QString &name, const QString &caption,
                                      const QKeySequence &key, std::function<void()> action)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetShortcut);   // reached through the key preview only
    connect(a, &QAction::triggered, this, [a, action = std::move(action)] { ui::guard(a, action); });
    return a;
}

void LookupDialog::onClick(QToolButton *button, std::function<void()> action)
{
    connect(button, &QToolButton::clicked, this,
            [button, action = std::move(action)] { ui::guard(button, action); });
}

bool LookupDialog::runModal()
{
    if (running_ || isVisible())
        return false;
    // exec() runs a nested event loop in which the dialog can be deleted. The QPointer then turns
    // null, and not even running_ may be touched afterwards.
    QPointer<LookupDialog> self(this);
    running_ = true;
    const int result = exec();
    if (!self)
        return false;   // destroyed while on screen (the plug-in unloading)
    running_ = false;
    return result == QDialog::Accepted;
}

// Works in three steps: record the present widths by field name, reload, then put the recorded
// widths back. If "Cliente" is 180 wide and a failed search leaves no columns, the next call has
// nothing to record, so the stored 180 survives and is applied once the field returns.
void LookupDialog::showQuery(ui::DataGrid *grid)
{
    // Through searches and sorts of one use the columns keep their widths, whatever a result
    // holds: an empty one, or none at all after a failed search.
    const ui::QueryModel *model = grid->queryModel();
    for (int c = 0; c < model->columnCount(); ++c)
        if (grid->columnWidth(c) > 0)
            widths_.insert(model->fieldName(c), grid->columnWidth(c));
    grid->reload();
    for (int c = 0; c < model->columnCount(); ++c) {
        const auto it = widths_.constFind(model->fieldName(c));
        if (it != widths_.cend())
            grid->setColumnWidth(c, it.value());
    }
}

void LookupDialog::closeQuery(ui::DataGrid *grid)
{
    // The query closes first so that the reload finds no rows. Clearing the widths keeps a later
    // use with equal field names from inheriting them.
    Query.close();
    grid->reload();
    widths_.clear();
}

} // namespace lookup
