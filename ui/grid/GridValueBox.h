#pragma once

class DBGrid;
namespace data { class RowEditor; }
namespace ui { class ValueBox; }

// The value box of the grid's current cell (Shift+Enter, 檢視/編輯值…, and
// typing into a value the cell editor cannot hold exactly): the value whole,
// and what 確定 gives written as the grid writes, through the row editor with
// the same exact criteria and the same conflict handling. The row is posted
// at once; a new row, which may want more, when it is left.
class GridValueBox {
public:
    explicit GridValueBox(DBGrid *grid) : grid_(grid) {}

    // A cell of a result is current.
    bool canOpen() const;
    // The current cell takes a new value, but not through the cell editor.
    bool takesOnlyWholeValues() const;
    void open();

private:
    void write(const ui::ValueBox &box, data::RowEditor &editor, int row, int column);

    DBGrid *grid_;
};
