#pragma once
// The multi-selection lookup for report filters. The caller describes the lookup in
// parametrosPesquisa and calls Open, which returns the chosen values as texts (nothing when the
// user cancels or the lookup fails). On top of TF_PesquisaGlobal5's word search it offers:
//   - a check-box column on the query's first column SEL (0/1), marked in the query's in-memory
//     cache only: nothing is ever written to the database; the user's marks survive a new search
//     (each row its own mark, rows of the same text included); marks on rows a search no longer
//     shows are counted under the grid and still returned, and a search that finds one row while
//     such marks exist leaves the dialog open;
//   - buttons that mark all rows, clear all marks and invert the marks of the rows shown;
//   - a filter on a 0/1 active-flag column ("Ativos"/"Inativos"), inactive rows drawn in red.
//
// The record goes back to its defaults (LimpaParametros) when the dialog is created, when it closes
// without OK, after a confirmed Open has built its list, and when Open fails.

#include "lookup/marks.h"
#include "lookup/word_search.h"

#include <QStringList>
#include <optional>

class QCheckBox;
class QLabel;
class QStyledItemDelegate;

namespace lookup {

struct TParametrosPesquisa {
    QString Sql;                           // the caller's SELECT
    int ResultField = 1;                   // multi-selection: 0-based column collected from marked rows
    int DefaultField = 2;                  // 1-based position of the preselected column
    int DefaultOperator = 3;               // 1-based in "Iniciado", "Finalizado", "Contendo", ...
    QString nomeCampoAtivo;                // upper-case name of the 0/1 active-flag column; empty: none
    pgStyle Style = pgWordSearch;          // carried; the search panel is always offered
    bool utilizaMultiplasSelecao = false;  // multi-selection mode
    bool EscondeCheckAtivoInativo = false; // hide "Ativos"/"Inativos" but still filter by them
};

class TF_PesquisaGlobal5Report : public WordSearchLookup {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    ui::DataGrid *cxGrid1 = nullptr;   // the grid (DBGrid1 of the search base)
    QFrame *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    QFrame *pnlMultiplasSelecao = nullptr;
    QToolButton *btnSelecionarTodos = nullptr;
    QToolButton *btnDesmarcarTodos = nullptr;
    QToolButton *btnInverterSelecao = nullptr;
    QLabel *lblMarcadosFora = nullptr;   // how many marked rows the result does not show

    // Puts every field of parametrosPesquisa back to its default.
    void LimpaParametros();

    // Shows the dialog modally. After OK: multi-selection with a one-row result, every column of
    // that row; multi-selection otherwise, column ResultField of every marked row in the query's
    // row order; single mode, every column of the current row. Nothing when the user cancels.
    // A failure (an error in Sql, more columns than the grid holds, a missing flag column) reaches
    // the application's error handler, resets the record and returns nothing.
    std::optional<QStringList> Open();

    // The search: the caller's text, the filter line, the active-flag line; then the one-row rule.
    void Localizar() override;
    void OrdenaPorTitulo(int column) override;

    // Marks of the rows shown: all, none, inverted (nothing when the result is empty).
    void SelecionarTodos();
    void DesmarcarTodos();
    void InverterSelecao();
    // Marks or unmarks one grid row.
    void setMark(int row, bool marked);
    bool isRowMarked(int row) const;
    // Whether a grid row's active flag reads other than "1" (drawn in red).
    bool isRowInactive(int row) const;
    bool activePanelShown() const { return activeShown_; }
    int markColumn() const { return selColumn_; }
    // Rows the user marked that the result shown does not hold.
    int hiddenMarks() const { return hiddenMarks_; }

protected:
    void queryOpened() override;
    void gridDoubleClicked(int row) override;

private:
    void buildReportPanels();
    void prepareOpen();
    void runSearch(bool oneRowRule);
    QStringList resultList();
    QStringList markedValues();
    std::vector<db::Value> rowValues(int row) const;
    const QString &rowKey(int row) const;
    void countHiddenMarks();
    enum class MarkAction { All, None, Invert };
    void markRows(MarkAction action);

    QStyledItemDelegate *delegate_ = nullptr;
    MarkSet marks_;
    mutable std::vector<QString> rowKeys_;   // identities of the rows read so far
    mutable RowKeys keyer_;
    int hiddenMarks_ = 0;
    QString orderField_;     // a title sort kept through searches
    bool activeShown_ = false;
    int flagColumn_ = -1;
    int selColumn_ = -1;
};

} // namespace lookup
