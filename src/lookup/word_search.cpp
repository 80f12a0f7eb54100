/*
 * Builds the shared search dialog, panel over grid, and runs lookups that return one value.
 * openLookup opens the caller's SELECT, fills the field list, waits in the modal loop and reads
 * one field of the current row. A search or title click rewrites the SQL and calls reopen, whose
 * queryOpened hook brings the grid in line with the new result. kind_ decides the layout, the
 * operators and whether a single hit confirms the dialog. Subclasses supply the kind and size and
 * may override the hooks.
 */
#include "lookup/word_search.h"

#include "forms/base_forms.h"
#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/data_grid.h"
#include "ui/key_preview.h"
#include "ui/silent_abort.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace lookup {

namespace {

bool isRowId(const QString &name)
{
    return name.toUpper() == QLatin1String("ROWID");
}

} // namespace

WordSearchLookup::WordSearchLookup(Kind kind, QWidget *parent)
    : LookupDialog(parent, kind != Kind::Global2), kind_(kind)
{
    // The panel is built first because it has to stand above the grid in the body, and the popup
    // set-up below needs Word_Search to exist.
    buildSearchPanel();

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(&Query);
    body()->addWidget(DBGrid1, 1);
    // The calls go through virtual methods at click time, so a subclass's own sort and
    // double-click handling is reached.
    connect(DBGrid1, &ui::DataGrid::titleClicked, this, [this](int column) { OrdenaPorTitulo(column); });
    connect(DBGrid1, &ui::DataGrid::rowDoubleClicked, this, [this](int row) { gridDoubleClicked(row); });

    const bool global5 = kind_ != Kind::Global2;
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Localizar1 = addPopupItem(PopupMenu1, QStringLiteral("Localizar1"),
                              global5 ? tr("&Localizar") : tr("&Pesquisar"),
                              QKeySequence(Qt::Key_F3), [this] { Localizar(); });
    OK1 = addPopupItem(PopupMenu1, QStringLiteral("OK1"), tr("OK"), QKeySequence(Qt::Key_Return),
                       [this] { B_OK->click(); });
    Cancela1 = addPopupItem(PopupMenu1, QStringLiteral("Cancela1"), tr("Cancela"),
                            QKeySequence(Qt::Key_Escape), [this] { B_Cancela->click(); });
    ui::setPopupMenu(this, PopupMenu1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar2 = addPopupItem(PopupMenu2, QStringLiteral("Localizar2"),
                              global5 ? tr("Localizar") : tr("&Localizar"),
                              QKeySequence(Qt::Key_Return), [this] { searchAndFocusGrid(); });
    // TF_PesquisaGlobal5: Enter searches in the edit only; TF_PesquisaGlobal2: in the whole panel.
    ui::setPopupMenu(global5 ? static_cast<QWidget *>(Word_Search) : Panel1, PopupMenu2);

    // B_Pesquisa is made by buildSearchPanel for Global2 only; the null tests let one constructor
    // serve both button layouts.
    if (B_Localiza) {
        onClick(B_Localiza, [this] { Localizar(); });
        connect(Word_Search, &QLineEdit::textChanged, B_Localiza,
                [this](const QString &text) { B_Localiza->setEnabled(!text.isEmpty()); });
    }
    if (B_Pesquisa)
        onClick(B_Pesquisa, [this] { Localizar(); });
}

void WordSearchLookup::buildSearchPanel()
{
    const bool global5 = kind_ != Kind::Global2;
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(global5 ? 54 : 58);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumContentsLength(16);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The visible text is separate from the operator itself, which is stored as item data and is
    // what the searches read back.
    for (const QString &op : global5 ? operatorsPesquisaGlobal5() : operatorsPesquisaGlobal2())
        ComboBox2->addItem(operatorText(op), op);
    ComboBox2->setMinimumContentsLength(9);
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));

    rbMaiusculas = new QRadioButton(tr("&Maiúsculas"), Panel1);
    rbMaiusculas->setObjectName(QStringLiteral("rbMaiusculas"));
    // Qt makes radio buttons with one parent exclusive, which is why the three share Panel1. Upper
    // case starts checked and is also what caseMode falls back to.
    rbMaiusculas->setChecked(true);
    rbMinusculas = new QRadioButton(tr("Mi&núsculas"), Panel1);
    rbMinusculas->setObjectName(QStringLiteral("rbMinusculas"));
    rbIdentico = new QRadioButton(tr("&Idêntico"), Panel1);
    rbIdentico->setObjectName(QStringLiteral("rbIdentico"));

    if (global5) {
        // Column and operator over the edit; the case buttons stacked at the right.
        auto *grid = new QGridLayout(Panel1);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(2);
        grid->addWidget(ComboBox1, 0, 0);
        grid->addWidget(ComboBox2, 0, 1);
        grid->addWidget(Word_Search, 1, 0, 1, 2);
        auto *cases = new QVBoxLayout;
        cases->setSpacing(0);
        cases->addWidget(rbMaiusculas);
        cases->addWidget(rbMinusculas);
        cases->addWidget(rbIdentico);
        grid->addLayout(cases, 0, 2, 2, 1);
        grid->setColumnStretch(0, 3);
        grid->setColumnStretch(1, 1);
    } else {
        // Combos, edit and "&Pesquisar" in a row; the case buttons in a row under the combos.
        B_Pesquisa = forms::TF_Global_Form5::makeSpeedButton(Panel1, QStringLiteral("B_Pesquisa"),
                                                             tr("&Pesquisar"), QString());
        auto *grid = new QGridLayout(Panel1);
        grid->setContentsMargins(4, 2, 4, 2);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(2);
        grid->addWidget(ComboBox1, 0, 0);
        grid->addWidget(ComboBox2, 0, 1);
        grid->addWidget(Word_Search, 0, 2);
        grid->addWidget(B_Pesquisa, 0, 3);
        auto *cases = new QHBoxLayout;
        cases->addWidget(rbMaiusculas);
        cases->addWidget(rbMinusculas);
        cases->addWidget(rbIdentico);
        cases->addStretch(1);
        grid->addLayout(cases, 1, 0, 1, 4);
        grid->setColumnStretch(0, 2);
        grid->setColumnStretch(2, 3);
    }
    body()->addWidget(Panel1);
}

CaseMode WordSearchLookup::caseMode() const
{
    if (rbMinusculas->isChecked())
        return CaseMode::Lower;
    if (rbIdentico->isChecked())
        return CaseMode::Identical;
    return CaseMode::Upper;
}

QStringList WordSearchLookup::operators() const
{
    return kind_ == Kind::Global2 ? operatorsPesquisaGlobal2() : operatorsPesquisaGlobal5();
}

// Hides ROWID for Global5. The field stays in the query, so openLookup can still return it by
// position.
void WordSearchLookup::queryOpened()
{
    showQuery(DBGrid1);
    if (kind_ != Kind::Global5)
        return;
    ui::QueryModel *m = DBGrid1->queryModel();
    for (int c = 0; c < m->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, isRowId(m->fieldName(c)));
}

// Opens the query with the SQL set before the call. queryOpened runs on failure too, so the grid
// does not go on showing the old result's columns; the error then goes on to the caller.
void WordSearchLookup::reopen()
{
    try {
        Query.open();
    } catch (...) {
        // The dialog stays open with its query closed; the next search rebuilds the filter line.
        queryOpened();
        throw;
    }
    queryOpened();
}

// Searches with the panel's column, letter case, operator and text. The inner block ends the
// hourglass before the one-row rule, which may close the dialog or abort.
void WordSearchLookup::Localizar()
{
    {
        ui::HourglassCursor hourglass;
        const QString line = filterLine(ComboBox1->currentText(), caseMode(), ComboBox2->currentData().toString(),
                                        Word_Search->text());
        Query.setSql(withFilterLine(Query.sql(), line));
        reopen();
    }
    if (kind_ == Kind::Global5)
        oneRowRule();
}

// Settles a search by its row count: none leaves the dialog open, one clicks OK, and two or more
// return to the first row and abort. Code after a call to it is therefore not reached for several
// rows.
void WordSearchLookup::oneRowRule()
{
    if (Query.isEmpty())
        return;
    // Step through the result until a second step has been made.
    Query.first();
    Query.next();
    // With one row, next runs past the end and eof is true; with two, it stops on the second row.
    if (Query.eof()) {
        B_OK->click();
        return;
    }
    Query.first();
    DBGrid1->syncFromQuery();
    ui::silentAbort();
}

void WordSearchLookup::gridDoubleClicked(int)
{
    B_OK->click();
}

void WordSearchLookup::searchAndFocusGrid()
{
    // Two or more rows end the search silently: the focus stays in the edit.
    Localizar();
    // Reached when the search returns normally: after no row or one row, and for Global2 with any
    // number, since that kind skips the one-row rule.
    DBGrid1->setFocus();
}

void WordSearchLookup::OrdenaPorTitulo(int column)
{
    const QString field = DBGrid1->fieldName(column);
    if (field.isEmpty())
        return;
    ui::HourglassCursor hourglass;
    Query.setSql(withTitleOrder(Query.sql(), field));
    reopen();
}

// Fills ComboBox1 and preselects a field by its 1-based position in the query. For Global5, ROWID
// is taken out and the position adjusted: with ROWID, Código, Cliente and defaultField 3, index 2
// becomes 1, still Cliente. There defaultField 1 would name ROWID and selects nothing.
void WordSearchLookup::fillFieldList(int defaultField)
{
    QStringList names;
    for (int i = 0; i < Query.fieldCount(); ++i)
        names << Query.field(i).fieldName();
    ComboBox1->clear();
    ComboBox1->addItems(names);
    int selected = defaultField - 1;
    if (selected < 0 || selected >= names.size())
        selected = -1;
    if (kind_ == Kind::Global5) {
        qsizetype rowId = -1;
        for (qsizetype i = 0; i < names.size(); ++i)
            if (isRowId(names.at(i)))
                rowId = i;
        if (rowId >= 0) {
            ComboBox1->removeItem(int(rowId));
            // The preselected name stays selected; ROWID itself leaves none.
            if (selected == rowId)
                selected = -1;
            else if (selected > rowId)
                --selected;
        }
    }
    ComboBox1->setCurrentIndex(selected);
}

// resultField and defaultField both count from 1 here, so resultField 1 reads field 0. The result
// is null when the user cancels, when a failed search left the query closed, or when the dialog is
// already running or was destroyed on screen. Errors are passed on after the query is closed.
db::Value WordSearchLookup::openLookup(const QString &sql, int resultField, int defaultField, int defaultOperator,
                                       int style, const QString &orderField)
{
    if (running())
        return {};
    QPointer<WordSearchLookup> self(this);
    db::Value result;
    try {
        {
            ui::HourglassCursor hourglass;
            Query.close();
            Query.setSql(wordSearchSql(sql, orderField));
            reopen();
            DBGrid1->resizeColumnsToContents();
        }
        // Set before runModal, because showEvent reads it to choose where the focus goes. Another
        // style hides the panel and disables the search shortcut.
        panelInUse_ = style == pgWordSearch;
        if (B_Localiza)
            B_Localiza->setVisible(panelInUse_);
        Panel1->setVisible(panelInUse_);
        Localizar1->setEnabled(panelInUse_);
        if (panelInUse_) {
            fillFieldList(defaultField);
            const int op = defaultOperator - 1;
            ComboBox2->setCurrentIndex(op >= 0 && op < ComboBox2->count() ? op : -1);
        }
        const bool confirmed = runModal();
        if (!self)
            return {};   // destroyed while on screen
        if (confirmed && Query.active())
            result = Query.field(resultField - 1).value();
    } catch (...) {
        if (self)
            closeQuery(DBGrid1);
        throw;
    }
    // The value has been read by now; closing first would leave no current row to read.
    closeQuery(DBGrid1);
    return result;
}

void WordSearchLookup::showEvent(QShowEvent *event)
{
    LookupDialog::showEvent(event);
    if (event->spontaneous())
        return;   // the window restored: the user's focus and search stay as they were
    if (panelInUse_ && Word_Search->isVisibleTo(this)) {
        Word_Search->setFocus();
        // The instance may be reused with the last text still in the edit; selecting it lets
        // typing replace it.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

// ---- the two dialogs ----

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent) : WordSearchLookup(Kind::Global5, parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    resize(540, 438);
}

db::Value TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                   int Style, const QString &OrderField)
{
    return openLookup(SQL, ResultField, DefaultField, DefaultOperator, Style, OrderField);
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent) : WordSearchLookup(Kind::Global2, parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    resize(705, 440);
}

// Takes no order field, unlike TF_PesquisaGlobal5::Open; the rest of the path is the same, with
// kind_ choosing the differences inside openLookup.
db::Value TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                   int Style)
{
    return openLookup(SQL, ResultField, DefaultField, DefaultOperator, Style, QString());
}

} // namespace lookup
