#pragma once
// The single-choice lookup. The caller prepares Query (its SQL and parameters; with WordSearch the
// text compares an upper-cased column with the parameter :WordSearch by LIKE), sets ResultField and
// WordSearch, and calls Open: the rows show in a read-only grid, the search box fills the parameter
// (text anywhere in, at the start of, or at the end of the value), a title click re-sorts, and the
// confirmed row's value of column ResultField comes back (Null on cancel). GetResults reads the
// other columns of the last confirmed row.

#include "db/value.h"
#include "lookup/lookup_dialog.h"
#include "lookup/lookup_sql.h"

#include <vector>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace lookup {

class TF_PesquisaGlobal : public LookupDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);

    std::vector<db::Value> Results;   // every column of the last confirmed row
    int ResultField = 1;              // 1-based column whose value Open returns
    bool WordSearch = false;          // the search panel is offered and fills :WordSearch

    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;   // "Conteúdo"
    QRadioButton *RadioButton2 = nullptr;   // "Iniciado por"
    QRadioButton *RadioButton3 = nullptr;   // "Finalizado por"
    QLineEdit *Word_Search = nullptr;
    QToolButton *B_Pesquisa = nullptr;
    ui::DataGrid *DBGrid1 = nullptr;

    QMenu *PopupMenu1 = nullptr;   // the grid's: OK (Enter), Cancela (Esc), &Pesquisar (F3)
    QMenu *PopupMenu2 = nullptr;   // the search panel's: &Localizar (Enter)
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *Localizar1 = nullptr;

    // Shows the dialog modally; the value of column ResultField of the confirmed row, or Null.
    // The query is closed on return. An error of the caller's query (a missing :WordSearch
    // parameter included) propagates from here.
    db::Value Open();
    // Column `index` (1-based) of the last confirmed row; Null outside 1 ... column count.
    db::Value GetResults(int index) const;

    SearchMode searchMode() const;
    // Fills :WordSearch from the edit by the selected mode and re-opens the query.
    void Pesquisar();
    // Re-sorts by the clicked column: ascending, then descending on the next click on it; the
    // caller's filter stays. A failure shows "Erro no filtro!", puts the text back and ends silently.
    void OrdenaPorTitulo(int column);

private:
    void setSearchParameter();
};

} // namespace lookup
