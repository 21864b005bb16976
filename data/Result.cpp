#include "data/Result.h"

namespace data {

Result::Result(std::unique_ptr<Cursor> cursor, QStringList fieldNames)
    : cursor_(std::move(cursor)), fieldNames_(std::move(fieldNames)), rows_(cursor_->columns().size())
{
}

} // namespace data
