#pragma once
#include "ui/ColumnLayout.h"

#include <QAbstractTableModel>
#include <QList>

#include <vector>

namespace data { class DataSource; }

// What the grid shows: the data source seen through the column layout. Its
// rows are the source's rows, or, while sorted by a column, those rows in the
// sort's order: sourceRow() and viewRow() map between the two, and whatever
// talks to the row editor goes through them.
//
// Of millions of rows the views hold a window: Qt's vertical header keeps an
// item per row and places them all anew after each change, some 20 ms at ten
// million. The model's rows are the window's; the grid's whole row of model
// row r is windowStart() + r. Rows read beyond a full window join it only when
// the grid moves it (moveWindow); a row the user adds in it always does. With no fields and the default layout it has
// one blank untitled column. A custom column binds by name, ignoring case, to
// the first field of that name; an unbound one keeps its title and empty cells.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(data::DataSource *source, QObject *parent = nullptr);

    data::DataSource *source() const { return source_; }
    const ColumnLayout &layout() const { return layout_; }
    void setLayout(const ColumnLayout &layout); // a reset
    // The first column appended replaces the default columns (a reset); the
    // others are inserted, and naming re-binds one column: a rebuild of many
    // columns is not a reset per call.
    int appendColumn();
    void setColumnFieldName(int column, const QString &fieldName);
    void setColumnVisible(int column, bool visible); // the view hides it
    void setDraggedWidth(int column, int width);     // no reset: nothing shown changes
    // The source column that a grid column shows, or -1.
    int sourceColumn(int column) const;

    // The rows in memory by one grid column's values (RowOrder). The caller
    // has read the whole result. A new layout and a new result end the sort;
    // rows added meanwhile take their place in it, rows keep their identity.
    void sortBy(int column, Qt::SortOrder order);
    void endSort();
    bool isSorted() const { return sortColumn_ >= 0; }
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    // A model row's source row, and back (which may lie outside the window).
    int sourceRow(int viewRow) const;
    int viewRow(int sourceRow) const;

    static constexpr int kWindowRows = 1 << 21;
    void setWindowRows(int rows) { windowRows_ = rows; }
    // Every row of the grid, in the window and beyond.
    int allRows() const;
    int windowStart() const { return start_; }
    bool isWindowed() const { return shown_ < allRows(); }
    // The window from that whole row on, as far as the rows go: a change of
    // layout, in which the current cell and the selection follow their rows.
    void moveWindow(int start);
    // A cell of any whole row, as data() gives those of the window.
    QVariant wholeRowData(int wholeRow, int column, int role) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Cells of bound columns are edited through the data source; blank
    // columns take nothing.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

signals:
    // After every reset: the grid re-applies widths and hidden columns.
    void layoutApplied();
    // The sort started, turned or ended.
    void sortChanged();
    // Rows came or went, in the window or beyond it.
    void allRowsChanged();

private:
    void bind();
    int fieldNamed(const QString &name) const;
    void connectSource();
    void clearSort();
    void reorder(std::vector<int> toSource);
    void sourceRowsInserted(int first, int last);
    void sourceRowsRemoved(int first, int last);
    int orderedSource(int wholeRow) const;
    int orderedWhole(int sourceRow) const;
    void resetWindow();

    data::DataSource *source_;
    ColumnLayout layout_;
    QList<int> binding_; // grid column -> source column or -1
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::vector<int> toSource_; // while sorted: view row -> source row
    std::vector<int> toView_;   // and back
    int pendingInsertAt_ = -1;  // the whole row of rows being inserted
    int pendingShown_ = 0;      // how many of them join the window
    int pendingBefore_ = 0;     // rows going or coming before the window
    bool removingReset_ = false;
    int windowRows_ = kWindowRows;
    int start_ = 0; // the whole row of the window's first
    int shown_ = 0; // the window's rows
};
