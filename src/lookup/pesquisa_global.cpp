/*
 * Runs a lookup in which the user picks one row of the caller's query. Open fills the search
 * parameter if WordSearch is set, opens Query, shows it in the grid and waits in the modal loop.
 * Within that loop Pesquisar re-opens the query with a new pattern and OrdenaPorTitulo replaces
 * its SQL with a re-sorted text. On confirmation Open copies the current row into Results before
 * the query is closed, and GetResults reads from that copy.
 */
#include "lookup/pesquisa_global.h"

#include "forms/base_forms.h"
#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/data_grid.h"
#include "ui/interaction.h"
#include "ui/key_preview.h"
#include "ui/silent_abort.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lookup {

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent) : LookupDialog(parent, false)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    resize(426, 336);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(62);
    Label1 = new QLabel(tr("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioButton1 = new QRadioButton(tr("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setToolTip(tr("Considera o conteúdo do campo para executar a pesquisa"));
    // The three radio buttons share Panel1 as parent, which makes them mutually exclusive without
    // a button group.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(tr("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setToolTip(tr("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = new QRadioButton(tr("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setToolTip(tr("Considera o final do campo para executar a pesquisa"));
    QFont italic = RadioButton3->font();
    italic.setItalic(true);
    RadioButton3->setFont(italic);
    Word_Search = new QLineEdit(QStringLiteral("%"), Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = forms::TF_Global_Form5::makeSpeedButton(Panel1, QStringLiteral("B_Pesquisa"),
                                                         tr("&Pesquisar"), QString());
    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(2);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(RadioButton1, 0, 1);
    grid->addWidget(RadioButton2, 0, 2);
    grid->addWidget(RadioButton3, 0, 3);
    grid->addWidget(Word_Search, 1, 0, 1, 3);
    grid->addWidget(B_Pesquisa, 1, 3);
    body()->addWidget(Panel1);

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(&Query);
    body()->addWidget(DBGrid1, 1);
    connect(DBGrid1, &ui::DataGrid::titleClicked, this, [this](int column) { OrdenaPorTitulo(column); });
    // A double click presses the button instead of calling accept(), so it takes the same guarded
    // path as a mouse click or the OK menu item.
    connect(DBGrid1, &ui::DataGrid::rowDoubleClicked, this, [this](int) { B_OK->click(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    OK1 = addPopupItem(PopupMenu1, QStringLiteral("OK1"), tr("OK"), QKeySequence(Qt::Key_Return),
                       [this] { B_OK->click(); });
    Cancela1 = addPopupItem(PopupMenu1, QStringLiteral("Cancela1"), tr("Cancela"),
                            QKeySequence(Qt::Key_Escape), [this] { B_Cancela->click(); });
    Pesquisar1 = addPopupItem(PopupMenu1, QStringLiteral("Pesquisar1"), tr("&Pesquisar"),
                              QKeySequence(Qt::Key_F3), [this] { Pesquisar(); });
    ui::setPopupMenu(DBGrid1, PopupMenu1);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // Enter means something else in the search panel than in the grid: here it searches and moves
    // the focus to the rows, where the next Enter confirms. If the search throws, the focus stays
    // where it was.
    Localizar1 = addPopupItem(PopupMenu2, QStringLiteral("Localizar1"), tr("&Localizar"),
                              QKeySequence(Qt::Key_Return), [this] {
                                  Pesquisar();
                                  DBGrid1->setFocus();
                              });
    ui::setPopupMenu(Panel1, PopupMenu2);

    onClick(B_Pesquisa, [this] { Pesquisar(); });
}

SearchMode TF_PesquisaGlobal::searchMode() const
{
    if (RadioButton2->isChecked())
        return SearchMode::IniciadoPor;
    if (RadioButton3->isChecked())
        return SearchMode::FinalizadoPor;
    return SearchMode::Conteudo;
}

void TF_PesquisaGlobal::setSearchParameter()
{
    Query.paramByName(QStringLiteral("WordSearch")).setAsString(wordSearchPattern(Word_Search->text(), searchMode()));
}

void TF_PesquisaGlobal::Pesquisar()
{
    ui::HourglassCursor hourglass;
    // Set before the query closes, so that a missing parameter raises its error while the present
    // result is still open.
    setSearchParameter();
    Query.close();
    try {
        Query.open();
    } catch (...) {
        // The grid has to follow the query even when the open fails; the error then continues to
        // the caller.
        showQuery(DBGrid1);
        throw;
    }
    showQuery(DBGrid1);
}

// Tries the re-sorted text and, if it cannot be opened, returns to the saved SQL and parameters.
// The grid is refreshed on each of these ways out.
void TF_PesquisaGlobal::OrdenaPorTitulo(int column)
{
    const QString field = DBGrid1->fieldName(column);
    if (field.isEmpty())
        return;
    ui::HourglassCursor hourglass;
    const QStringList saved = Query.sql();
    const std::vector<db::Param> savedParams = Query.params();
    // The CR LF after each line, the last one included, is what sortByTitleText expects when it
    // cuts the final two characters.
    QString text;
    for (const QString &line : saved)
        text += line + QStringLiteral("\r\n");
    // Carries bound values over by name after the SQL is replaced. Parameters that the new text
    // lacks, or that had no value, are skipped.
    auto restoreParams = [&] {
        for (const db::Param &p : savedParams)
            if (db::Param *now = Query.findParam(p.name()); now && p.isBound())
                *now = p;
    };
    try {
        Query.setSql(QStringList{sortByTitleText(text, field)});
        restoreParams();
        Query.close();
        Query.open();
    } catch (...) {
        ui::interaction().message(this, {QString(), tr("Erro no filtro!"), ui::MsgIcon::Error,
                                         unsigned(ui::MsgButton::Ok), ui::MsgButton::None});
        Query.setSql(saved);
        restoreParams();
        // If the original text fails to open as well, that second error is the one that
        // propagates.
        try {
            Query.open();
        } catch (...) {
            showQuery(DBGrid1);
            throw;
        }
        showQuery(DBGrid1);
        // The user has already seen the message, so the action ends without another one.
        ui::silentAbort();
    }
    showQuery(DBGrid1);
}

db::Value TF_PesquisaGlobal::Open()
{
    if (running())
        return {};
    // The dialog can be destroyed during the modal run. After that only locals may be used, which
    // is why both the normal path and the catch block test self before touching a member.
    QPointer<TF_PesquisaGlobal> self(this);
    db::Value result;
    try {
        // Showing: F3 follows WordSearch, the edit is emptied, the query re-opened.
        Pesquisar1->setEnabled(WordSearch);
        // With an empty edit the pattern consists of wildcards alone, whichever radio button is
        // still selected from the last use, so the first result is not narrowed by an earlier
        // search.
        Word_Search->clear();
        Panel1->setVisible(WordSearch);
        {
            ui::HourglassCursor hourglass;
            if (WordSearch)
                setSearchParameter();
            Query.close();
            Query.open();
        }
        showQuery(DBGrid1);
        // No widths are remembered at this point, so the columns are fitted to the first result;
        // later showQuery calls record these widths and keep them.
        DBGrid1->resizeColumnsToContents();
        if (WordSearch)
            Word_Search->setFocus();
        else
            DBGrid1->setFocus();
        const bool confirmed = runModal();
        if (!self)
            return {};
        // After a failed search the query may be closed although OK was pressed; the result is
        // then Null and Results keeps the previous row.
        if (confirmed && Query.active()) {
            std::vector<db::Value> row;
            for (int i = 0; i < Query.fieldCount(); ++i)
                row.push_back(Query.field(i).value());
            result = Query.field(ResultField - 1).value();
            // Assigned last, so an error while reading a field leaves the earlier Results intact.
            Results = std::move(row);
        }
    } catch (...) {
        // Closing here too leaves the shared dialog ready for its next use after an error.
        if (self)
            closeQuery(DBGrid1);
        throw;
    }
    closeQuery(DBGrid1);
    return result;
}

// With three columns, index 3 reads Results[2], while 0 and 4 give Null. A cancelled run does not
// clear Results, so the row confirmed before it can still be read.
db::Value TF_PesquisaGlobal::GetResults(int index) const
{
    if (index < 1 || index > int(Results.size()))
        return {};
    return Results[size_t(index - 1)];
}

} // namespace lookup
