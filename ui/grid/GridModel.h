#pragma once
#include "ui/grid/ColumnBinding.h"
#include "ui/grid/RowOrder.h"
#include "ui/grid/RowRange.h"

#include <QAbstractProxyModel>

#include <functional>

namespace data { class DataSource; }

// What the grid shows: the data source through three pieces. The column
// binding (ColumnBinding) gives each grid column its field; the row order
// (RowOrder) gives the grid's rows, the source's or sorted by a column; the
// row range (RowRange) is the part of those rows the views hold. A model row
// r is grid row rangeStart() + r. mapToSource and mapFromSource are the whole
// way between the model's cells and the source's, and whatever talks to the
// row editor goes through them (or sourceRow and viewRow).
//
// Rows read beyond a full range join it only when the grid moves it
// (moveRange); a row the user adds in it always does. The cells show the
// source's values as cellLook makes them.
class GridModel : public QAbstractProxyModel {
    Q_OBJECT
public:
    explicit GridModel(data::DataSource *source, QObject *parent = nullptr);

    data::DataSource *source() const { return source_; }
    const ColumnLayout &layout() const { return columns_.layout(); }
    void setLayout(const ColumnLayout &layout); // a reset
    // The first column appended replaces the default columns (a reset); the
    // others are inserted, and naming re-binds one column: a rebuild of many
    // columns is not a reset per call.
    int appendColumn();
    void setColumnFieldName(int column, const QString &fieldName);
    void setColumnVisible(int column, bool visible); // the view hides it
    void setDraggedWidth(int column, int width);     // no reset: nothing shown changes
    // The source column that a grid column shows, or -1.
    int sourceColumn(int column) const { return columns_.field(column); }

    // The rows in memory by one grid column's values (RowOrder). The caller
    // has read the whole result. A new layout and a new result end the sort.
    void sortBy(int column, Qt::SortOrder order);
    void endSort();
    bool isSorted() const { return order_.isSorted(); }
    int sortColumn() const { return order_.column(); }
    Qt::SortOrder sortOrder() const { return order_.order(); }
    // A model row's source row, and back (which may lie outside the range).
    int sourceRow(int row) const;
    int viewRow(int sourceRow) const;
    // A grid row's source row, in the range or beyond it.
    int gridSourceRow(int gridRow) const { return order_.sourceRow(gridRow); }

    void setRangeRows(int rows) { range_.most = rows; }
    // Every row of the grid, in the range and beyond.
    int allRows() const;
    int rangeStart() const { return range_.start; }
    bool showsPart() const { return range_.rows < allRows(); }
    // The range from that grid row on, as far as the rows go: a change of
    // layout, in which the current cell and the selection follow their rows.
    void moveRange(int start);
    // A cell of any grid row, as data() gives those of the range.
    QVariant anyRowData(int gridRow, int column, int role) const;
    // The source row of any grid row.
    int anySourceRow(int gridRow) const;

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &) const override { return {}; }
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Cells of bound columns are edited through the data source; blank
    // columns take nothing.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

signals:
    // After every reset: the grid re-applies widths and hidden columns. A
    // new result starts on its first record; a new layout keeps it.
    void layoutApplied(bool newResult);
    // The sort started, turned or ended.
    void sortChanged();
    // Rows came or went, in the range or beyond it.
    void allRowsChanged();

private:
    void sourceReset();
    void rowsComing(int first, int last);
    void rowsCame(int first, int last);
    void rowsGoing(int first, int last);
    void rowsGone(int first, int last);
    void valuesChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    // A new order of the same rows: the current cell and the other
    // persistent indexes follow their rows.
    void reorder(const std::function<void()> &change);
    // The roles of a source cell as the grid shows it (cellLook).
    void cellData(const QModelIndex &cell, QModelRoleDataSpan roleDataSpan) const;
    void resetRange();

    data::DataSource *source_;
    ColumnBinding columns_;
    RowOrder order_;
    RowRange range_;
    RowRange::Change pending_; // of rows being inserted or removed
    int pendingAt_ = -1;       // the grid row of rows being inserted
    bool removingReset_ = false; // many rows go from a sorted grid: a reset
};
