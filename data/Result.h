#pragma once
#include "data/Backend.h"
#include "data/RowEditor.h"
#include "data/Writability.h"

#include <QStringList>

#include <memory>

namespace data {

class Connection;

// The rows and fields of an open query. Rows are read from the cursor as they
// are asked for and kept in the store; the store is the one copy the grid
// shows. Its rows are edited through its editor, which lives as long as it.
class Result {
public:
    // Which columns take changes follows from the cursor's columns and keys.
    Result(std::unique_ptr<Cursor> cursor, QStringList fieldNames, Connection &connection);
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;

    const std::vector<ColumnInfo> &columns() const { return cursor_->columns(); }
    const QStringList &fieldNames() const { return fieldNames_; }
    int fieldCount() const { return int(fieldNames_.size()); }

    RowStore &rows() { return rows_; }
    const RowStore &rows() const { return rows_; }

    bool canFetchMore() const { return !cursor_->atEnd(); }
    bool blocksWriters() const { return cursor_->blocksWriters(); }
    // Reads up to maxRows more rows; throws DatabaseError, after which the
    // result reads nothing more.
    std::size_t fetch(std::size_t maxRows) { return cursor_->fetch(rows_, maxRows); }

    const Writability &writability() const { return writability_; }
    RowEditor &editor() { return editor_; }
    const RowEditor &editor() const { return editor_; }

private:
    std::unique_ptr<Cursor> cursor_;
    QStringList fieldNames_;
    RowStore rows_;
    Writability writability_;
    RowEditor editor_;
};

} // namespace data
