#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace data {

// A failure of the database layer, carrying the engine's own message with
// trailing blanks and full stops removed.
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string &message);
};

// A write met a lock that another connection holds; nothing was written.
class LockedError : public DatabaseError {
public:
    explicit LockedError(const std::string &engineMessage);
};

// The row to write is no longer there as it was read: someone else changed
// or deleted it in between. Nothing was written.
class RowChangedError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The statement ran and took effect but produced no row set to open.
class NoRowSetError : public DatabaseError {
public:
    explicit NoRowSetError(std::int64_t rowsAffected);
    std::int64_t rowsAffected() const { return rowsAffected_; }

private:
    std::int64_t rowsAffected_;
};

// The user stopped the work before it finished; nothing of it was kept
// (a statement without a row set was rolled back).
class CancelledError : public DatabaseError {
public:
    explicit CancelledError(bool noRowSet);
    bool noRowSet() const { return noRowSet_; }

private:
    bool noRowSet_;
};

// Work failed or was cancelled, and the engine ended the transaction the
// user opened with it: nothing of that transaction was kept.
class TransactionEndedError : public DatabaseError {
public:
    TransactionEndedError(const std::string &cause, bool cancelled, bool noRowSet);
    bool cancelled() const { return cancelled_; }
    bool noRowSet() const { return noRowSet_; }

private:
    bool cancelled_;
    bool noRowSet_;
};

// The statement swept a table and the user chose to undo it: the database,
// and the user's own transaction, are as they were before it.
class StatementUndoneError : public DatabaseError {
public:
    StatementUndoneError();
};

// A statement that would change data, refused in read-only mode; the
// engine's own words follow ours.
class ReadOnlyError : public DatabaseError {
public:
    explicit ReadOnlyError(const std::string &engineMessage);
};

// Other work is in progress on the connection; this one did not start.
class BusyError : public DatabaseError {
public:
    BusyError();
};

} // namespace data
