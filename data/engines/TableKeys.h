#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace data {

// The key columns, in key order, of each base table a result reads, by
// (schema, table); a table without a key maps to no columns.
using TableKeys = std::map<std::pair<std::string, std::string>, std::vector<std::string>>;

} // namespace data
