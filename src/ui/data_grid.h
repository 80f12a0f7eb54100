#pragma once
// A read-only data grid over a db::Query: bold titles, title clicks, resizable columns, row and
// column lines. The grid's current row is the query's current row (moving in the grid moves the
// query), so a dialog reads the chosen row's fields straight from its query.

#include "db/value.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <vector>

namespace db { class Query; }

namespace ui {

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(QObject *parent = nullptr);

    void setQuery(db::Query *query);
    db::Query *query() const { return query_; }
    // Re-reads the query from its first row (columns and rows); empty when the query is closed.
    void reload();
    // Re-reads the display texts of one row (after a cached edit, for instance).
    void refreshRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    // Asked by the view from inside Qt's event handling: a failure while reading is routed to the
    // exception handler and ends the reading (reload and fetchAll throw it instead).
    void fetchMore(const QModelIndex &parent) override;

    QString fieldName(int column) const;
    db::Value value(int row, int column) const;
    // Positions the query on a row of the model; the row of the query's current record.
    void moveQueryTo(int row);
    int rowOfQuery() const;
    void fetchAll();

private:
    struct Row {
        qint64 bookmark;
        std::vector<db::Value> values;
        QStringList texts;
    };
    struct Column {
        QString name;
        QString title;
        bool numeric = false;
    };
    void readRow(Row &row) const;
    void fetchBatch();

    db::Query *query_ = nullptr;
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    bool exhausted_ = true;
};

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setQuery(db::Query *query);
    db::Query *query() const { return model_->query(); }
    QueryModel *queryModel() const { return model_; }
    // Shows the query's current state (call after opening, re-opening or closing it).
    void reload();
    // Selects the grid row of the query's current record.
    void syncFromQuery();

    // The selected column (the one the Enter key walks through).
    int selectedIndex() const;
    void setSelectedIndex(int column);
    // Moves the selected column one to the right, from the last visible one back to the first.
    void selectNextColumn();
    QString fieldName(int column) const { return model_->fieldName(column); }

signals:
    // A title was clicked (emitted under the event guard).
    void titleClicked(int column);
    // A row was double-clicked (emitted under the event guard).
    void rowDoubleClicked(int row);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    QueryModel *model_;
    int selectedColumn_ = 0;
    bool syncing_ = false;
};

} // namespace ui
