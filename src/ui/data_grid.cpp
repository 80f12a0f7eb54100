/*
 * Shows a query's rows in a table view, read in batches and cached with their bookmarks. The model
 * and the rest of the program share one query cursor, so code that reads rows notes the position
 * first and goes back to it afterwards. Control runs both ways: a new current row in the grid
 * moves the query through currentChanged(), and syncFromQuery() moves the grid to the query's
 * record, with syncing_ keeping the second from setting off the first. After the query is opened,
 * closed or replaced, the model must be reloaded, because its columns and rows are copies.
 */
#include "ui/data_grid.h"

#include "db/query.h"
#include "ui/application.h"

#include <QFont>
#include <QHeaderView>
#include <algorithm>
#include <exception>

namespace ui {

namespace {
constexpr int kFetchBatch = 256;

bool isNumeric(db::FieldType t)
{
    return t == db::FieldType::Integer || t == db::FieldType::Float || t == db::FieldType::BCD;
}
} // namespace

QueryModel::QueryModel(QObject *parent) : QAbstractTableModel(parent) {}

void QueryModel::setQuery(db::Query *query)
{
    query_ = query;
    reload();
}

void QueryModel::reload()
{
    beginResetModel();
    columns_.clear();
    rows_.clear();
    // A closed or null query leaves the model empty with nothing to fetch; an open one clears the
    // flag below.
    exhausted_ = true;
    if (query_ && query_->active()) {
        for (int i = 0; i < query_->fieldCount(); ++i) {
            const db::Field &f = query_->field(i);
            columns_.push_back({f.fieldName(), f.displayName(), isNumeric(f.dataType())});
        }
        exhausted_ = false;
    }
    endResetModel();
    // Read only after the reset has ended, because fetchBatch() announces its rows as an insertion
    // of its own. A failure here reaches the caller.
    if (!exhausted_)
        fetchBatch();
}

void QueryModel::readRow(Row &row) const
{
    row.values.clear();
    row.texts.clear();
    for (int i = 0; i < query_->fieldCount(); ++i) {
        const db::Field &f = query_->field(i);
        row.values.push_back(f.value());
        row.texts.append(f.displayText());
    }
}

bool QueryModel::canFetchMore(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return !parent.isValid() && !exhausted_;
}

void QueryModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    guard(this, [&] { fetchBatch(); });
}

void QueryModel::fetchBatch()
{
    if (exhausted_ || !query_ || !query_->active()) {
        exhausted_ = true;
        return;
    }
    // Both facts are taken before the cursor moves; they decide below where the query is put back.
    const bool initial = rows_.empty();
    const bool wasOnRow = !query_->eof() && !query_->isEmpty();
    const qint64 saved = query_->bookmark();
    std::vector<Row> batch;
    std::exception_ptr failure;
    try {
        // Reading goes on from the last cached row's bookmark, not from the query's position,
        // which the user may have moved since the previous batch.
        if (rows_.empty()) {
            query_->first();
        } else {
            query_->gotoBookmark(rows_.back().bookmark);
            query_->next();
        }
        // One batch holds at most kFetchBatch rows: a result of 600 rows arrives as 256, 256 and
        // 88, and the last batch meets the end and sets exhausted_.
        while (!query_->eof() && int(batch.size()) < kFetchBatch) {
            Row r;
            r.bookmark = query_->bookmark();
            readRow(r);
            batch.push_back(std::move(r));
            query_->next();
        }
        if (query_->eof())
            exhausted_ = true;
    } catch (...) {
        // The rows read so far are shown; the rest cannot be read.
        failure = std::current_exception();
        exhausted_ = true;
    }
    // The cursor is put back even after a failed read. On a first load that began on no row, the
    // query goes to its first record. An error here is kept only if the reading itself had none,
    // so the earlier cause is the one reported.
    try {
        if (wasOnRow)
            query_->gotoBookmark(saved);
        else if (initial && !batch.empty())
            query_->first();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    // The last index is inclusive: with 256 rows cached and 88 new ones the range is 256 to 343.
    // An empty batch must be skipped, as its range would end before it starts.
    if (!batch.empty()) {
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + batch.size()) - 1);
        for (Row &r : batch)
            rows_.push_back(std::move(r));
        endInsertRows();
    }
    // Thrown only now, so that the rows read before the failure are already in the view.
    if (failure)
        std::rethrow_exception(failure);
}

void QueryModel::fetchAll()
{
    // Ends because each batch either adds rows or sets exhausted_.
    while (canFetchMore({}))
        fetchBatch();
}

void QueryModel::refreshRow(int row)
{
    if (!query_ || !query_->active() || row < 0 || row >= int(rows_.size()))
        return;
    // Values and texts are both read again through the shared cursor, which then returns to its
    // former record.
    const qint64 saved = query_->bookmark();
    query_->gotoBookmark(rows_[row].bookmark);
    readRow(rows_[row]);
    query_->gotoBookmark(saved);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int QueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int QueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant QueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()) || index.column() >= int(columns_.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return rows_[index.row()].texts.value(index.column());
    case Qt::TextAlignmentRole:
        // Numbers stand on the right. The flags are cast to int so that they fit the QVariant.
        return columns_[index.column()].numeric ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers fall through to Qt's default, which numbers them from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns_[section].title;
    if (role == Qt::FontRole) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

QString QueryModel::fieldName(int column) const
{
    return column >= 0 && column < int(columns_.size()) ? columns_[column].name : QString();
}

db::Value QueryModel::value(int row, int column) const
{
    if (row < 0 || row >= int(rows_.size()) || column < 0 || column >= int(columns_.size()))
        return {};
    return rows_[row].values[column];
}

void QueryModel::moveQueryTo(int row)
{
    if (query_ && query_->active() && row >= 0 && row < int(rows_.size()))
        query_->gotoBookmark(rows_[row].bookmark);
}

// Searches the cached bookmarks one by one. -1 means no current record, or one whose row has not
// been fetched yet; syncFromQuery() reads on in the second case.
int QueryModel::rowOfQuery() const
{
    if (!query_ || !query_->active() || query_->eof())
        return -1;
    const qint64 b = query_->bookmark();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].bookmark == b)
            return int(i);
    return -1;
}

// ---- grid ----

DataGrid::DataGrid(QWidget *parent) : QTableView(parent), model_(new QueryModel(this))
{
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    // Tab moves on to the next control instead of walking through the cells.
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    QFont titleFont = horizontalHeader()->font();
    titleFont.setBold(true);
    horizontalHeader()->setFont(titleFont);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    // Directly connected slots run inside the emit, so the guard also catches what they throw.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { guard(this, [&] { emit titleClicked(column); }); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { guard(this, [&] { emit rowDoubleClicked(i.row()); }); });
}

void DataGrid::setQuery(db::Query *query)
{
    model_->setQuery(query);
    syncFromQuery();
}

void DataGrid::reload()
{
    model_->reload();
    syncFromQuery();
}

void DataGrid::syncFromQuery()
{
    int row = model_->rowOfQuery();
    // The query may stand on a row the view has not read yet.
    while (row < 0 && model_->query() && model_->query()->active() && !model_->query()->eof()
           && model_->canFetchMore({})) {
        // Each fetch puts the query back on its record, so the search can be repeated. For record
        // 300, counted from 0, the first batch ends at 255 and the second finds it. A failed read
        // sets exhausted_, which ends the loop.
        model_->fetchMore({});
        row = model_->rowOfQuery();
    }
    // The remembered column may not exist in the new result: column 7 of a five-column result
    // becomes 4, and with no columns it becomes 0.
    const int column = std::clamp(selectedColumn_, 0, std::max(0, model_->columnCount() - 1));
    syncing_ = true;
    if (row >= 0 && model_->columnCount() > 0)
        setCurrentIndex(model_->index(row, column));
    syncing_ = false;
}

int DataGrid::selectedIndex() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : selectedColumn_;
}

void DataGrid::setSelectedIndex(int column)
{
    // While there are no columns, any column from 0 up is remembered; syncFromQuery() later clamps
    // it to what exists.
    if (column < 0 || (model_->columnCount() > 0 && column >= model_->columnCount()))
        return;
    selectedColumn_ = column;
    const QModelIndex i = currentIndex();
    if (i.isValid())
        setCurrentIndex(model_->index(i.row(), column));
}

void DataGrid::selectNextColumn()
{
    const int count = model_->columnCount();
    if (count == 0)
        return;
    // Steps go by visual position, as the user sees the columns, and wrap around: from position 3
    // of 4 the next is 0, or 1 if 0 is hidden. The last step returns to the starting column, and
    // nothing changes when all are hidden.
    QHeaderView *h = horizontalHeader();
    const int visual = h->visualIndex(selectedIndex());
    for (int step = 1; step <= count; ++step) {
        const int logical = h->logicalIndex((visual + step) % count);
        if (!isColumnHidden(logical)) {
            setSelectedIndex(logical);
            return;
        }
    }
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    // The column is remembered even during a sync. The query moves only when the user changes the
    // row, not on a step sideways.
    selectedColumn_ = current.column();
    if (!syncing_ && current.row() != previous.row())
        guard(this, [&] { model_->moveQueryTo(current.row()); });
}

} // namespace ui
