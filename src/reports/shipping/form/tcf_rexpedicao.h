/*
 * Gives the shipping form its controls as public members, so that code outside the class can read
 * and drive them directly. The constructor creates them all as children of the client area or the
 * bottom panel, and Qt deletes them with the form. Besides the widgets, the class keeps only the
 * bottom panel's height, which setPnlBottomHeight changes and each resize uses again.
 */
#pragma once
// The shipping report form's layout: the company box, the fourteen filter rows, the print
// options, the layout and break selectors and the report name, on the print frame. No behaviour.

#include "forms/radio_group.h"
#include "windows/print_frame.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

namespace forms { class TNumEdit; }

namespace shipping {

using forms::TRadioGroup;

class TCF_RExpedicao : public forms::TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TCF_RExpedicao(QWidget *parent = nullptr);

    QLabel *Label5 = nullptr;   // "Empresa"
    QComboBox *DBLookupComboBox1 = nullptr;

    QCheckBox *cbRegiao = nullptr, *cbRomaneio = nullptr, *cbPedido = nullptr, *cbAgente = nullptr,
              *cbCliente = nullptr, *cbProduto = nullptr, *cbLinhas = nullptr, *cbCaixa = nullptr, *cbOp = nullptr,
              *cbProducao = nullptr, *CbEtiqueta = nullptr, *cbMovimento = nullptr, *cbFaturamento = nullptr,
              *cbUnidadeFabril = nullptr;
    // The numbers do not follow the rows: nEdit6 is in the first row, nEdit1 in the second.
    forms::TNumEdit *nEdit1 = nullptr, *nEdit2 = nullptr, *nEdit3 = nullptr, *nEdit4 = nullptr, *nEdit5 = nullptr,
                    *nEdit6 = nullptr, *nEdit7 = nullptr;
    QLineEdit *sEdit1 = nullptr, *sEdit2 = nullptr, *sEdit4 = nullptr;
    QToolButton *B_Regiao = nullptr, *B_Romaneio = nullptr, *B_Pedido = nullptr, *B_Agente = nullptr,
                *B_Cliente = nullptr, *B_Produto = nullptr, *B_Linhas = nullptr, *b_Op = nullptr;
    // Descriptions beside the code edits; they start empty.
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label6 = nullptr, *Label8 = nullptr,
           *Label10 = nullptr, *Label12 = nullptr;
    // Start and end of the three rows that hold whole days.
    QDateEdit *AdrockDateTimeEdit1 = nullptr, *AdrockDateTimeEdit2 = nullptr, *cxDateEtiquetaInicial = nullptr,
              *cxDateEtiquetaFinal = nullptr, *AdrockDateTimeEdit5 = nullptr, *AdrockDateTimeEdit6 = nullptr;
    // Start and end of the cbMovimento row, to the minute.
    QDateTimeEdit *AdrockDateTimeEdit3 = nullptr, *AdrockDateTimeEdit4 = nullptr;

    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *cbCodRastreabilidade = nullptr;
    TRadioGroup *rgTipoImpressaoNovo = nullptr;
    TRadioGroup *rdgQuebra = nullptr;
    QFrame *pnlBottom = nullptr;
    QLabel *lblNomeRelatorio = nullptr;
    QLineEdit *EdtNomeRelatorio = nullptr;

    // pnlBottom's height and place (anchored to the bottom of the client area).
    void setPnlBottomHeight(int height);

    // The rows and options end at 494, which leaves 8 pixels on the right, as on the left.
    static constexpr int kClientWidth = 502;
    static constexpr int kClientHeight = 620;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBottom();
    // Stays 0 until the constructor sets it through setPnlBottomHeight.
    int pnlBottomHeight_ = 0;
};

} // namespace shipping
