#include "data/DatabaseError.h"

namespace data {

static std::string trimmed(std::string message)
{
    while (!message.empty() && (message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}

DatabaseError::DatabaseError(const std::string &message)
    : std::runtime_error(trimmed(message))
{
}

NoRowSetError::NoRowSetError(std::int64_t rowsAffected)
    : DatabaseError("The statement returned no row set"), rowsAffected_(rowsAffected)
{
}

} // namespace data
