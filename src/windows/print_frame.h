#pragma once
// TF_Print_Form5: the base of report-parameter forms. A tool bar with Visualiza, Imprime, two
// hidden buttons (Exportar, Envia) and Sair above a client area where each descendant lays out its
// filters. The frame runs the descendant's preview and print handlers under a guard (the edit in
// progress is finished first; a click that arrives while a guarded action runs is dropped) and
// offers a preview window and PDF / spreadsheet exports.
//
// Binding: B_Visualiza and B_Imprime call the handlers held in their bindings, by default the
// virtual B_VisualizaClick / B_ImprimeClick. A descendant overrides those, or rebinds a button with
// bindClick() in its constructor (a report may bind both buttons to its B_ImprimeClick).
// The bindings are taken over by FormCreate, which runs on the first show or the first click:
// a rebinding after that bypasses the guard.

#include "output/spreadsheet.h"
#include "ui/cursor.h"

#include <QDialog>
#include <QDir>
#include <QPointer>
#include <functional>
#include <memory>

class QFrame;
class QPrintDialog;
class QToolBar;
class QToolButton;

namespace db { class Query; }
namespace i18n { class FormTranslator; }
namespace report { class Report; }
namespace output { class ExportSource; class TF_Preview; class TF_RelatorioExportar; }

namespace forms {

class TF_Print_Form5 : public QDialog {
    Q_OBJECT
public:
    using Handler = std::function<void(QObject *sender)>;

    explicit TF_Print_Form5(QWidget *parent = nullptr);
    ~TF_Print_Form5() override;

    // Where descendants put their filters.
    QWidget *clientArea() const { return clientArea_; }

    // Controls (Qt object names as the design names them).
    QFrame *Panel_ToolBar = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *B_Visualiza = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_Exportar = nullptr;
    QToolButton *B_Envia = nullptr;
    QToolButton *B_Sair = nullptr;
    QWidget *ToolButton1 = nullptr;
    i18n::FormTranslator *siLang_F_Print_Form5 = nullptr;
    // The printer dialog (page ranges allowed), created on first use.
    QPrintDialog *PrintDialog1();

    // A guarded button action is running.
    bool BotaoClicado = false;
    // The handlers the layout bound to the two report buttons, saved by FormCreate.
    Handler EventoVisualizaFilho;
    Handler EventoImprimeFilho;
    // The preview window of the running Preview (null otherwise).
    QPointer<output::TF_Preview> F_Preview;
    QPointer<output::TF_RelatorioExportar> F_RelatorioExportar;

    // Layout binding of a report button's click (B_Visualiza or B_Imprime).
    void bindClick(QToolButton *button, Handler handler);

    // Handlers.
    virtual void FormCreate(QObject *sender);
    virtual void FormKeyPress(QObject *sender, QChar &key);
    virtual void FormShow(QObject *sender);
    virtual void B_VisualizaClick(QObject *sender);
    virtual void B_ImprimeClick(QObject *sender);
    virtual void B_SairClick(QObject *sender);
    void B_ConfiguraClick(QObject *sender);
    void ToolButton6Click(QObject *sender);

    // Shows the report (its device already set to the screen) in a new preview window; returns
    // when the window is closed. The window is released also when showing fails.
    void Preview(QObject *sender, report::Report &Report);
    // Prints the report into a PDF file (asks before overwriting an existing one), then offers to
    // open it.
    void exportar_pdf(report::Report &ppRelatorio, const QString &caminho);
    // The two workbook writers keep the design's names; what differs is said here.
    // The export dialog's workbook: every field, cells typed from the fields' types, the sheet
    // "Relatório" and a second, empty one; offers to open it; reports every failure with its own
    // message and never raises.
    void exportar_excel2(db::Query &Q_Registro, const QString &caminho);
    // The spreadsheet program's workbook (no caller in the plug-ins): the first NumeroTotalColunas
    // fields (all when 0), cells typed from their display texts, one sheet; asks before
    // overwriting an existing file.
    void exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas);
    // Opens the export dialog on these.
    void exportar_relatorio(db::Query &Q_Registro, report::Report &ppRelatorio, int NumeroTotalColunas);

    // The run's rows opened again in a query of their own (the preview's query keeps its place).
    using RowsApart = std::function<std::unique_ptr<db::Query>()>;
    // Worksheets the typed workbook of a preview's export carries after the rows (none unless set).
    using MoreSheets = std::function<QList<output::SheetTable>()>;
    void setMoreSheets(MoreSheets moreSheets) { moreSheets_ = std::move(moreSheets); }
    // A finished run as a report form shows it: from B_Imprime, the printer through the print
    // dialog; otherwise a preview window over this form (the report's device set to the screen)
    // whose E&xportar is exportaVisualizado (no E&xportar without rowsApart). Returns when the
    // preview is closed.
    void mostraResultado(QObject *sender, output::ExportSource &run, const RowsApart &rowsApart = {});
    // The export dialog over the report shown in a preview and the run's rows read apart.
    void exportaVisualizado(report::Report &shown, const RowsApart &rowsApart);

    // The run-and-show step of every report form: the job's execute() under the hourglass; a
    // refused check moves the focus to its control with its message (and aborts silently); a run
    // without rows shows emptyMessage(); otherwise mostraResultado. afterRun, when given, comes
    // between the run and what it shows.
    template <class Job>
    void executaEMostra(QObject *sender, Job &job, const std::function<QString()> &emptyMessage,
                        const RowsApart &rowsApart = {}, const std::function<void()> &afterRun = {})
    {
        executaE(job, emptyMessage, [&] { mostraResultado(sender, job, rowsApart); }, afterRun);
    }
    // As executaEMostra, with comLinhas in place of mostraResultado for a run with rows.
    template <class Job>
    void executaE(Job &job, const std::function<QString()> &emptyMessage, const std::function<void()> &comLinhas,
                  const std::function<void()> &afterRun = {})
    {
        const typename Job::Result *result = nullptr;
        {
            ui::HourglassCursor hourglass;
            result = &job.execute();
        }
        if (afterRun)
            afterRun();
        using Outcome = typename Job::Outcome;
        if (result->outcome == Outcome::Refused)
            recusaExecucao(result->check->controlName, result->check->message);
        if (result->outcome == Outcome::Empty) {
            mostraMensagem(emptyMessage());
            return;
        }
        comLinhas();
    }

    // A run's message (a check's, "nothing to print") in the plug-in's language.
    static QString mensagemDaExecucao(const QString &message);

    // The frame's text of a standard dialog string in the current language.
    QString texto(const char *id) const;

protected:
    // FormShow runs on every show but a spontaneous one (the window restored from minimised).
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Opens a written workbook with the desktop's application for it; a warning when none can.
    void AbrePlanilha(const QString &caminho);

private:
    // The steps of executaEMostra that touch widgets.
    [[noreturn]] void recusaExecucao(const QString &controlName, const QString &message);
    void mostraMensagem(const QString &message);

    bool overwriteAllowed(const QString &caminho);
    void VisualizaProtegido(QObject *sender);
    void ImprimeProtegido(QObject *sender);
    void protegido(QObject *sender, const Handler &handler);
    void clicked(QToolButton *button);
    void ensureCreated();
    bool previewKey(QWidget *focus, QKeyEvent *event);

    QWidget *clientArea_ = nullptr;
    MoreSheets moreSheets_;
    Handler visualizaBinding_;
    Handler imprimeBinding_;
    bool created_ = false;
    QPointer<QPrintDialog> printDialog_;
};

// Messages of the exports (exact texts).
namespace print_texts {
inline const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
inline const QString kExportado = QStringLiteral("Relatório exportado com sucesso");
inline const QString kAbrirArquivo = QStringLiteral("Deseja abrir o arquivo?");
inline const QString kSemAplicativo = QStringLiteral("Não foi possível abrir o arquivo \"%1\": nenhum programa o abre.");
inline const QString kVisualizarPlanilha = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");
inline const QString kProcessoConcluido = QStringLiteral(".:: Processo Concluído ::.");
inline const QString kErroGerar = QStringLiteral(
    "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice.");
inline const QString kSemPlanilha = QStringLiteral(
    "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\nVerifique se algum destes softwares estão instalado!");
inline const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");
// The success message with the file written on the line below.
inline QString exportadoEm(const QString &caminho)
{
    return kExportado + QLatin1Char('\n') + QDir::toNativeSeparators(caminho);
}
} // namespace print_texts

} // namespace forms
