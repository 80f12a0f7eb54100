/*
 * Runs a modal lookup over a caller's SELECT and hands back the chosen values as texts. Open
 * drives it: prepareOpen opens the query, fits the panels to the record and makes a first search,
 * the modal loop waits for the user, and resultList reads the current row or the marks. Searches
 * and title sorts go through reopen, which ends in queryOpened, where column positions are found
 * again and cached row keys dropped. Marks live in marks_ under row keys instead of row numbers,
 * because a new search or sort can move or remove a row.
 */
#include "lookup/pesquisa_global5_report.h"

#include "ui/application.h"
#include "ui/cursor.h"
#include "ui/data_grid.h"
#include "ui/interaction.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace lookup {

namespace {

const QColor kSelectedBackground(10, 36, 106);
constexpr int kGridColumns = 10;   // the check column and nine data columns

// Draws every data cell: the current row white on dark blue, inactive rows in red, the mark
// column as a check box that a click or the space bar toggles.
class MarkDelegate : public QStyledItemDelegate {
public:
    MarkDelegate(TF_PesquisaGlobal5Report *dialog, ui::DataGrid *grid)
        : QStyledItemDelegate(grid), dialog_(dialog), grid_(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        const bool current = grid_->currentIndex().row() == row;
        const QColor background = current ? kSelectedBackground : option.palette.color(QPalette::Base);
        QColor text = Qt::black;
        // The current row is tested first, so an inactive row that is current is drawn white and
        // turns red again when the user leaves it.
        if (current)
            text = Qt::white;
        else if (dialog_->activePanelShown() && dialog_->isRowInactive(row))
            text = Qt::red;
        painter->fillRect(option.rect, background);
        if (isMarkCell(index)) {
            QStyleOptionButton box;
            const int side = 13;
            // The box is centred by hand: in a cell 41 pixels wide starting at x = 0 the centre is
            // 20, and 20 - 13 / 2 = 14, so the box covers pixels 14 to 26.
            box.rect = QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
            box.state = QStyle::State_Enabled | (dialog_->isRowMarked(row) ? QStyle::State_On : QStyle::State_Off);
            grid_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, grid_);
            return;
        }
        const QString shown = index.data(Qt::DisplayRole).toString();
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        const QRect area = option.rect.adjusted(3, 0, -3, 0);
        painter->save();
        painter->setPen(text);
        painter->setFont(option.font);
        painter->drawText(area, align, option.fontMetrics.elidedText(shown, Qt::ElideRight, area.width()));
        painter->restore();
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &,
                     const QModelIndex &index) override
    {
        if (!isMarkCell(index))
            return false;
        // The toggle waits for the release, since the press of the same click also arrives here
        // and would toggle a second time.
        bool toggle = false;
        if (event->type() == QEvent::MouseButtonRelease)
            toggle = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        else if (event->type() == QEvent::KeyPress)
            toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
        if (!toggle)
            return false;
        const int row = index.row();
        ui::guard(grid_, [&] { dialog_->setMark(row, !dialog_->isRowMarked(row)); });
        return true;
    }

private:
    bool isMarkCell(const QModelIndex &index) const
    {
        // Without a SEL column markColumn is -1, which no valid index has, so no cell is drawn or
        // handled as a check box.
        return dialog_->parametrosPesquisa.utilizaMultiplasSelecao && index.column() == dialog_->markColumn();
    }

    TF_PesquisaGlobal5Report *dialog_;
    ui::DataGrid *grid_;
};

// The mark buttons' glyphs: a check box drawn marked, unmarked, and half marked.
QIcon checkGlyph(QWidget *w, QStyle::StateFlag state)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QStyleOptionButton box;
    box.rect = QRect(1, 1, 14, 14);
    box.state = QStyle::State_Enabled | state;
    w->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, w);
    return QIcon(pm);
}

QString textOf(const db::Value &v)
{
    return v.toText();
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent) : WordSearchLookup(Kind::Report, parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(526, 380);
    cxGrid1 = DBGrid1;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    delegate_ = new MarkDelegate(this, cxGrid1);
    cxGrid1->setItemDelegate(delegate_);
    buildReportPanels();
    LimpaParametros();
}

void TF_PesquisaGlobal5Report::buildReportPanels()
{
    pnlAtivo = new QFrame(this);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    chkAtivos = new QCheckBox(tr("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(tr("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto *active = new QHBoxLayout(pnlAtivo);
    active->setContentsMargins(6, 1, 6, 1);
    active->addWidget(chkAtivos);
    active->addWidget(chkInativos);
    active->addStretch(1);
    body()->insertWidget(1, pnlAtivo);
    // A click on either box searches again (setting them in code does not).
    for (QCheckBox *box : {chkAtivos, chkInativos})
        connect(box, &QCheckBox::clicked, this, [this, box] { ui::guard(box, [&] { runSearch(true); }); });

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto *buttons = new QHBoxLayout(pnlMultiplasSelecao);
    buttons->setContentsMargins(4, 2, 4, 2);
    auto glyphButton = [&](const char *name, const char *hint, QStyle::StateFlag glyph) {
        auto *b = new QToolButton(pnlMultiplasSelecao);
        b->setObjectName(QString::fromUtf8(name));
        b->setToolTip(tr(hint));
        b->setIcon(checkGlyph(b, glyph));
        b->setFixedSize(26, 24);
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
        return b;
    };
    btnSelecionarTodos = glyphButton("btnSelecionarTodos", QT_TR_NOOP("Selecionar Todos"), QStyle::State_On);
    btnDesmarcarTodos = glyphButton("btnDesmarcarTodos", QT_TR_NOOP("Desmarcar Todos"), QStyle::State_Off);
    btnInverterSelecao = glyphButton("btnInverterSelecao", QT_TR_NOOP("Inverter Seleção"), QStyle::State_NoChange);
    lblMarcadosFora = new QLabel(pnlMultiplasSelecao);
    lblMarcadosFora->setObjectName(QStringLiteral("lblMarcadosFora"));
    lblMarcadosFora->setVisible(false);
    buttons->addSpacing(8);
    buttons->addWidget(lblMarcadosFora);
    buttons->addStretch(1);
    body()->addWidget(pnlMultiplasSelecao);
    onClick(btnSelecionarTodos, [this] { SelecionarTodos(); });
    onClick(btnDesmarcarTodos, [this] { DesmarcarTodos(); });
    onClick(btnInverterSelecao, [this] { InverterSelecao(); });
}

void TF_PesquisaGlobal5Report::LimpaParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

// Runs after reopen, whether the open worked or not. Column positions are found first because
// hiding the flag column and counting marks depend on them.
void TF_PesquisaGlobal5Report::queryOpened()
{
    const TParametrosPesquisa &p = parametrosPesquisa;
    flagColumn_ = -1;
    selColumn_ = -1;
    // rowKey feeds keyer_ row by row from row 0, so the stored keys and the keyer must be emptied
    // together.
    rowKeys_.clear();
    keyer_.clear();
    for (int i = 0; i < Query.fieldCount(); ++i) {
        const QString name = Query.field(i).fieldName().toUpper();
        if (!p.nomeCampoAtivo.isEmpty() && name == p.nomeCampoAtivo)
            flagColumn_ = i;
        if (p.utilizaMultiplasSelecao && name == QLatin1String("SEL") && selColumn_ < 0)
            selColumn_ = i;
    }
    if (selColumn_ >= 0)
        Query.field(selColumn_).setDisplayLabel(QStringLiteral(" "));   // the check column has no title
    showQuery(cxGrid1);
    for (int c = 0; c < cxGrid1->queryModel()->columnCount(); ++c)
        cxGrid1->setColumnHidden(c, c == flagColumn_);
    if (selColumn_ >= 0)
        cxGrid1->setColumnWidth(selColumn_, 41);
    countHiddenMarks();
}

// Finds how many user marks lie on rows the open result lacks, by comparing keys. With marks on A,
// B and C and a result holding A and D, the count is 2 and the label appears. With a closed query
// the count is 0, though marks_ keeps its entries.
void TF_PesquisaGlobal5Report::countHiddenMarks()
{
    hiddenMarks_ = 0;
    const QList<QString> marked = marks_.markedKeys();
    if (!marked.isEmpty() && selColumn_ >= 0 && Query.active()) {
        ui::QueryModel *m = cxGrid1->queryModel();
        m->fetchAll();
        QSet<QString> shown;
        for (int r = 0; r < m->rowCount(); ++r)
            shown.insert(rowKey(r));
        for (const QString &key : marked)
            hiddenMarks_ += shown.contains(key) ? 0 : 1;
    }
    lblMarcadosFora->setText(tr("Marcados fora da lista: %1").arg(hiddenMarks_));
    lblMarcadosFora->setVisible(hiddenMarks_ > 0);
}

void TF_PesquisaGlobal5Report::prepareOpen()
{
    TParametrosPesquisa &p = parametrosPesquisa;
    const bool multi = p.utilizaMultiplasSelecao;
    // Marks are cleared before the query opens, since queryOpened counts them against the new
    // result. A title sort left from an earlier lookup would otherwise be added to the first
    // search.
    marks_.clear();
    orderField_.clear();
    pnlMultiplasSelecao->setVisible(multi);

    // Without a name from the caller, the text ATIVO anywhere in the SELECT, in any letter case,
    // turns the flag filter on. The name must be set before reopen, because queryOpened looks the
    // column up by it.
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    activeShown_ = !p.nomeCampoAtivo.isEmpty();
    pnlAtivo->setVisible(activeShown_);
    chkAtivos->setVisible(!p.EscondeCheckAtivoInativo);
    chkInativos->setVisible(!p.EscondeCheckAtivoInativo);

    // MontaConsulta.
    {
        ui::HourglassCursor hourglass;
        // The SELECT is opened first without a filter, because the field names are needed to fill
        // ComboBox1 before a search can be built from it.
        Query.close();
        Query.setSql(multiSelectionSql(p.Sql));
        reopen();
    }
    // SEL takes one of the ten places, so a query may have 10 fields with marks and 9 without. The
    // hidden flag column counts as well.
    const int limit = multi ? kGridColumns : kGridColumns - 1;
    if (Query.fieldCount() > limit)
        throw std::runtime_error(tr("A pesquisa mostra no máximo %1 colunas; a consulta tem %2.")
                                     .arg(limit)
                                     .arg(Query.fieldCount())
                                     .toStdString());
    if (multi && selColumn_ < 0)
        throw std::runtime_error("A consulta da seleção múltipla não tem a coluna SEL.");

    B_Localiza->setVisible(true);
    Panel1->setVisible(true);
    Localizar1->setEnabled(true);

    QStringList names;
    for (int i = 0; i < Query.fieldCount(); ++i)
        if (i != flagColumn_)
            names << Query.field(i).fieldName();
    // Many columns are sized to their contents; a few share the grid's width.
    QHeaderView *header = cxGrid1->horizontalHeader();
    if (names.size() > 3) {
        header->setSectionResizeMode(QHeaderView::Interactive);
        cxGrid1->resizeColumnsToContents();
    } else {
        header->setSectionResizeMode(QHeaderView::Stretch);
    }
    if (selColumn_ >= 0) {
        // names lacks the flag column, so a SEL column behind it sits one place lower: with the
        // flag at 1 and SEL at 3, SEL is entry 2.
        names.removeAt(selColumn_ < flagColumn_ || flagColumn_ < 0 ? selColumn_ : selColumn_ - 1);
        // resizeColumnsToContents has just overwritten the width set in queryOpened; under Stretch
        // the header decides the width itself.
        if (header->sectionResizeMode(selColumn_) != QHeaderView::Stretch)
            cxGrid1->setColumnWidth(selColumn_, 41);
    }
    ComboBox1->clear();
    ComboBox1->addItems(names);
    // DefaultField counts the names left after SEL and the flag are taken out: from SEL, Código,
    // Cliente, Cidade and ATIVO, a value of 2 gives index 1, Cliente. A value out of range selects
    // nothing.
    const int field = p.DefaultField - 1;
    ComboBox1->setCurrentIndex(field >= 0 && field < names.size() ? field : -1);
    const int op = p.DefaultOperator - 1;
    ComboBox2->setCurrentIndex(op >= 0 && op < ComboBox2->count() ? op : -1);
    setPanelInUse(true);

    // Showing: active rows only, then the first search (the dialog then waits for the user,
    // whatever that search found).
    chkInativos->setChecked(false);
    chkAtivos->setChecked(true);
    // The one-row rule is left out because it clicks OK on a single row and aborts on several, and
    // the dialog is not on screen yet.
    runSearch(false);
}

// Builds the search from the record's SELECT each time instead of from the text in the query, so
// an earlier filter is not carried into the next one.
void TF_PesquisaGlobal5Report::runSearch(bool withOneRowRule)
{
    const TParametrosPesquisa &p = parametrosPesquisa;
    if (activeShown_ && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::interaction().information(this, tr("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    {
        ui::HourglassCursor hourglass;
        QStringList sql = withFilterLine(multiSelectionSql(p.Sql),
                                         filterLine(ComboBox1->currentText(), caseMode(), ComboBox2->currentData().toString(),
                                                    Word_Search->text()));
        if (activeShown_)
            sql << activeFlagLine(p.nomeCampoAtivo, chkAtivos->isChecked(), chkInativos->isChecked());
        if (!orderField_.isEmpty())
            sql = withTrailingOrder(sql, orderField_);
        Query.setSql(sql);
        reopen();
    }
    if (!withOneRowRule)
        return;
    // One row found while rows out of sight are marked: the dialog stays open on it, so that
    // the user decides and no mark is dropped.
    if (hiddenMarks_ > 0 && cxGrid1->queryModel()->rowCount() == 1) {
        // A hidden count above 0 means countHiddenMarks has fetched the whole result, so the
        // rowCount just tested is exact and not the size of a first batch.
        Query.first();
        cxGrid1->syncFromQuery();
        return;
    }
    oneRowRule();
}

void TF_PesquisaGlobal5Report::Localizar()
{
    runSearch(true);
}

void TF_PesquisaGlobal5Report::OrdenaPorTitulo(int column)
{
    const QString field = cxGrid1->fieldName(column);
    if (field.isEmpty())
        return;
    ui::HourglassCursor hourglass;
    orderField_ = field;
    Query.setSql(withTrailingOrder(Query.sql(), field));
    reopen();
}

// Takes the columns in query order with the hidden one included, as markedValues does for its own
// rows; the two must agree or the same row would get different keys.
std::vector<db::Value> TF_PesquisaGlobal5Report::rowValues(int row) const
{
    ui::QueryModel *m = cxGrid1->queryModel();
    std::vector<db::Value> values;
    for (int c = 0; c < m->columnCount(); ++c)
        values.push_back(m->value(row, c));
    return values;
}

// Builds keys on demand but in row order: with keys for rows 0 and 1, asking for row 4 adds 2, 3
// and 4. The row must be 0 or more and present in the model. The reference holds only until
// rowKeys_ grows or is cleared.
const QString &TF_PesquisaGlobal5Report::rowKey(int row) const
{
    while (int(rowKeys_.size()) <= row)
        rowKeys_.push_back(keyer_.next(rowValues(int(rowKeys_.size())), selColumn_));
    return rowKeys_[size_t(row)];
}

bool TF_PesquisaGlobal5Report::isRowMarked(int row) const
{
    if (selColumn_ < 0)
        return false;
    const bool delivered = isMarked(cxGrid1->queryModel()->value(row, selColumn_));
    if (marks_.isEmpty())
        return delivered;
    return marks_.effective(rowKey(row), delivered);
}

bool TF_PesquisaGlobal5Report::isRowInactive(int row) const
{
    if (flagColumn_ < 0)
        return false;
    return cxGrid1->queryModel()->value(row, flagColumn_).toText() != QLatin1String("1");
}

void TF_PesquisaGlobal5Report::setMark(int row, bool marked)
{
    ui::QueryModel *m = cxGrid1->queryModel();
    if (selColumn_ < 0 || row < 0 || row >= m->rowCount())
        return;
    // The mark goes into the query's cached row only; nothing is written to the database.
    const int current = cxGrid1->currentIndex().row();
    m->moveQueryTo(row);
    Query.edit();
    Query.field(selColumn_).setValue(db::Value::integer(marked ? 1 : 0));
    Query.post();
    // A later search delivers SEL from the database again, so the mark is also recorded under the
    // row's key, where isRowMarked finds it.
    marks_.set(rowKey(row), marked);
    m->refreshRow(row);
    // Putting the query back on the grid's current row keeps the two in step, so marking another
    // row does not move the selection.
    if (current >= 0)
        m->moveQueryTo(current);
}

void TF_PesquisaGlobal5Report::markRows(MarkAction action)
{
    ui::QueryModel *m = cxGrid1->queryModel();
    if (selColumn_ < 0 || !Query.active() || Query.isEmpty())
        return;
    ui::HourglassCursor hourglass;
    // The model holds only the rows fetched so far; without this, rows further down would keep
    // their old marks.
    m->fetchAll();
    for (int r = 0; r < m->rowCount(); ++r) {
        const bool marked = action == MarkAction::All ? true
                            : action == MarkAction::None ? false
                                                         : !isRowMarked(r);
        setMark(r, marked);
    }
}

void TF_PesquisaGlobal5Report::SelecionarTodos()
{
    markRows(MarkAction::All);
}

void TF_PesquisaGlobal5Report::DesmarcarTodos()
{
    markRows(MarkAction::None);
}

void TF_PesquisaGlobal5Report::InverterSelecao()
{
    markRows(MarkAction::Invert);
}

void TF_PesquisaGlobal5Report::gridDoubleClicked(int row)
{
    if (!Query.active() || Query.isEmpty())
        return;
    // The mark is set instead of toggled, because the first click of a double click on the check
    // box has already toggled it.
    if (parametrosPesquisa.utilizaMultiplasSelecao)
        setMark(row, true);
    B_OK->click();
}

QStringList TF_PesquisaGlobal5Report::markedValues()
{
    const int resultField = parametrosPesquisa.ResultField;
    Query.field(resultField);   // a column the result lacks fails here, before anything is built
    // The marked rows of the result shown, in its order.
    QStringList values;
    QSet<QString> shownKeys, shownMarked;
    ui::QueryModel *m = cxGrid1->queryModel();
    m->fetchAll();
    for (int r = 0; r < m->rowCount(); ++r) {
        // Keys serve only to find marks on rows not shown, so none are built while marks_ is
        // empty.
        const QString key = marks_.isEmpty() ? QString() : rowKey(r);
        shownKeys.insert(key);
        if (isRowMarked(r)) {
            values << textOf(m->value(r, resultField));
            shownMarked.insert(key);
        }
    }
    bool markedElsewhere = false;
    for (const QString &key : marks_.markedKeys())
        markedElsewhere = markedElsewhere || !shownKeys.contains(key);
    if (!markedElsewhere)
        return values;
    // Rows marked before a search that no longer shows them: the whole list in the caller's order.
    db::Query all(Query.databaseName());
    all.setUniDirectional(true);
    all.setSql(multiSelectionSql(parametrosPesquisa.Sql));
    all.open();
    values.clear();
    RowKeys keys;
    for (; !all.eof(); all.next()) {
        std::vector<db::Value> row;
        for (int c = 0; c < all.fieldCount(); ++c)
            row.push_back(all.field(c).value());
        const QString key = keys.next(row, selColumn_);
        // Rows shown and marked are taken as the grid had them, also when only SEL marked them.
        // Out of sight a row needs a mark by the user: one delivered with SEL 1 but untouched is
        // left out.
        if (shownMarked.contains(key) || (marks_.touched(key) && marks_.effective(key, false)))
            values << textOf(row[size_t(resultField)]);
    }
    return values;
}

QStringList TF_PesquisaGlobal5Report::resultList()
{
    QStringList out;
    // A failed search leaves the query closed, and OK then gives an empty list instead of no list.
    if (!Query.active())
        return out;
    const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
    if (multi) {
        Query.first();
        Query.next();
        const bool oneRow = !Query.isEmpty() && Query.eof();
        // One row shown while others out of sight are marked: the marks are the answer.
        if (!oneRow || hiddenMarks_ > 0)
            return markedValues();
        Query.first();
    }
    // Every column of the current row (the one row of a multi-selection).
    const int current = cxGrid1->currentIndex().row();
    for (int c = 0; c < Query.fieldCount(); ++c) {
        if (c == selColumn_ && current >= 0)
            out << (isRowMarked(current) ? QStringLiteral("1") : QStringLiteral("0"));
        else
            out << textOf(Query.field(c).value());
    }
    return out;
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    if (running())
        return std::nullopt;
    // The dialog can be destroyed while its modal loop runs; self then turns null and no member
    // may be touched.
    QPointer<TF_PesquisaGlobal5Report> self(this);
    std::optional<QStringList> result;
    try {
        prepareOpen();
        const bool confirmed = runModal();
        if (!self)
            return std::nullopt;
        if (confirmed)
            result = resultList();
    } catch (...) {
        if (!self)
            return std::nullopt;
        // The lookup cannot be offered or its list cannot be built: the user is told why.
        result.reset();
        LimpaParametros();
        marks_.clear();
        closeQuery(cxGrid1);
        // The error ends here with the handler, unlike in openLookup, which passes it on, so
        // callers of Open see only an empty optional.
        ui::PluginApplication::handleException(this, std::current_exception());
        return std::nullopt;
    }
    // The reset waits until resultList has read the record, so a caller must fill
    // parametrosPesquisa again before each Open.
    LimpaParametros();
    marks_.clear();
    closeQuery(cxGrid1);
    return result;
}

} // namespace lookup
