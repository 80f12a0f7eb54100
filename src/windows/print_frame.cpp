/*
 * Runs a report window: a tool bar strip with buttons to view, print and leave, and the helpers
 * that preview, print or export the result. A click on view or print passes through clicked() to a
 * stored handler. FormCreate() wraps each stored handler once in protegido(), which finishes the
 * focused edit and refuses a second run while one is going. The PDF and typed workbook exports
 * wrap a report or a query in a FrameSource and hand it to an exporter. Event entry points run
 * under ui::guard, so the steps below can end a run by throwing.
 */
#include "windows/print_frame.h"

#include "data/data_module.h"
#include "db/query.h"
#include "forms/base_forms.h"
#include "forms/form_parts.h"
#include "i18n/form_translator.h"
#include "i18n/standard_texts.h"
#include "output/export_path.h"
#include "windows/export_dialog.h"
#include "output/exporter.h"
#include "windows/preview.h"
#include "output/spreadsheet.h"
#include "report/model.h"
#include "report/output.h"
#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/data_grid.h"
#include "ui/focus.h"
#include "ui/interaction.h"
#include "ui/key_preview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QScreen>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace forms {

namespace {

// One translatable property of one control. Object names are read as Latin-1 and the three texts
// as UTF-8; the constructor hands the texts over in the order pt, es, en, so the columns must keep
// that order.
struct Translation {
    const char *object;
    const char *property;
    const char *pt;
    const char *es;
    const char *en;
};

// The row with an empty object name carries windowTitle, which belongs to the window itself. The
// other rows find their button by the name given to it in the constructor, so a renamed button
// needs its rows renamed too.
const Translation kTexts[] = {
    {"", "windowTitle", "Relatorio", "Reporte", "Report"},
    {"B_Visualiza", "text", "&Visualiza", "&Ver", "&View"},
    {"B_Imprime", "text", "&Imprime", "&Imprime", "&Print"},
    {"B_Envia", "text", "&Envia", "&Envia", "&Send"},
    {"B_Sair", "text", "&Sair", "&Salir", "E&xit"},
    {"B_Visualiza", "toolTip", "Exibir o relatório em vídeo", "Vea el informe en video", "View the report on video"},
    {"B_Imprime", "toolTip", "Imprimir o relatório", "Imprimir el informe", "Print the report"},
    {"B_Envia", "toolTip", "Enviar E-mail", "Enviar correo", "Send E-mail"},
    {"B_Sair", "toolTip", "Fechar a janela", "Cierre la ventana", "Close the window"},
};

// An empty path counts as absent, so overwriteAllowed() lets it through without a question.
// QFileInfo::exists() is also true for a folder.
bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

// What the exporters read: the frame's report and query, and the worksheets beside the rows.
class FrameSource : public output::ExportSource {
public:
    // Either pointer may be null: the PDF export passes no query and the typed workbook passes no
    // report. Both are borrowed and must outlive the source.
    FrameSource(report::Report *report, db::Query *rows, TF_Print_Form5::MoreSheets more = {})
        : report_(report), rows_(rows), more_(std::move(more))
    {
    }
    QList<output::SheetTable> moreSheets() override { return more_ ? more_() : QList<output::SheetTable>(); }
    report::Report &report() override
    {
        // An exporter that asks for the part it was not given gets a ReportError with a readable
        // text instead of a null reference. The text is looked up in the export dialog's
        // translation context.
        if (!report_)
            throw report::ReportError(QCoreApplication::translate("output::TF_RelatorioExportar", "Não há relatório para exportar."));
        return *report_;
    }
    db::Query &rows() override
    {
        if (!rows_)
            throw report::ReportError(QCoreApplication::translate("output::TF_RelatorioExportar", "Não há dados para exportar."));
        return *rows_;
    }

private:
    report::Report *report_;
    db::Query *rows_;
    TF_Print_Form5::MoreSheets more_;
};

// Writes through one exporter; the writers put the file in place only when complete.
void exportFile(output::ExportFormat format, FrameSource &source, const QString &path)
{
    // The folder check comes before the exporter is made, so a failure there ends the export
    // before the writer has started.
    output::requireExportFolder(path);
    output::ExportTarget target;
    target.path = path;
    output::makeExporter(format)->write(source, target);
}

} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(formFont());
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    resize(481, 199);

    const ToolBarStrip strip = buildToolBarStrip(this);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.top;
    ToolBar1 = strip.bar;
    Bevel_Panel = strip.bevel;

    const auto button = [this](const char *name, const char *caption, const char *hint) {
        QToolButton *b = TF_Global_Form5::makeSpeedButton(ToolBar1, QString::fromLatin1(name),
                                                          QString::fromUtf8(caption), QString::fromUtf8(hint));
        return b;
    };
    B_Visualiza = button("B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo");
    B_Imprime = button("B_Imprime", "&Imprime", "Imprimir o relatório");
    B_Exportar = button("B_Exportar", "E&xportar", "Exportar");
    B_Envia = button("B_Envia", "&Envia", "Enviar E-mail");
    B_Sair = button("B_Sair", "&Sair", "Fechar a janela");
    ToolBar1->addWidget(B_Visualiza);
    ToolBar1->addWidget(B_Imprime);
    ToolBar1->addWidget(B_Exportar)->setVisible(false);   // a widget in a tool bar hides through its action
    ToolBar1->addWidget(B_Envia)->setVisible(false);
    ToolBar1->addWidget(B_Sair);
    // An empty widget of fixed width, added last, leaves a gap of 8 pixels after the exit button.
    ToolButton1 = new QWidget(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFixedWidth(8);
    ToolBar1->addWidget(ToolButton1);

    clientArea_ = layOutUnderStrip(this, Panel_ToolBar);

    visualizaBinding_ = [this](QObject *s) { B_VisualizaClick(s); };
    imprimeBinding_ = [this](QObject *s) { B_ImprimeClick(s); };
    // The connection names only the button; clicked() picks the handler at click time. That lets
    // bindClick() and FormCreate() swap handlers without reconnecting.
    connect(B_Visualiza, &QToolButton::clicked, this, [this] { clicked(B_Visualiza); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { clicked(B_Imprime); });
    // Leaving skips the stored handlers and the BotaoClicado check, so neither can hold it back.
    connect(B_Sair, &QToolButton::clicked, this, [this] { ui::guard(B_Sair, [&] { B_SairClick(B_Sair); }); });

    siLang_F_Print_Form5 = new i18n::FormTranslator(this, 3);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    for (const Translation &t : kTexts)
        siLang_F_Print_Form5->addProperty(QString::fromLatin1(t.object), t.property,
                                          {QString::fromUtf8(t.pt), QString::fromUtf8(t.es), QString::fromUtf8(t.en)});
    i18n::addStandardDialogTexts(*siLang_F_Print_Form5);
    // The window can be built without the data module; its translator then gets no dispatcher.
    if (data::DataModule_Library)
        siLang_F_Print_Form5->setDispatcher(&data::DataModule_Library->siLangDispatcher_Main);

    new ui::KeyPreview(this, [this](QWidget *focus, QKeyEvent *e) { return previewKey(focus, e); });
}

TF_Print_Form5::~TF_Print_Form5() = default;

// Built at the first request and kept, so later calls get the same dialog and the same printer
// settings. The window is its parent and destroys it.
QPrintDialog *TF_Print_Form5::PrintDialog1()
{
    if (!printDialog_) {
        printDialog_ = new QPrintDialog(this);
        printDialog_->setObjectName(QStringLiteral("PrintDialog1"));
        printDialog_->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return printDialog_;
}

QString TF_Print_Form5::texto(const char *id) const
{
    return siLang_F_Print_Form5->string(QString::fromLatin1(id));
}

// Bind before the window is first shown or clicked: FormCreate() then saves the handler and puts
// protegido() round it. A handler bound later replaces that wrapper and runs without it. Buttons
// other than view and print are ignored.
void TF_Print_Form5::bindClick(QToolButton *button, Handler handler)
{
    if (button == B_Visualiza)
        visualizaBinding_ = std::move(handler);
    else if (button == B_Imprime)
        imprimeBinding_ = std::move(handler);
}

void TF_Print_Form5::ensureCreated()
{
    if (created_)
        return;
    // Set before FormCreate() runs, because its processEvents() can deliver a click or a show that
    // comes back here. A second pass would save the guarded wrappers as if they were the original
    // handlers.
    created_ = true;
    ui::guard(this, [&] { FormCreate(this); });
}

void TF_Print_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show the window system sends (the window restored from minimised) is no opening.
    if (event->spontaneous())
        return;
    // FormCreate() runs at the first opening only, FormShow() at each one, always in this order.
    ensureCreated();
    ui::guard(this, [&] { FormShow(this); });
}

void TF_Print_Form5::keyPressEvent(QKeyEvent *event)
{
    // The frame's only key rule is Enter's (the key preview). Esc does not close it: QDialog would
    // hide it without its close steps, and a modal form would take what was typed with it.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Print_Form5::clicked(QToolButton *button)
{
    // A click can come before the first show; creating here makes sure that click too meets the
    // guarded handler, since the binding is read afterwards.
    ensureCreated();
    ui::guard(button, [&] {
        const Handler &h = button == B_Visualiza ? visualizaBinding_ : imprimeBinding_;
        if (h)
            h(button);
    });
}

void TF_Print_Form5::FormCreate(QObject *)
{
    QCoreApplication::processEvents();
    // The bindings are saved before they are overwritten; in the other order the wrappers would
    // end up calling themselves. They are also read after the pending events, so a handler bound
    // by one of those is still picked up.
    EventoVisualizaFilho = visualizaBinding_;
    EventoImprimeFilho = imprimeBinding_;
    visualizaBinding_ = [this](QObject *s) { VisualizaProtegido(s); };
    imprimeBinding_ = [this](QObject *s) { ImprimeProtegido(s); };
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject *) {}
// With this body, a click for which nothing else was bound passes all the checks and then does
// nothing.
void TF_Print_Form5::B_VisualizaClick(QObject *) {}
void TF_Print_Form5::B_ImprimeClick(QObject *) {}

void TF_Print_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Print_Form5::ToolButton6Click(QObject *)
{
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject *)
{
    ui::interaction().printDialog(this, *PrintDialog1()->printer());
}

void TF_Print_Form5::VisualizaProtegido(QObject *sender)
{
    protegido(sender, EventoVisualizaFilho);
}

void TF_Print_Form5::ImprimeProtegido(QObject *sender)
{
    protegido(sender, EventoImprimeFilho);
}

void TF_Print_Form5::protegido(QObject *sender, const Handler &handler)
{
    // The control with the focus finishes its edit first; its exit handler runs under its own
    // guard, so a failure shows as a routed exception (or as the focus taken back). It has the
    // focus again when the run ends (the preview or the print dialog closed, a message answered),
    // unless a check put it on its own field.
    QWidget *active = focusWidget();
    // Made before the focus is cleared and destroyed on each way out, so the aborts below and a
    // throwing handler are covered as well as a normal end.
    ui::FocusKeeper keeper(this, active);
    if (active) {
        // clearFocus() delivers the focus-out event before it returns, so an exit handler that
        // fails has already raised the count. For example, 5 before and 6 after means the edit was
        // refused, and the run stops here.
        const quint64 before = ui::PluginApplication::routedCount();
        active->clearFocus();
        if (ui::PluginApplication::routedCount() != before || active->hasFocus())
            ui::silentAbort();
    }
    // The handler may run an event loop of its own (a modal preview, a message), in which a second
    // click can arrive. That click stops here, outside the try block, so it does not clear the
    // flag of the run still going.
    if (BotaoClicado)
        ui::silentAbort();
    BotaoClicado = true;
    try {
        if (handler)
            handler(sender);
    } catch (...) {
        // Without this reset, one failed run would block view and print for as long as the window
        // lives. The exception goes on to the guard in clicked().
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

// Enter moves on: to the next column in a grid, otherwise to the next control. Multi-line editors
// are left alone so that Enter can still break a line. The key is cleared only when the focus
// moves to another control.
void TF_Print_Form5::FormKeyPress(QObject *, QChar &key)
{
    if (key != QChar(13))
        return;
    QWidget *control = focusWidget();
    if (auto *grid = qobject_cast<ui::DataGrid *>(control)) {
        grid->selectNextColumn();
        return;
    }
    if (qobject_cast<QPlainTextEdit *>(control) || qobject_cast<QTextEdit *>(control))
        return;
    key = QChar();
    focusNextChild();
}

bool TF_Print_Form5::previewKey(QWidget *, QKeyEvent *event)
{
    return keyThroughFormKeyPress(event, [this](QChar &key) { FormKeyPress(this, key); });
}

void TF_Print_Form5::AbrePlanilha(const QString &caminho)
{
    if (ui::interaction().openWithDesktop(caminho))
        return;
    ui::MessageRequest r;
    r.title = print_texts::kAdvertencia;
    r.text = print_texts::kSemPlanilha;
    r.icon = ui::MsgIcon::Warning;
    ui::interaction().message(this, r);
}

// True when `caminho` does not exist yet or the user agrees to write over it.
bool TF_Print_Form5::overwriteAllowed(const QString &caminho)
{
    if (!fileExists(caminho))
        return true;
    ui::MessageRequest q;
    q.title = texto(i18n::ids::TitleWarning);
    q.text = print_texts::kSobrescrever;
    q.icon = ui::MsgIcon::Warning;
    q.buttons = ui::MsgButton::Yes | ui::MsgButton::No;
    // Only an explicit Yes allows the write; any other result keeps the existing file.
    return ui::interaction().message(this, q) == ui::MsgButton::Yes;
}

// Asks, writes, confirms, then offers to open the file. A failed write throws to the caller, so
// the confirmation appears only after a finished export. The report keeps the PDF device, the file
// name and the disabled print dialog afterwards; a caller that reuses it must set the device
// again, as mostraResultado() does.
void TF_Print_Form5::exportar_pdf(report::Report &ppRelatorio, const QString &caminho)
{
    if (!overwriteAllowed(caminho))
        return;
    {
        // The inner block ends the hourglass before a message box waits for the user.
        ui::HourglassCursor hourglass;
        ppRelatorio.deviceType = report::DeviceType::PdfFile;
        ppRelatorio.outputFileName = caminho;
        ppRelatorio.showPrintDialog = false;
        FrameSource source(&ppRelatorio, nullptr);
        exportFile(output::ExportFormat::Pdf, source, caminho);
    }
    ui::interaction().information(this, print_texts::exportadoEm(caminho), texto(i18n::ids::TitleInformation));
    // As after a workbook: the written file may be opened at once.
    ui::MessageRequest q;
    q.title = texto(i18n::ids::TitleConfirm);
    q.text = print_texts::kAbrirArquivo;
    q.icon = ui::MsgIcon::Question;
    q.buttons = ui::MsgButton::Yes | ui::MsgButton::No;
    // Opening is tried only after Yes, and the warning appears only when that attempt fails.
    if (ui::interaction().message(this, q) == ui::MsgButton::Yes && !ui::interaction().openWithDesktop(caminho))
        ui::interaction().warning(this, print_texts::kSemAplicativo.arg(QDir::toNativeSeparators(caminho)),
                                  texto(i18n::ids::TitleWarning));
}

void TF_Print_Form5::exportar_excel2(db::Query &Q_Registro, const QString &caminho)
{
    try {
        {
            ui::HourglassCursor hourglass;
            FrameSource source(nullptr, &Q_Registro, moreSheets_);
            exportFile(output::ExportFormat::XlsxTyped, source, caminho);
        }
        ui::MessageRequest q;
        q.title = print_texts::kProcessoConcluido;
        q.text = print_texts::kVisualizarPlanilha;
        q.icon = ui::MsgIcon::Question;
        q.buttons = ui::MsgButton::Yes | ui::MsgButton::No;
        if (ui::interaction().message(this, q) == ui::MsgButton::Yes)
            AbrePlanilha(caminho);
    } catch (const ui::SilentAbort &) {
        // A silent abort must pass through unreported, so it is caught ahead of the general
        // handler. Any other failure ends here in one message, and the caller sees a normal
        // return.
        throw;
    } catch (...) {
        ui::interaction().information(this, print_texts::kErroGerar, texto(i18n::ids::TitleInformation));
    }
}

void TF_Print_Form5::exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    if (!overwriteAllowed(caminho))
        return;
    {
        ui::HourglassCursor hourglass;
        // The exporters write every column: this rule's column count goes to the writer itself.
        output::requireExportFolder(caminho);
        // Reached only when the overwrite question and the folder check have passed. A failure
        // here goes to the caller, so the success message below is skipped.
        output::writeXlsxFromText(Q_Registro, caminho, NumeroTotalColunas);
    }
    ui::interaction().information(this, print_texts::exportadoEm(caminho), texto(i18n::ids::TitleInformation));
}

namespace {

// Windows for one use belong to the application object while they live (the caller's form
// otherwise).
template <class W> W *createWindow(QWidget *owner)
{
    if (ui::PluginApplication *app = ui::PluginApplication::instance())
        return app->own(new W(nullptr));
    return new W(owner);
}

} // namespace

void TF_Print_Form5::Preview(QObject *, report::Report &Report)
{
    output::TF_Preview *w = createWindow<output::TF_Preview>(this);
    F_Preview = w;
    try {
        w->Execute(Report);
    } catch (...) {
        // Both ways out release the window with deleteLater(), which waits for the event loop and
        // so does not destroy it while its own events may still be on the stack.
        w->deleteLater();
        throw;
    }
    w->deleteLater();
}

// The sender decides the output: the print button prints with the print dialog, any other sender
// gets the preview. Without rowsApart the preview gets no export function, and so no export
// button.
void TF_Print_Form5::mostraResultado(QObject *sender, output::ExportSource &run, const RowsApart &rowsApart)
{
    if (sender == B_Imprime) {
        output::ExportTarget target;
        target.showPrintDialog = true;
        output::makeExporter(output::ExportFormat::Printer)->write(run, target);
        return;
    }
    report::Report &rep = run.report();
    rep.deviceType = report::DeviceType::Screen;
    auto *preview = new output::TF_Preview(this);
    // Deletes the preview when Execute() returns or throws. Deleting a child also takes it off its
    // parent's list, so the window does not delete it again.
    const std::unique_ptr<output::TF_Preview> release(preview);
    if (rowsApart)
        preview->setExportFunction([this, rowsApart](report::Report &shown) { exportaVisualizado(shown, rowsApart); });
    preview->Execute(rep);
}

// controlName is an object name; findChild() searches nested children too and gives null when
// nothing in this window carries it.
void TF_Print_Form5::recusaExecucao(const QString &controlName, const QString &message)
{
    ui::failValidation(findChild<QWidget *>(controlName), mensagemDaExecucao(message));
}

void TF_Print_Form5::mostraMensagem(const QString &message)
{
    ui::interaction().message(this, {{}, mensagemDaExecucao(message), ui::MsgIcon::None, unsigned(ui::MsgButton::Ok)});
}

// The message itself is the lookup key, so it must match the source text in this context exactly.
// Without a translation it comes back unchanged.
QString TF_Print_Form5::mensagemDaExecucao(const QString &message)
{
    return QCoreApplication::translate("reports::CheckFailure", message.toUtf8().constData());
}

void TF_Print_Form5::exportaVisualizado(report::Report &shown, const RowsApart &rowsApart)
{
    // Owns the separate rows until the modal export dialog has closed, since that dialog keeps
    // only a pointer to them. rowsApart must return a query, as the result is dereferenced
    // unchecked.
    std::unique_ptr<db::Query> rows;
    {
        ui::HourglassCursor hourglass;
        rows = rowsApart();
    }
    // All columns are exported: a query with 12 fields passes 12 as the column total.
    exportar_relatorio(*rows, shown, rows->fieldCount());
}

void TF_Print_Form5::exportar_relatorio(db::Query &Q_Registro, report::Report &ppRelatorio, int NumeroTotalColunas)
{
    output::TF_RelatorioExportar *d = createWindow<output::TF_RelatorioExportar>(this);
    F_RelatorioExportar = d;
    // The dialog borrows the query and the report. Both belong to the caller and stay valid
    // because exec() returns only after the dialog has closed.
    d->Q_Registro = &Q_Registro;
    d->ppRelatorio = &ppRelatorio;
    d->NumeroTotalColunas = NumeroTotalColunas;
    d->F_Print_Form5->setMoreSheets(moreSheets_);   // the dialog writes through a frame of its own
    try {
        d->exec();
    } catch (...) {
        d->deleteLater();
        throw;
    }
    d->deleteLater();
}

} // namespace forms
