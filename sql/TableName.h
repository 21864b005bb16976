#pragma once
#include <string>
#include <string_view>

namespace sql {

// The first table name after the first FROM of an SQL text, by the program's
// own small tokenizer. UTF-8 in and out; never fails; may be empty.
std::string tableName(std::string_view sqlText);

} // namespace sql
