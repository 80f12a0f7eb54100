/*
 * Shows the rows of one query in a grid, with their count under one of the columns, and prints or
 * exports the same query through the report object. showInconsistencies() creates the form,
 * publishes it in the global pointer and runs it modally only if reopen() finds rows. It does not
 * free the form, so releaseInconsistencies() has to follow even when nothing was shown. Each
 * reading of the data goes through reopen() and then showRows(), which sets titles, widths and
 * total again.
 */
#include "reports/accounting/accounting_form.h"

#include "data/alias.h"
#include "data/helpers.h"
#include "db/format.h"
#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/data_grid.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace accounting {

// Set by showInconsistencies() and not by the constructor; null again once the form is released or
// destroyed.
TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia = nullptr;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : forms::TF_Single_Form5(parent), Q_Inconsistencia(data::hostAlias())
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(tr("Inconsistências Contábeis"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(885, 560 + 37);

    auto *divider = new QWidget(ToolBar1);
    divider->setObjectName(QStringLiteral("ToolButton1"));
    divider->setFixedWidth(8);
    addToolBarWidget(divider);
    B_Imprime = makeSpeedButton(ToolBar1, QStringLiteral("B_Imprime"), tr("&Imprime"),
                                tr("Imprimir o relatório"));
    addToolBarWidget(B_Imprime);
    connect(B_Imprime, &QToolButton::clicked, this,
            [this] { ui::guard(B_Imprime, [&] { B_ImprimeClick(B_Imprime); }); });

    // Only the text is set here; reopen() runs the query.
    Q_Inconsistencia.setSql(inconsistencySql());

    cxGrid1 = new ui::DataGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);

    auto *footer = new QFrame(clientArea());
    footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    footer->setFrameShape(QFrame::StyledPanel);
    // Follows the grid's font, so the total is not cut off when the font is larger.
    footer->setFixedHeight(cxGrid1->fontMetrics().height() + 8);
    // Left out of any layout on purpose of position: placeFooter() sets its geometry by hand to
    // follow a column.
    cxGrid1Total = new QLabel(footer);
    cxGrid1Total->setObjectName(QStringLiteral("cxGrid1Total"));
    cxGrid1Total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(footer);

    // Resizing a column and scrolling sideways both move the column that the total stands under.
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeFooter(); });
    connect(cxGrid1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeFooter(); });

    // The report reads the very query the grid shows. It is declared after the query, so it is
    // destroyed before it.
    report_ = std::make_unique<InconsistencyReport>(Q_Inconsistencia);
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    if (F_ProcessarContabilizacaoInconsistencia == this)
        F_ProcessarContabilizacaoInconsistencia = nullptr;
    // The grid is a child widget, deleted by the base class after this class's members are gone,
    // so it must let go of the query now.
    cxGrid1->setQuery(nullptr);
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *sender)
{
    forms::TF_Single_Form5::FormCreate(sender);
    sEmpresaContabil = data::NomeEmpresa(double(data::EmpresaAtual().toInt()));
    const double first = data::DataServidor();
    // Both ends are server readings taken here, so the header tells when the form was set up, not
    // which dates the rows cover.
    sPeriodoContabil = periodText(first, data::DataServidor());
    reopen();
}

bool TF_ProcessarContabilizacaoInconsistencia::reopen()
{
    ui::HourglassCursor hourglass;
    // Closing first makes open() run the query anew.
    Q_Inconsistencia.close();
    try {
        Q_Inconsistencia.open();
    } catch (...) {
        // The grid and the total are refreshed for the query that failed to open before the error
        // goes on to the caller.
        showRows();
        throw;
    }
    showRows();
    return hasRows();
}

bool TF_ProcessarContabilizacaoInconsistencia::hasRows() const
{
    return Q_Inconsistencia.active() && !Q_Inconsistencia.isEmpty();
}

void TF_ProcessarContabilizacaoInconsistencia::showRows()
{
    if (Q_Inconsistencia.active()) {
        for (const GridColumn &c : kGridColumns) {
            if (db::Field *f = Q_Inconsistencia.findField(QLatin1String(c.field)))
                f->setDisplayLabel(QString::fromUtf8(c.title));
        }
    }
    cxGrid1->setQuery(&Q_Inconsistencia);
    // The total is the model's row count, so all rows have to be fetched before it is read.
    cxGrid1->queryModel()->fetchAll();
    const int count = cxGrid1->queryModel()->columnCount();
    for (int i = 0; i < count; ++i) {
        const QString name = cxGrid1->fieldName(i);
        // -1 marks a field missing from kGridColumns, which is hidden; the query selects i.*, so
        // DESCRICAO_ERRO is one of these. DESCRICAO has 0: it stays visible, gets no fixed width
        // and, as the last column, stretches over the rest.
        int width = -1;
        for (const GridColumn &c : kGridColumns)
            if (name.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
                width = c.width;
        cxGrid1->setColumnHidden(i, width < 0);
        if (width > 0)
            cxGrid1->setColumnWidth(i, width);
    }
    cxGrid1Total->setText(totalText(cxGrid1->queryModel()->rowCount()));
    // Comes last because the position depends on both the column widths and the length of the
    // total text.
    placeFooter();
}

void TF_ProcessarContabilizacaoInconsistencia::placeFooter()
{
    // Under the "Empresa" column, wherever it stands.
    const int count = cxGrid1->queryModel()->columnCount();
    for (int i = 0; i < count; ++i) {
        if (cxGrid1->fieldName(i).compare(QLatin1String("CODIGO_EMPRESA"), Qt::CaseInsensitive) != 0)
            continue;
        // The section position is relative to the header's viewport, which begins after the frame
        // and the row header. With a frame of 1 and a row header of 30, a column at 0 gives x =
        // 31. Scrolling right can make x negative, and the label slides out with its column.
        const int x = cxGrid1->horizontalHeader()->sectionViewportPosition(i) + cxGrid1->frameWidth()
                      + (cxGrid1->verticalHeader()->isVisible() ? cxGrid1->verticalHeader()->width() : 0);
        // Never narrower than the text: a column of 76 and a text of 90 give max(76, 96) = 96, so
        // the label is 92 wide.
        const int w = std::max(cxGrid1->columnWidth(i), cxGrid1Total->sizeHint().width() + 6);
        cxGrid1Total->setGeometry(x, 0, w - 4, cxGrid1Total->parentWidget()->height());
        return;
    }
    // Without that column the total stands at the left edge.
    cxGrid1Total->setGeometry(4, 0, cxGrid1Total->sizeHint().width() + 4, cxGrid1Total->parentWidget()->height());
}

void TF_ProcessarContabilizacaoInconsistencia::resizeEvent(QResizeEvent *event)
{
    forms::TF_Single_Form5::resizeEvent(event);
    placeFooter();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    // Handed over before printing, because the report's before-print handler copies these texts
    // into the labels.
    report_->setHeader(sEmpresaContabil, sPeriodoContabil);
    report_->print(true);
}

void TF_ProcessarContabilizacaoInconsistencia::exportPdf(const QString &path)
{
    report_->setHeader(sEmpresaContabil, sPeriodoContabil);
    report_->exportPdf(path);
}

void showInconsistencies()
{
    auto *form = forms::create<TF_ProcessarContabilizacaoInconsistencia>();
    // Published before the query runs, so releaseInconsistencies() can still find the form if
    // reopen() throws.
    F_ProcessarContabilizacaoInconsistencia = form;
    if (ui::PluginApplication *app = ui::PluginApplication::instance())
        app->adopt(form);
    if (form->reopen())
        form->exec();
}

void releaseInconsistencies()
{
    TF_ProcessarContabilizacaoInconsistencia *form = F_ProcessarContabilizacaoInconsistencia;
    // Cleared before the form is freed, so a second call finds null and does nothing.
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    if (!form)
        return;
    ui::PluginApplication *app = ui::PluginApplication::instance();
    // A form the application did not adopt, or one made without an application, is destroyed
    // directly.
    if (app && app->owns(form))
        app->release(form);
    else
        forms::destroy(form);
}

} // namespace accounting
