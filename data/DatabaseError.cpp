/*
 * Builds the texts of the database layer's exceptions. Each constructor composes its message from
 * fixed words and, in some cases, the engine's own, then hands it to DatabaseError, which trims
 * the end.
 */
#include "data/DatabaseError.h"

#include "data/Messages.h"

namespace data {

// "locked. ." becomes "locked"; a message of only dots and blanks becomes empty.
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

// Trimmed here as well, because the closing bracket hides the engine's full stop from the base
// class.
LockedError::LockedError(const std::string &engineMessage)
    : DatabaseError("另一位資料庫使用者正鎖住這些資料﹐所以沒有寫入任何變更﹐請稍後再試 (" + trimmed(engineMessage) + ")")
{
}

// The row count stays out of the text; callers read it through rowsAffected().
NoRowSetError::NoRowSetError(std::int64_t rowsAffected)
    : DatabaseError(messages::kNoRowSet), rowsAffected_(rowsAffected)
{
}

// Only a statement without a row set gets the text saying the database is unchanged.
CancelledError::CancelledError(bool noRowSet)
    : DatabaseError(noRowSet ? messages::kCancelledNothingChanged : messages::kCancelled), noRowSet_(noRowSet)
{
}

TransactionEndedError::TransactionEndedError(const std::string &cause, bool cancelled, bool noRowSet)
    : DatabaseError(cause + "﹔" + messages::kUserTransactionEnded), cancelled_(cancelled), noRowSet_(noRowSet)
{
}

StatementUndoneError::StatementUndoneError()
    : DatabaseError(messages::kStatementUndone)
{
}

// The std::string in the middle is needed: two character arrays cannot be joined with +.
ReadOnlyError::ReadOnlyError(const std::string &engineMessage)
    : DatabaseError(messages::kReadOnlyRefused + std::string(" (") + trimmed(engineMessage) + ")")
{
}

BusyError::BusyError()
    : DatabaseError(messages::kBusy)
{
}

} // namespace data
