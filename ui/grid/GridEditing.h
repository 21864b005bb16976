#pragma once
#include <QModelIndex>

#include <functional>

class DBGrid;
class GridModel;
class QItemSelection;
namespace data { class RowEditor; }

// How the grid edits its rows, one at a time, through the result's row
// editor: the row being edited is posted before the current cell leaves it,
// whatever moves it; a post that fails is reported and keeps the current
// cell where it was. Rows are inserted, appended and deleted here. The rows
// it is given are the grid's model rows; every call to the row editor maps
// them to the source's.
class GridEditing {
public:
    explicit GridEditing(DBGrid *grid) : grid_(grid) {}

    data::RowEditor *editor() const;
    // The model row being edited, or -1.
    int editingRow() const;
    bool isEditing() const { return editingRow() >= 0; }
    void setConfirmDelete(std::function<bool()> confirm) { confirmDelete_ = std::move(confirm); }

    // Writes the row being edited, with the text of an open cell editor.
    // False when the write failed: it has been reported and the row stays in
    // editing as the user left it.
    bool post();
    // Whether the current cell may go to that cell: posts the row being
    // edited first when it is another one.
    bool mayLeaveFor(const QModelIndex &target);
    // While a row is being edited, the selection does not go beyond it.
    bool staysInEditRow(const QItemSelection &selection) const;
    // The first typed change puts the row into editing.
    void rowTyped(int row);
    bool isUntouchedNewRow(int row) const;

    // Esc on a row being edited drops its changes; false when there are none.
    bool cancelRow();
    void insertRow();
    void appendRow(int column);
    void deleteRow();
    // The result's last write undone (RowEditor::undo); a failure is reported.
    void undo();
    // A new row left untouched goes, as when the focus leaves the grid.
    void dropUntouchedNewRow();

    // The current cell set to NULL, when its column takes changes and NULL.
    bool setCurrentNull();
    bool currentCellTakesNull() const;
    // Why typing (or a NULL) cannot change the cell, shown at the cell.
    void explainReadOnly(const QModelIndex &cell, bool forNull = false) const;

private:
    GridModel *model() const;
    // The end of insertRow and appendRow: the row added, the current cell on it.
    void addRow(int column, const std::function<void(data::RowEditor &)> &add);
    void stayNear(int gridRow, int column);

    DBGrid *grid_;
    std::function<bool()> confirmDelete_;
    // A post is under way, and perhaps its error box: the current cell stays.
    bool posting_ = false;
};
