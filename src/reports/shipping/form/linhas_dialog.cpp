/*
 * Lets the user mark product lines in a grid and hands their codes back as one comma-joined text.
 * The base constructor builds the buttons and the grid, the derived one binds the query and the
 * clicks, and FormShow opens the query and dresses the columns. Both button handlers work through
 * the grid's selection model: one fills it, the other reads it through codigosSelecionados and
 * writes the result to the caller's line edit. The query stays bound to the grid until the
 * destructor detaches it.
 */
#include "reports/shipping/form/linhas_dialog.h"

#include "data/alias.h"
#include "reports/shipping/composition.h"
#include "ui/application.h"
#include "ui/data_grid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace shipping {

namespace {

struct LinhaColumn {
    const char *field;
    const char *title;
    int width;
};
// Titles are matched by field name but widths by position, so the entries must stay in the column
// order of the query.
const LinhaColumn kColumns[] = {
    {"CODIGO_LINHA", "Código", 40},
    {"DESCRICAO", "Descrição", 200},
    {"SIGLA", "Sigla", 40},
};

} // namespace

TCF_RExpedicaoLinhas::TCF_RExpedicaoLinhas(QWidget *parent) : TF_Single_Form5(parent)
{
    setWindowTitle(QStringLiteral("Linhas de Produtos"));
    resize(323, 324);

    SpeedButton1 = makeSpeedButton(ToolBar1, QStringLiteral("SpeedButton1"), QStringLiteral("Selecionar &Tudo"), {});
    SpeedButton1->setFixedWidth(120);
    addToolBarWidget(SpeedButton1);
    SpeedButton2 = makeSpeedButton(ToolBar1, QStringLiteral("SpeedButton2"), QStringLiteral("&Ok"), {});
    SpeedButton2->setFixedWidth(70);
    addToolBarWidget(SpeedButton2);

    DBGrid1 = new ui::DataGrid(clientArea());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->setVisible(false);
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);
}

TF_RExpedicaoLinhas::TF_RExpedicaoLinhas(QLineEdit *sEdit1, QWidget *owner)
    : TCF_RExpedicaoLinhas(owner), Q_Linhas(data::hostAlias()), sEdit1_(sEdit1)
{
    setObjectName(QStringLiteral("F_RExpedicaoLinhas"));
    Q_Linhas.setSql(sqlLines(QStringLiteral("linhas")));
    DBGrid1->setQuery(&Q_Linhas);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { ui::guard(SpeedButton1, [&] { SpeedButton1Click(SpeedButton1); }); });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { ui::guard(SpeedButton2, [&] { SpeedButton2Click(SpeedButton2); }); });
}

TF_RExpedicaoLinhas::~TF_RExpedicaoLinhas()
{
    // Q_Linhas is a member of this class and dies before the base class deletes its child widgets,
    // so the grid has to let go of it first.
    DBGrid1->setQuery(nullptr);
}

void TF_RExpedicaoLinhas::FormShow(QObject *sender)
{
    // Not run when the minimised window is restored: the list and the user's selection stay.
    TCF_RExpedicaoLinhas::FormShow(sender);
    // Closing before opening makes the query run again instead of showing the rows of an earlier
    // run.
    Q_Linhas.close();
    Q_Linhas.open();
    for (const LinhaColumn &c : kColumns)
        if (db::Field *f = Q_Linhas.findField(QString::fromLatin1(c.field)))
            f->setDisplayLabel(QString::fromUtf8(c.title));
    DBGrid1->reload();
    // The grid stands on the first row, but nothing is chosen until the user selects.
    DBGrid1->clearSelection();
    // The designed widths, or the title's width where the screen's font needs more.
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        DBGrid1->setColumnWidth(i, std::max(kColumns[i].width, DBGrid1->horizontalHeader()->sectionSizeHint(i)));
    DBGrid1->setFocus();
}

void TF_RExpedicaoLinhas::SpeedButton1Click(QObject *)
{
    ui::QueryModel *model = DBGrid1->queryModel();
    // Rows not fetched yet would be missing from rowCount(), and the selection would stop short of
    // the end of the list.
    model->fetchAll();
    const int rows = model->rowCount();
    // With no rows, rows - 1 would be -1 and the range below would have no valid corners.
    if (rows == 0)
        return;
    QItemSelectionModel *sel = DBGrid1->selectionModel();
    sel->select(QItemSelection(model->index(0, 0), model->index(rows - 1, model->columnCount() - 1)),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current cell without touching the selection just made.
    sel->setCurrentIndex(model->index(rows - 1, DBGrid1->selectedIndex()), QItemSelectionModel::NoUpdate);
}

QString TF_RExpedicaoLinhas::codigosSelecionados() const
{
    const ui::QueryModel *model = DBGrid1->queryModel();
    // The code column is looked up by name, so its position in the query is free; without it the
    // result is an empty text.
    int column = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->fieldName(c).compare(QLatin1String("CODIGO_LINHA"), Qt::CaseInsensitive) == 0)
            column = c;
    if (column < 0)
        return {};
    QList<int> rows;
    for (const QModelIndex &i : DBGrid1->selectionModel()->selectedRows())
        rows << i.row();
    // The selection model does not promise list order: rows picked as 5, then 2, must still come
    // out as 2, 5.
    std::sort(rows.begin(), rows.end());
    QStringList codes;
    for (int r : rows)
        codes << model->value(r, column).toText();
    return joinLineCodes(codes);
}

void TF_RExpedicaoLinhas::SpeedButton2Click(QObject *)
{
    const QString codes = codigosSelecionados();
    // The pointer turns null if the line edit is destroyed first. The whole text is replaced, so
    // codes typed there before are not kept.
    if (sEdit1_)
        sEdit1_->setText(codes);
    close();
}

} // namespace shipping
