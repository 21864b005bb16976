#pragma once
#include <Qt>

#include <vector>

class QCollator;
namespace data { class RowStore; }

// The store's rows in the order of one column's values: NULL first, then
// numbers by value, texts by the collator, blobs by their bytes. Equal values
// keep the query's order; descending is the exact reverse of ascending but
// for that.
std::vector<int> sortedRows(const data::RowStore &rows, int column, Qt::SortOrder order, const QCollator &collator);

// The grid's rows, all of them: the source's rows in their own order, or
// sorted by a grid column. Rows keep their identity through a sort, and rows
// added meanwhile take their place in it.
class RowOrder {
public:
    bool isSorted() const { return column_ >= 0; }
    int column() const { return column_; }
    Qt::SortOrder order() const { return order_; }
    void sort(int column, Qt::SortOrder order, std::vector<int> toSource);
    void clear();

    // A grid row's source row and back, as they are while not sorted. A
    // source row beyond the sorted ones lies at the end.
    int sourceRow(int gridRow) const;
    int gridRow(int sourceRow) const;

    // Source rows first to last came in at that grid row.
    void inserted(int gridRow, int first, int last);
    // One source row went: the editor removes one row at a time.
    void removed(int sourceRow);

private:
    void mapBack();

    int column_ = -1;
    Qt::SortOrder order_ = Qt::AscendingOrder;
    std::vector<int> toSource_; // while sorted: grid row -> source row
    std::vector<int> toGrid_;   // and back
};
