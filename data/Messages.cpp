#include "data/Messages.h"

namespace data::messages {

std::string notANumber(const std::string &typed, const std::string &field)
{
    return "'" + typed + "' is not a valid number for the field " + field;
}

std::string keyMatchesRows(const std::string &table, std::int64_t rows)
{
    return "The key of " + table + " matches " + std::to_string(rows) + " rows; nothing was written";
}

} // namespace data::messages
