/*
 * Builds the export dialog and turns the chosen format and path into one call on the print frame
 * it owns. The format combo drives everything: its index selects the file dialog's filter and
 * suffix, rewrites the extension in the path field, and decides which source is exported. A PDF is
 * made from the report and a workbook from the query, both pointers being set by the opener before
 * the save button is used. Problems with the path are answered with a message and the focus back
 * in the field, while a missing source is raised as a ReportError.
 */
#include "windows/export_dialog.h"

#include "windows/print_frame.h"
#include "output/exporter.h"
#include "report/model.h"
#include "ui/application.h"
#include "ui/interaction.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace output {

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *parent) : forms::TF_Consult_Form5(parent)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(tr("Exportar"));
    resize(489, 168 + 37);

    B_Localiza->setText(tr("&Salvar"));
    B_Localiza->setToolTip(tr("Salvar"));
    // "&Sair" shows the same Alt+S: the key is Salvar's (Esc closes). Two buttons on one mnemonic
    // would only take turns at the focus and neither would be pressed.
    B_Sair->setShortcut(QKeySequence());
    // The inherited detail and print buttons are hidden (tool-bar widgets hide through their actions).
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == b_detalhe || ToolBar1->widgetForAction(a) == b_imprime)
            a->setVisible(false);

    auto *grid = new QGridLayout(clientArea());
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    Label_Formato = new QLabel(tr("Formato"), clientArea());
    Label_Formato->setObjectName(QStringLiteral("Label_Formato"));
    cxComboFormaExportar = new QComboBox(clientArea());
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // The order matters: index 0 is the workbook and index 1 the PDF, and the rest of the class
    // tests these numbers rather than the captions.
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    cxComboFormaExportar->setMinimumWidth(160);
    Label_Caminho = new QLabel(tr("Caminho"), clientArea());
    Label_Caminho->setObjectName(QStringLiteral("Label_Caminho"));
    caminho = new QLineEdit(clientArea());
    caminho->setObjectName(QStringLiteral("caminho"));
    b_arquivo = new QToolButton(clientArea());
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    b_arquivo->setToolTip(tr("Escolher o arquivo"));
    // Reachable with Tab, but a mouse click leaves the focus where it was.
    b_arquivo->setFocusPolicy(Qt::TabFocus);
    Label_Formato->setBuddy(cxComboFormaExportar);
    Label_Caminho->setBuddy(caminho);
    grid->addWidget(Label_Formato, 0, 0, 1, 2);
    grid->addWidget(cxComboFormaExportar, 1, 0, 1, 1, Qt::AlignLeft);
    grid->addWidget(Label_Caminho, 2, 0, 1, 2);
    grid->addWidget(caminho, 3, 0);
    grid->addWidget(b_arquivo, 3, 1);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(4, 1);
    connect(b_arquivo, &QToolButton::clicked, this, [this] { ui::guard(b_arquivo, [&] { b_arquivoClick(b_arquivo); }); });
    // The path follows the format: a workbook's extension becomes a PDF's and back.
    connect(cxComboFormaExportar, &QComboBox::currentIndexChanged, this, [this](int format) {
        // Setting the combo from code comes through here too, not just the user's choice.
        const QString swapped = caminhoParaFormato(caminho->text(), format == 1);
        if (swapped != caminho->text())
            caminho->setText(swapped);
    });

    // Never shown: its messages stand over this dialog.
    F_Print_Form5 = new forms::TF_Print_Form5(this);
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // Deleting a child here is compatible with Qt's ownership: the frame removes itself from the
    // dialog's children, so it is not deleted a second time.
    delete F_Print_Form5;
}

void TF_RelatorioExportar::FormShow(QObject *sender)
{
    forms::TF_Consult_Form5::FormShow(sender);
    // Each showing starts on the workbook format. If PDF was still selected, the change signal
    // fires and a path left as vendas.pdf becomes vendas.xlsx; if the index is already 0, nothing
    // is emitted and the path stays.
    cxComboFormaExportar->setCurrentIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    const bool pdf = cxComboFormaExportar->currentIndex() == 1;
    ui::SaveFileRequest r;
    r.title = windowTitle();
    // The default extension follows the chosen format (a PDF named "relatorio" is relatorio.pdf).
    r.defaultSuffix = makeExporter(pdf ? ExportFormat::Pdf : ExportFormat::XlsxTyped)->suffix();
    r.filter = pdf ? tr("PDF (*.pdf);;Todos os arquivos (*)")
                   : tr("Excel (*.xlsx);;Todos os arquivos (*)");
    const QFileInfo current(caminho->text());
    // An empty field proposes neither folder nor name. A bare name such as vendas.xlsx resolves
    // against the current working directory, which becomes the initial folder.
    if (!caminho->text().isEmpty()) {
        r.directory = current.absolutePath();
        r.fileName = current.fileName();
    }
    r.confirmOverwrite = false;   // the PDF export asks itself; the workbook is overwritten as designed
    const QString chosen = ui::interaction().saveFileName(this, r);
    // An empty answer means the user cancelled, so the path typed earlier is kept.
    if (!chosen.isEmpty())
        caminho->setText(QDir::toNativeSeparators(chosen));
}

QString TF_RelatorioExportar::caminhoParaFormato(const QString &path, bool pdf)
{
    const QString from = pdf ? QStringLiteral(".xlsx") : QStringLiteral(".pdf");
    const QString to = pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx");
    // The second test leaves a path that is nothing but the extension alone, as there would be no
    // name left before the new one. Otherwise, with pdf true, vendas.XLSX loses its last five
    // characters and becomes vendas.pdf.
    if (!path.endsWith(from, Qt::CaseInsensitive) || path.size() == from.size())
        return path;
    return path.left(path.size() - from.size()) + to;
}

QString TF_RelatorioExportar::caminhoPdf(const QString &typed)
{
    // Only a PDF ending counts, so vendas.xlsx becomes vendas.xlsx.pdf, while VENDAS.PDF is kept
    // as typed.
    return typed.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? typed : typed + QStringLiteral(".pdf");
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *sender)
{
    forms::TF_Consult_Form5::B_LocalizaClick(sender);
    // Trimming makes a path of blanks count as empty. Only this copy is trimmed; the field keeps
    // what was typed.
    const QString path = caminho->text().trimmed();
    if (path.isEmpty()) {
        ui::MessageRequest m;
        m.title = ui::defaultTitle(ui::MsgIcon::Information);
        m.text = kCaminhoVazio;
        m.icon = ui::MsgIcon::Information;
        ui::interaction().message(this, m);
        caminho->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (cxComboFormaExportar->currentIndex() != 0) {
        // Each branch checks just the source it needs, so an opener that offers a single format
        // may leave the other pointer null.
        if (!ppRelatorio)
            throw report::ReportError(tr("Não há relatório para exportar."));
        F_Print_Form5->exportar_pdf(*ppRelatorio, caminhoPdf(path));
    } else {
        if (!Q_Registro)
            throw report::ReportError(tr("Não há dados para exportar."));
        // A workbook is written as typed and replaces what is there without asking: a PDF's name
        // would lose that PDF.
        if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
            ui::MessageRequest m;
            m.title = ui::defaultTitle(ui::MsgIcon::Information);
            m.text = kCaminhoPdfParaPlanilha.arg(QDir::toNativeSeparators(path));
            m.icon = ui::MsgIcon::Information;
            ui::interaction().message(this, m);
            caminho->setFocus(Qt::OtherFocusReason);
            return;
        }
        // No extension is added here, unlike the PDF branch: a typed vendas is handed over as
        // vendas.
        F_Print_Form5->exportar_excel2(*Q_Registro, path);
    }
}

} // namespace output
