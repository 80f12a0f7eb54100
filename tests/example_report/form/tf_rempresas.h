#pragma once
// The example report's window (step 7): the two filter rows and the title on the print frame. A
// thin shell: it copies its controls into the job's filter, runs the job and shows or prints the
// result; the checks and the run are the job's.

#include "example_report/company_list.h"
#include "windows/print_frame.h"

#include <memory>

class QCheckBox;
class QLineEdit;

namespace forms { class TNumEdit; }

namespace example {

class TF_REmpresas : public forms::TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_REmpresas(QWidget *parent = nullptr);
    ~TF_REmpresas() override;

    QCheckBox *cbCodigo = nullptr;
    forms::TNumEdit *nEditCodigo = nullptr;
    QCheckBox *cbUf = nullptr;
    QLineEdit *sEditUf = nullptr;
    QLineEdit *EdtTitulo = nullptr;

    CompanyListJob &job() { return *job_; }

    // Both report buttons: Visualiza previews, Imprime prints (the sender tells them apart).
    void B_VisualizaClick(QObject *sender) override;
    void B_ImprimeClick(QObject *sender) override;

    // The controls into the job's filter.
    void leFiltros();

private:
    std::unique_ptr<CompanyListJob> job_;
};

} // namespace example
