#pragma once
#include "data/Backend.h"
#include "data/Writability.h"

#include <QStringList>

#include <memory>

namespace data {

// The rows and fields of an open query. Rows are read from the cursor as they
// are asked for and kept in the store; the store is the one copy the grid shows.
class Result {
public:
    Result(std::unique_ptr<Cursor> cursor, QStringList fieldNames);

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
    void setWritability(Writability w) { writability_ = std::move(w); }
    // A row is being edited in the data source: the query must not close.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { editing_ = editing; }

private:
    std::unique_ptr<Cursor> cursor_;
    QStringList fieldNames_;
    RowStore rows_;
    Writability writability_;
    bool editing_ = false;
};

} // namespace data
