#pragma once
// TF_RelatorioExportar: the small modal dialog that saves a report's data as an Excel workbook
// (the rows of a query) or as a PDF file (the printed report). The user picks the format and a
// path; the work is done by the export operations of a print frame the dialog owns.

#include "forms/base_forms.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace db { class Query; }
namespace report { class Report; }
namespace forms { class TF_Print_Form5; }

namespace output {

class TF_RelatorioExportar : public forms::TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    // Set by the opener.
    db::Query *Q_Registro = nullptr;
    report::Report *ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;   // carried, not consulted

    QLabel *Label_Formato = nullptr;
    QComboBox *cxComboFormaExportar = nullptr;
    QLabel *Label_Caminho = nullptr;
    QLineEdit *caminho = nullptr;
    QToolButton *b_arquivo = nullptr;
    // The print frame whose export operations do the work; lives as long as the dialog.
    forms::TF_Print_Form5 *F_Print_Form5 = nullptr;

    // "&Salvar".
    void B_LocalizaClick(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void b_arquivoClick(QObject *sender);

    // The path for the format chosen: a known extension of the other format (".xlsx", ".pdf",
    // any case) swapped; any other path as it is.
    static QString caminhoParaFormato(const QString &path, bool pdf);
    // The PDF path for a typed path: ".pdf" added unless it already ends so.
    static QString caminhoPdf(const QString &typed);
};

inline const QString kCaminhoVazio =
    QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
inline const QString kCaminhoPdfParaPlanilha = QStringLiteral(
    "O arquivo \"%1\" tem a extensão de um PDF. Para salvar uma planilha use a extensão .xlsx; para um PDF "
    "escolha o formato PDF.");

} // namespace output
