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

LockedError::LockedError(const std::string &engineMessage)
    : DatabaseError("另一位資料庫使用者正鎖住這些資料﹐所以沒有寫入任何變更﹐請稍後再試 (" + trimmed(engineMessage) + ")")
{
}

NoRowSetError::NoRowSetError(std::int64_t rowsAffected)
    : DatabaseError("The statement returned no row set"), rowsAffected_(rowsAffected)
{
}

CancelledError::CancelledError(bool noRowSet)
    : DatabaseError(noRowSet ? "已取消﹐資料庫沒有任何變更" : "已取消"), noRowSet_(noRowSet)
{
}

BusyError::BusyError()
    : DatabaseError("資料庫正在處理另一項工作﹐請稍候")
{
}

} // namespace data
