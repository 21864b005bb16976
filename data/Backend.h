#pragma once
#include "data/ColumnInfo.h"
#include "data/RowStore.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data {

// A statement that gave a row set, read on demand. Every call may throw
// DatabaseError with the engine's message.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const std::vector<ColumnInfo> &columns() const = 0;
    // Appends up to maxRows further rows to store; returns how many it appended.
    virtual std::size_t fetch(RowStore &store, std::size_t maxRows) = 0;
    virtual bool atEnd() const = 0;
    // True while the unfinished read keeps other writers off the database,
    // so the rest should be read soon rather than as the grid scrolls.
    virtual bool blocksWriters() const = 0;
};

struct Execution {
    std::unique_ptr<Cursor> cursor; // null when the statement gave no row set
    std::int64_t rowsAffected = 0;
};

// One database engine behind the connection. Chosen once at start.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The text sent to the engine for an SQL text the user wrote.
    virtual std::string commandText(std::string_view sqlText) const = 0;
    // Runs one statement. Rejects texts with more than one statement and
    // statements with parameters, before anything runs.
    virtual Execution execute(const std::string &commandText) = 0;
};

// The backend for a database name: a PostgreSQL connection URI or keyword
// string, else an SQLite file path.
std::unique_ptr<Backend> makeBackend(const std::string &database);

} // namespace data
