#pragma once
#include <cstdint>
#include <string>

// The data layer's own words to the user, in one place; the engines' and the
// server's messages pass through as they come.
namespace data::messages {

inline constexpr char kRowLostForUpdate[] =
    "Row cannot be located for updating. Some values may have been changed since it was last read";
inline constexpr char kRowLostForDelete[] =
    "Row cannot be located for deleting. Some values may have been changed since it was last read";

std::string notANumber(const std::string &typed, const std::string &field);
std::string keyMatchesRows(const std::string &table, std::int64_t rows);

} // namespace data::messages
