#pragma once
#include <QStringList>

#include <string>
#include <vector>

namespace data {

// Field names that are unique within a result, ignoring case: a repeat gets
// "_1", "_2" …, an empty name "COLUMN1" …, the first counter not yet used.
QStringList uniqueFieldNames(const std::vector<std::string> &columnNames);

} // namespace data
