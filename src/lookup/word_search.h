#pragma once
// The word-search lookup dialogs. Open takes any SELECT, wraps it in an outer query and lets the
// user narrow it by one column, an operator, a case mode and a value; a title click sorts by that
// column; the chosen row's value of one column comes back (Null when the user cancels).
//
//   TF_PesquisaGlobal5 (a report form's lookup): "&Localizar" in the tool bar, enabled while the
//     edit holds text; ROWID columns hidden and left out of the field list; a search that finds
//     exactly one row closes the dialog with it.
//   TF_PesquisaGlobal2: "&Pesquisar" in the search panel; ROWID treated like any column; the dialog
//     stays open whatever a search finds.
//
// Search and sort run on the database; the grid reads rows as it scrolls, so a list of any length
// opens with its first screen.

#include "db/value.h"
#include "lookup/lookup_dialog.h"
#include "lookup/lookup_sql.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace lookup {

class WordSearchLookup : public LookupDialog {
    Q_OBJECT
public:
    QFrame *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;      // the result's column names
    QComboBox *ComboBox2 = nullptr;      // the operators
    QLineEdit *Word_Search = nullptr;
    QRadioButton *rbMaiusculas = nullptr;
    QRadioButton *rbMinusculas = nullptr;
    QRadioButton *rbIdentico = nullptr;
    QToolButton *B_Pesquisa = nullptr;   // TF_PesquisaGlobal2 only
    ui::DataGrid *DBGrid1 = nullptr;

    QMenu *PopupMenu1 = nullptr;         // the form's: search (F3), OK (Enter), Cancela (Esc)
    QMenu *PopupMenu2 = nullptr;         // the edit's (or the search panel's): search (Enter)
    QAction *Localizar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QAction *Localizar2 = nullptr;

    CaseMode caseMode() const;
    QStringList operators() const;
    // True while the search panel is in use (set by Open from the style).
    bool searchPanelInUse() const { return panelInUse_; }

    // The search: the filter line from the chosen column, operator, case mode and text; the query
    // re-opened. In TF_PesquisaGlobal5 the one-row rule follows: one row presses "&OK"; two or more
    // put the grid on the first row and end the action silently (ui::SilentAbort).
    virtual void Localizar();
    // Sorts by the grid column's field (ascending), keeping the filter line.
    virtual void OrdenaPorTitulo(int column);

protected:
    // Report: the multi-selection lookup's search area (TF_PesquisaGlobal5's, with its operators).
    enum class Kind { Global5, Global2, Report };
    explicit WordSearchLookup(Kind kind, QWidget *parent);

    db::Value openLookup(const QString &sql, int resultField, int defaultField, int defaultOperator, int style,
                         const QString &orderField);
    void showEvent(QShowEvent *event) override;

    // After every opening: the grid shows the query; ROWID columns are hidden (TF_PesquisaGlobal5).
    virtual void queryOpened();
    virtual void gridDoubleClicked(int row);
    // Opens the query; on failure the grid shows it closed and the error goes on.
    void reopen();
    // The one-row rule: one row presses "&OK"; two or more go back to the first and end silently.
    void oneRowRule();
    void setPanelInUse(bool on) { panelInUse_ = on; }

private:
    void buildSearchPanel();
    void fillFieldList(int defaultField);
    // Enter in the search edit: the search, then the focus to the grid.
    void searchAndFocusGrid();

    Kind kind_;
    bool panelInUse_ = false;
};

class TF_PesquisaGlobal5 : public WordSearchLookup {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    // ResultField: 1-based column of the returned value, counting every column (ROWID included).
    // DefaultField: 1-based position of the preselected column in the result's column names.
    // DefaultOperator: 1-based position in "Iniciado", "Finalizado", "Contendo", "=", ... "<>".
    // Style: pgWordSearch offers the search panel; pgSingle shows the list only.
    // OrderField: the column to sort by first; empty for none.
    // An error of the caller's SQL propagates before the dialog is shown.
    db::Value Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, int Style,
                   const QString &OrderField);
};

class TF_PesquisaGlobal2 : public WordSearchLookup {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);

    // As TF_PesquisaGlobal5::Open without an initial order; DefaultOperator counts in
    // "Contendo", "Iniciado", "Finalizado", "=", ... "<>".
    db::Value Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, int Style);
};

} // namespace lookup
