/*
 * Builds a result around its cursor; cursor_ is declared first, so it is set before rows_ and
 * writability_ read it.
 */
#include "data/Result.h"

namespace data {

Result::Result(std::unique_ptr<Cursor> cursor, QStringList fieldNames, Connection &connection)
    : cursor_(std::move(cursor)), fieldNames_(std::move(fieldNames)), rows_(cursor_->columns().size()),
      writability_(Writability::of(cursor_->columns(), cursor_->originKeys())), editor_(*this, connection)
{
}

} // namespace data
