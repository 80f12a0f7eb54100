#pragma once
// TF_RastreioLote: the recall trace's window ("Rastreio de Lote"). The filters on the print frame
// under the object names the trace's filter rows name; the buttons copy them into the job's
// filter, run it and show its check, its empty-run message, the preview (with find and export) or
// the print dialog, or writes the notices to the customers. The checks, the run and the notices are
// the job's and trace::writeNotices'.

#include "reports/trace/job.h"
#include "windows/print_frame.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace forms { class TNumEdit; }

namespace trace {

class TF_RastreioLote : public forms::TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_RastreioLote(QWidget *parent = nullptr);
    ~TF_RastreioLote() override;

    QComboBox *cbEmpresa = nullptr;
    QLineEdit *edLotes = nullptr;
    QToolButton *B_Lotes = nullptr;
    QCheckBox *cbAbate = nullptr;
    QDateEdit *dtAbateIni = nullptr, *dtAbateFim = nullptr;
    QLineEdit *edOrigem = nullptr;
    QCheckBox *cbProducao = nullptr;
    QDateEdit *dtProducaoIni = nullptr, *dtProducaoFim = nullptr;
    QLineEdit *edRastreabilidade = nullptr;
    forms::TNumEdit *edOrdemProducao = nullptr;
    QToolButton *B_OrdemProducao = nullptr;
    QLabel *lblOrdemProducao = nullptr;   // the production order's description
    QLineEdit *edCaixa = nullptr;
    QLineEdit *edPedido = nullptr;
    QLineEdit *edNota = nullptr;
    QCheckBox *cbPorCaixa = nullptr;
    QPushButton *B_Ampliar = nullptr;   // "Ampliar para o abate de origem": previews the widened trace
    QPushButton *B_Avisos = nullptr;    // "Avisos aos clientes...": a notice per customer into a folder

    TraceJob &job() { return *job_; }

    static constexpr int kClientWidth = 520;
    static constexpr int kClientHeight = 381;

    // Handlers, by their design names.
    void FormShow(QObject *sender) override;
    void B_VisualizaClick(QObject *sender) override;
    void B_ImprimeClick(QObject *sender) override;
    void B_LotesClick(QObject *sender);
    void B_OrdemProducaoClick(QObject *sender);
    void edOrdemProducaoExit(QObject *sender);
    void cbAbateClick(QObject *sender);
    void cbProducaoClick(QObject *sender);
    void B_AmpliarClick(QObject *sender);
    // Asks for a folder, runs the trace and writes its notices there (trace::writeNotices); says
    // how many, and how many customers lie outside the user's access, or why none was written.
    void B_AvisosClick(QObject *sender);

    // The company the box stands on (0 when the list is empty: the session's company).
    qint64 empresa() const;
    // The controls into the job's filter; a lot field that does not hold lot numbers is refused
    // on that field.
    void leFiltros();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Visualiza previews, Imprime prints (the sender tells them apart).
    void executa(QObject *sender);
    void habilitaDatas();
    void mostraEmpresas();

    std::unique_ptr<TraceJob> job_;
    bool opened_ = false;
    bool ampliando_ = false;   // the run B_Ampliar started
    QString pastaAvisos_;      // the folder last chosen for notices
};

} // namespace trace
