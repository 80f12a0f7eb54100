#pragma once
// TF_ProcessarContabilizacaoInconsistencia: the accounting inconsistencies of the session in a grid
// (centred titles, the row count in the footer) and as a printed list. Opened only by the error
// dialog, for the one error it handles.

#include "forms/base_forms.h"
#include "reports/accounting/inconsistency_report.h"

#include "db/query.h"

#include <QString>
#include <memory>

class QLabel;
class QToolButton;
namespace ui { class DataGrid; }

namespace accounting {

class TF_ProcessarContabilizacaoInconsistencia : public forms::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QString sEmpresaContabil;
    QString sPeriodoContabil;
    db::Query Q_Inconsistencia;

    QToolButton *B_Imprime = nullptr;
    ui::DataGrid *cxGrid1 = nullptr;
    QLabel *cxGrid1Total = nullptr;   // footer under "Empresa"

    report::Report &Relatorio() { return report_->Relatorio(); }

    // After the inherited steps: the company and the period of the header, then the query.
    void FormCreate(QObject *sender) override;
    // Prints the list on the printer.
    void B_ImprimeClick(QObject *sender);

    // Closes and opens the query again and shows its rows; true when there are any.
    bool reopen();
    bool hasRows() const;
    // Writes the printed list as a PDF file.
    void exportPdf(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showRows();
    void placeFooter();

    std::unique_ptr<InconsistencyReport> report_;
};

// The process-wide reference of the form while the error dialog shows it.
extern TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia;

// The error dialog's handling of an accounting error (installed by the plug-in library): opens the
// form over the recorded inconsistencies, modal, when there are any; then releases it (the plug-in
// application's steps when it owns the form).
void showInconsistencies();
void releaseInconsistencies();

} // namespace accounting
