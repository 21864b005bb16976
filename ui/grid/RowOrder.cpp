/*
 * Reduces each cell of a column to a key, sorts row numbers by those keys, and keeps a sorted
 * order up to date as rows come and go. sortedRows returns its result in the form RowOrder::sort
 * takes, the source row at each grid row. sort, inserted and removed change that vector and then
 * rebuild its inverse with mapBack, so lookups both ways agree. A column of -1 means unsorted:
 * rows then map to themselves, and inserted and removed do nothing.
 */
#include "ui/grid/RowOrder.h"

#include "data/store/RowStore.h"
#include "data/export/ValueText.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <string>

namespace {

// A cell reduced to what the order needs, so that each comparison is cheap.
struct SortKey {
    int kind = 0; // NULL, number, text, blob
    bool isInteger = false;
    std::int64_t integer = 0;
    double real = 0;
    int text = -1; // into the text keys, or the blob bytes
};

int compareNumbers(const SortKey &a, const SortKey &b)
{
    // Two integers are compared as such because a double cannot tell 9007199254740993 from
    // 9007199254740992.
    if (a.isInteger && b.isInteger)
        return a.integer < b.integer ? -1 : a.integer > b.integer;
    const double x = a.isInteger ? double(a.integer) : a.real;
    const double y = b.isInteger ? double(b.integer) : b.real;
    return x < y ? -1 : x > y;
}

} // namespace

std::vector<int> sortedRows(const data::RowStore &rows, int column, Qt::SortOrder order, const QCollator &collator)
{
    const std::size_t n = rows.rowCount();
    std::vector<SortKey> keys(n);
    // Collation keys and blob bytes lie apart from SortKey, which holds just an index into one of
    // them.
    std::vector<QCollatorSortKey> texts;
    std::vector<std::string> blobs;
    for (std::size_t r = 0; r < n; ++r) {
        const data::CellView cell = rows.cell(r, std::size_t(column));
        SortKey &k = keys[r];
        switch (cell.type) {
        case data::ValueType::Null: break;
        case data::ValueType::Integer:
            k.kind = 1;
            k.isInteger = true;
            k.integer = cell.integer;
            break;
        case data::ValueType::Real:
            k.kind = 1;
            k.real = cell.real;
            break;
        case data::ValueType::Text:
            k.kind = 2;
            k.text = int(texts.size());
            texts.push_back(collator.sortKey(data::textFromUtf8(cell.bytes)));
            break;
        case data::ValueType::Blob:
            k.kind = 3;
            k.text = int(blobs.size());
            blobs.emplace_back(cell.bytes);
            break;
        }
    }
    const auto compare = [&](const SortKey &a, const SortKey &b) {
        if (a.kind != b.kind)
            return a.kind < b.kind ? -1 : 1;
        switch (a.kind) {
        case 1: return compareNumbers(a, b);
        case 2: return texts[std::size_t(a.text)].compare(texts[std::size_t(b.text)]);
        // std::string compares bytes as unsigned, so 0x80 comes after 0x7F, and a blob follows its
        // own prefix.
        case 3: return blobs[std::size_t(a.text)].compare(blobs[std::size_t(b.text)]);
        default: return 0;
        }
    };
    std::vector<int> inOrder(n);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    // Values 5, 7, 5 give rows 0, 2, 1 ascending and 1, 0, 2 descending; reversing the ascending
    // list would put row 2 before row 0.
    if (order == Qt::AscendingOrder)
        std::stable_sort(inOrder.begin(), inOrder.end(), [&](int a, int b) { return compare(keys[std::size_t(a)], keys[std::size_t(b)]) < 0; });
    else
        std::stable_sort(inOrder.begin(), inOrder.end(), [&](int a, int b) { return compare(keys[std::size_t(a)], keys[std::size_t(b)]) > 0; });
    return inOrder;
}

void RowOrder::sort(int column, Qt::SortOrder order, std::vector<int> toSource)
{
    column_ = column;
    order_ = order;
    toSource_ = std::move(toSource);
    mapBack();
}

void RowOrder::clear()
{
    column_ = -1;
    order_ = Qt::AscendingOrder;
    toSource_.clear();
    toGrid_.clear();
}

int RowOrder::sourceRow(int gridRow) const
{
    return isSorted() && gridRow >= 0 && gridRow < int(toSource_.size()) ? toSource_[std::size_t(gridRow)] : gridRow;
}

int RowOrder::gridRow(int sourceRow) const
{
    if (!isSorted() || sourceRow < 0)
        return sourceRow;
    return sourceRow < int(toGrid_.size()) ? toGrid_[std::size_t(sourceRow)] : int(toSource_.size());
}

void RowOrder::inserted(int gridRow, int first, int last)
{
    if (!isSorted())
        return;
    const int n = last - first + 1;
    // The old rows must shift before the new ones go in, or those would shift too. With {2, 0, 1},
    // inserted(1, 1, 2) first makes {4, 0, 3}, then {4, 1, 2, 0, 3}.
    for (int &row : toSource_)
        if (row >= first)
            row += n;
    std::vector<int> added(static_cast<std::size_t>(n));
    std::iota(added.begin(), added.end(), first);
    toSource_.insert(toSource_.begin() + gridRow, added.begin(), added.end());
    mapBack();
}

void RowOrder::removed(int sourceRow)
{
    if (!isSorted())
        return;
    // toGrid_ still describes the order before the removal here. With {2, 0, 1}, removing source
    // row 0 erases grid row 1, and closing the gap leaves {1, 0}.
    toSource_.erase(toSource_.begin() + toGrid_[std::size_t(sourceRow)]);
    for (int &row : toSource_)
        if (row > sourceRow)
            --row;
    mapBack();
}

void RowOrder::mapBack()
{
    // toSource_ must hold each row from 0 to its size less one exactly once, as its values index
    // toGrid_: {2, 0, 1} gives {1, 2, 0}.
    toGrid_.assign(toSource_.size(), 0);
    for (std::size_t g = 0; g < toSource_.size(); ++g)
        toGrid_[std::size_t(toSource_[g])] = int(g);
}
