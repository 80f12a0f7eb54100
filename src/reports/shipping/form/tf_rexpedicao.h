#pragma once
// TF_RExpedicaoV2: the shipping report form. Its filters live in the report job's filter state
// (ShippingFormModel acts on it); the handlers copy the controls into that state, let the model or
// the job act, and show the state again. Both report buttons run B_ImprimeClick through the print
// frame's guard; the run is the job's.

#include "reports/shipping/form/tcf_rexpedicao.h"

#include "reports/shipping/form_model.h"
#include "reports/shipping/job.h"

#include <memory>

namespace shipping {

class TF_RExpedicaoV2 : public TCF_RExpedicao {
    Q_OBJECT
public:
    explicit TF_RExpedicaoV2(QWidget *parent = nullptr);
    ~TF_RExpedicaoV2() override;

    ShippingJob &job() { return *job_; }
    ShippingFormModel &model() { return model_; }
    const FilterState &state() const { return job_->state(); }

    // Handlers, by their design names.
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender);
    void cbRomaneioClick(QObject *sender);
    void cbAgenteClick(QObject *sender);
    void cbRegiaoClick(QObject *sender);
    void cbOpClick(QObject *sender);
    void nEdit1Exit(QObject *sender);
    void nEdit2Exit(QObject *sender);
    void nEdit3Exit(QObject *sender);
    void nEdit4Exit(QObject *sender);
    void nEdit5Exit(QObject *sender);
    void nEdit6Exit(QObject *sender);
    void nEdit7Exit(QObject *sender);
    void B_RegiaoClick(QObject *sender);
    void B_RomaneioClick(QObject *sender);
    void B_PedidoClick(QObject *sender);
    void B_AgenteClick(QObject *sender);
    void B_ClienteClick(QObject *sender);
    void B_ProdutoClick(QObject *sender);
    void b_OpClick(QObject *sender);
    void B_LinhasClick(QObject *sender);
    void DBLookupComboBox1CloseUp(QObject *sender);
    void rgTipoImpressaoNovoClick(QObject *sender);
    void cxRadioGroup1PropertiesChange(QObject *sender);
    void B_ImprimeClick(QObject *sender) override;

    void HabilitaFiltros();
    void CarregaFiltroDigitacaoPedido(qint64 codigoEmpresa);

    // The code edit and the lookup button of a code row.
    forms::TNumEdit *codeEdit(CodeField f) const;
    QToolButton *lookupButton(CodeField f) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Controls -> filter state (what the user typed, ticked and chose).
    void leFiltros();
    // Filter state -> controls.
    void mostraFiltros();
    void mostraEmpresas();
    void mostraQuebra();
    void codeExit(CodeField f);
    void pesquisa(CodeField f);
    void wire();

    std::unique_ptr<ShippingJob> job_;
    ShippingFormModel model_;
    // The opening steps have run (on the first show; restoring the window does not run them again).
    bool opened_ = false;
};

} // namespace shipping
