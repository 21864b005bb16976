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
