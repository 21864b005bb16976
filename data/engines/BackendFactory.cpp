/*
 * Picks the engine from the database string alone: what isPostgresConninfo() doesn't claim is
 * taken as an SQLite path.
 */
#include "data/engines/Backend.h"
#include "data/engines/PgBackend.h"
#include "data/engines/SqliteBackend.h"

namespace data {

std::unique_ptr<Backend> makeBackend(const std::string &database)
{
    if (isPostgresConninfo(database))
        return std::make_unique<PgBackend>(database);
    return std::make_unique<SqliteBackend>(database);
}

} // namespace data
