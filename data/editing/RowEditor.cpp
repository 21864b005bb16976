/*
 * Keeps the pending changes of one row apart from the result's store until post() sends them to
 * the database through a RowWriter. setText, setNull and setValue check the cell, start editing
 * through beginEdit and record the change by column; post() merges these records, writes them and
 * puts the row as stored into the result. post() and deleteRecord() add to a history that undo()
 * takes from the back. Rows are known by position alone, so inserting or removing one shifts the
 * gone marks and the history too.
 */
#include "data/editing/RowEditor.h"

#include "data/work/Connection.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/query/Result.h"
#include "data/editing/RowWriter.h"
#include "data/editing/ValueConversion.h"
#include "data/export/ValueText.h"

#include <stdexcept>

namespace data {

RowEditor::RowEditor(Result &result, Connection &connection)
    : result_(result), connection_(connection)
{
}

int RowEditor::rowCount() const { return int(result_.rows().rowCount()); }

RowEditor::RowState RowEditor::rowState(int row) const
{
    // row_ is -1 while nothing is edited, so without the check for a negative row, -1 would count
    // as the row in editing.
    if (row < 0 || row != row_)
        return RowState::Browse;
    return newRow_ ? RowState::Insert : RowState::Edit;
}

// Null means nothing was typed, while a pointer to an empty string means the cell was typed empty
// or set to NULL. A pointer into typed_ holds only until that column's entry is erased or the
// editing ends.
const QString *RowEditor::typedText(int row, int column) const
{
    if (row != row_)
        return nullptr;
    static const QString none; // a cell set to NULL shows no text
    if (typedNull_.count(column))
        return &none;
    const auto typed = typed_.find(column);
    return typed == typed_.end() ? nullptr : &typed->second;
}

bool RowEditor::isTypedNull(int row, int column) const { return row == row_ && typedNull_.count(column) > 0; }

const Value *RowEditor::givenValue(int row, int column) const
{
    if (row != row_)
        return nullptr;
    const auto given = given_.find(column);
    return given == given_.end() ? nullptr : &given->second;
}

bool RowEditor::canEdit(int column) const { return result_.writability().editable(column); }

QString RowEditor::readOnlyReason(int row, int column) const
{
    // The mark on a lost row outranks the column's own reason, since none of its cells take
    // changes whatever the column allows.
    if (const auto lost = lost_.find(row); lost != lost_.end())
        return QString::fromUtf8(lost->second);
    return QString::fromStdString(result_.writability().readOnlyReason(column));
}

// The newest content decides: a value given whole, then what was typed or set to NULL, then the
// cell in the store. A stored blob that the user has set to NULL therefore takes typing. There is
// no range check here, so callers must make sure of row and column first.
bool RowEditor::valueTakesTyping(int row, int column) const
{
    if (const Value *given = givenValue(row, column))
        return textHoldsExactly(viewOf(*given));
    if (typedText(row, column))
        return true; // typed, or set to NULL: the value as read goes anyway
    return textHoldsExactly(result_.rows().cell(std::size_t(row), std::size_t(column)));
}

bool RowEditor::takesTyping(int row, int column) const
{
    return row >= 0 && row < rowCount() && column >= 0 && column < result_.fieldCount() && canEdit(column) &&
           !isGone(row) && valueTakesTyping(row, column);
}

QString RowEditor::typingRefusal(int row, int column) const
{
    QString why = readOnlyReason(row, column);
    // A cell out of range returns here with whatever reason was found, perhaps none, because the
    // lines below read the cell.
    if (!why.isEmpty() || row < 0 || row >= rowCount() || column < 0 || column >= result_.fieldCount() ||
        valueTakesTyping(row, column))
        return why;
    const Value *given = givenValue(row, column);
    const ValueType type = given ? given->type : result_.rows().cell(std::size_t(row), std::size_t(column)).type;
    return QString::fromUtf8(type == ValueType::Blob ? messages::kValueIsBlob : messages::kValueNotExactText);
}

bool RowEditor::takesValue(int row, int column) const
{
    return row >= 0 && row < rowCount() && column >= 0 && column < result_.fieldCount() && canEdit(column) &&
           !isGone(row);
}

// A pending change decides before the stored cell does: a given blob takes bytes, typed text does
// not. A cell set to NULL falls through to the type in the store, and a stored value that is
// neither blob nor text, such as a number or NULL, leaves the answer to the column's affinity.
bool RowEditor::takesBytes(int row, int column) const
{
    if (!takesValue(row, column))
        return false;
    if (const Value *given = givenValue(row, column); given && !given->isNull())
        return given->type == ValueType::Blob;
    if (typedText(row, column) && !isTypedNull(row, column))
        return false;
    const ValueType stored = result_.rows().cell(std::size_t(row), std::size_t(column)).type;
    if (stored == ValueType::Blob || stored == ValueType::Text)
        return stored == ValueType::Blob;
    return connection_.backend().affinity(result_.columns()[std::size_t(column)]) == Affinity::Blob;
}

// The column list is indexed without a check, which is why setNull tests the column's range before
// it asks.
bool RowEditor::takesNull(int column) const
{
    return canEdit(column) && !result_.columns()[std::size_t(column)].notNull;
}
bool RowEditor::canInsert() const { return result_.writability().insertTable() >= 0; }
bool RowEditor::canDelete() const { return result_.writability().deleteTable() >= 0; }
QString RowEditor::insertRefusal() const { return QString::fromStdString(result_.writability().insertRefusal()); }
QString RowEditor::deleteRefusal() const { return QString::fromStdString(result_.writability().deleteRefusal()); }

bool RowEditor::beginEdit(int row)
{
    if (row < 0 || row >= rowCount() || isGone(row))
        return false;
    // Asking again for the row already in editing succeeds and keeps its changes; the setters call
    // this for every change and rely on it.
    if (row_ == row)
        return true;
    if (row_ >= 0 || !result_.writability().anyEditable())
        return false;
    row_ = row;
    newRow_ = false;
    original_ = result_.rows().row(std::size_t(row));
    typed_.clear();
    typedNull_.clear();
    given_.clear();
    emit rowStateChanged(row);
    return true;
}

bool RowEditor::setText(int row, int column, const QString &text)
{
    // takesTyping comes before beginEdit so that a refused cell does not put its row into editing.
    if (!takesTyping(row, column) || !beginEdit(row))
        return false;
    const CellView cell = result_.rows().cell(std::size_t(row), std::size_t(column));
    // Clearing the other records keeps a column in at most one of typed_, typedNull_ and given_.
    // setNull and setValue do the same, and post() depends on it.
    typedNull_.erase(column);
    given_.erase(column);
    // Typing the stored value back takes the change away. With the number 5 stored, typing 6 adds
    // an entry and typing 5 again erases it, so isModified() can turn false while the row is still
    // in editing.
    if (makesStoredValue(text, column, cell))
        typed_.erase(column);
    else
        typed_[column] = text;
    emit cellChanged(row, column);
    return true;
}

bool RowEditor::setNull(int row, int column)
{
    if (column < 0 || column >= result_.fieldCount() || !takesNull(column) || !beginEdit(row))
        return false;
    typed_.erase(column);
    given_.erase(column);
    // A cell that is NULL in the store already needs no entry, and post() then leaves the column
    // out of its statement.
    if (result_.rows().cell(std::size_t(row), std::size_t(column)).type == ValueType::Null)
        typedNull_.erase(column);
    else
        typedNull_.insert(column);
    emit cellChanged(row, column);
    return true;
}

bool RowEditor::setValue(int row, int column, const Value &value)
{
    // setNull also asks whether the column takes NULL, and sending NULL there means that given_
    // holds none.
    if (value.isNull())
        return setNull(row, column);
    if (!takesValue(row, column) || !beginEdit(row))
        return false;
    typed_.erase(column);
    typedNull_.erase(column);
    if (value == result_.rows().cell(std::size_t(row), std::size_t(column)).toValue())
        given_.erase(column);
    else
        given_[column] = value;
    emit cellChanged(row, column);
    return true;
}

// Converts the text just as post() does, so what counts as unchanged here is what would be written
// unchanged. Text that does not convert counts as different and stays in typed_.
bool RowEditor::makesStoredValue(const QString &text, int column, const CellView &stored) const
{
    try {
        const Value typed = valueFromText(text.toStdString(), connection_.backend().affinity(result_.columns()[std::size_t(column)]),
                                          result_.fieldNames().at(column).toStdString());
        return typed == stored.toValue();
    } catch (const ConversionError &) {
        return false; // reported when the row is posted
    }
}

void RowEditor::insertRecord(int at)
{
    if (row_ >= 0)
        throw DatabaseError(messages::kRowBeingEdited);
    // Rows read later would otherwise come below the new last row.
    const bool last = at == rowCount();
    if (!canInsert())
        throw DatabaseError(result_.writability().insertRefusal());
    emit rowsRead(); // the views catch up with rows read ahead, so that rows are the same
    if (at < 0 || at > rowCount())
        throw std::out_of_range("RowEditor::insertRecord");
    // The place is counted again after the read: with 200 rows in the store and 1000 in the whole
    // result, a row asked for at 200 goes to 1000. After a failed read it goes below the rows that
    // did arrive; a cancelled read throws before anything is inserted.
    if (last) {
        readRest();
        at = rowCount();
    }
    const std::vector<Value> empty(std::size_t(result_.fieldCount()));
    // The store changes between the two signals, as a Qt model needs for announcing an insertion.
    // row_ is set only afterwards, because shiftRows moves the marks and the history but not row_.
    emit rowAboutToBeInserted(at);
    result_.rows().insertRow(std::size_t(at), empty);
    shiftRows(at, +1);
    emit rowInserted(at);
    row_ = at;
    newRow_ = true;
    original_ = empty;
    typed_.clear();
    typedNull_.clear();
    given_.clear();
    emit rowStateChanged(at);
}

void RowEditor::appendRecord()
{
    emit rowsRead();
    insertRecord(rowCount());
}

// Clears original_, newRow_ and conflicted_ as well, so a caller that still needs them copies them
// first. It sends no signal; the caller emits rowStateChanged.
void RowEditor::finishEditing()
{
    row_ = -1;
    newRow_ = false;
    original_.clear();
    typed_.clear();
    typedNull_.clear();
    given_.clear();
    conflicted_ = false;
}

// Takes the row out of the store only, not out of the database. No row may be in editing at this
// point, since row_ would not follow the shift.
void RowEditor::removeRow(int row)
{
    emit rowAboutToBeRemoved(row);
    result_.rows().removeRow(std::size_t(row));
    shiftRows(row, -1);
    emit rowRemoved(row);
}

// Rows at or after at move by one: the marks and the writes' history follow.
void RowEditor::shiftRows(int at, int by)
{
    // by < 0 adds 1 to the threshold, so a removal moves only the rows beyond it. Removing row 3
    // drops the mark on 3 and turns 4 into 3; inserting at 3 turns 3 into 4. The map is built anew
    // because its keys cannot be changed in place.
    std::map<int, const char *> lost;
    for (const auto &[r, why] : lost_)
        if (by > 0 || r != at)
            lost.emplace(r >= at + (by < 0) ? r + by : r, why);
    lost_ = std::move(lost);
    for (Written &w : written_)
        if (w.row >= at + (by < 0))
            w.row += by;
}

// A write waits for the read: the unfinished statement must not see our own
// change (a changed key would meet the row again), nor hold the connection;
// unless the engine writes beside it where it cannot.
void RowEditor::readRestBeforeWriting()
{
    if (!connection_.backend().writesBesideUnfinishedRead())
        readRest();
}

// A failed read is reported and ends the result where it stopped; a
// cancelled one stops the work that needed it too.
void RowEditor::readRest()
{
    QString failure;
    try {
        result_.read(Result::kAllRows);
    } catch (const CancelledError &) {
        emit rowsRead();
        throw;
    } catch (const DatabaseError &e) {
        // The text is kept until rowsRead has gone out, so the views have the rows that did arrive
        // before they hear of the failure.
        failure = QString::fromUtf8(e.what());
    }
    emit rowsRead();
    if (!failure.isEmpty())
        emit readFailed(failure);
}

void RowEditor::post()
{
    if (row_ < 0)
        return;
    const int row = row_;
    // With nothing to write the database is not touched. newRow_ is copied first because
    // finishEditing() resets it.
    if (!isModified()) {
        const bool fresh = newRow_;
        finishEditing();
        if (fresh)
            removeRow(row);
        emit rowStateChanged(row);
        return;
    }
    const auto &columns = result_.columns();
    // All texts are converted before the remaining read and the write begin, so a text its column
    // cannot take throws while the database is still untouched. The three loops cannot overwrite
    // each other's values, as a column is in one record at most.
    std::map<int, Value> values;
    for (const auto &[column, text] : typed_)
        values[column] = valueFromText(text.toStdString(), connection_.backend().affinity(columns[std::size_t(column)]),
                                       result_.fieldNames().at(column).toStdString());
    for (int column : typedNull_)
        values[column] = Value::null();
    for (const auto &[column, value] : given_)
        values[column] = value;
    readRestBeforeWriting();
    WrittenRow stored;
    try {
        connection_.run(WorkKind::Write, [&] {
            connection_.ensureOpen(); // as a query does, after a lost connection
            RowWriter writer(connection_.backend(), columns, result_.writability());
            stored = newRow_ ? writer.insert(values) : writer.update(original_, values);
        });
    } catch (const RowChangedError &) {
        // Remembered for cancel(), which then reads the row again.
        conflicted_ = true;
        throw;
    }
    // The stored row can differ from what was typed, through defaults, triggers or the database's
    // own conversions.
    result_.rows().replaceRow(std::size_t(row), stored.row);
    // A row not found by its key is marked as lost and gets no history entry, so undo() does not
    // try to reverse this write.
    if (!stored.found)
        lost_[row] = messages::kRowNotFoundAfterWrite;
    else if (newRow_)
        written_.push_back({Written::Kind::Insert, row, {}, stored.row, {}});
    else {
        std::vector<int> changed;
        for (const auto &[column, value] : values)
            changed.push_back(column);
        written_.push_back({Written::Kind::Update, row, original_, stored.row, changed});
    }
    finishEditing();
    emit rowChanged(row);
    emit rowStateChanged(row);
}

void RowEditor::cancel()
{
    if (row_ < 0)
        return;
    const int row = row_;
    const bool fresh = newRow_;
    const bool reread = conflicted_ && !fresh;
    // The reread needs the old row for its key, and finishEditing() clears original_.
    const std::vector<Value> original = original_;
    finishEditing();
    if (fresh)
        removeRow(row);
    else
        emit rowChanged(row);
    emit rowStateChanged(row);
    if (reread)
        rereadRow(row, original);
}

// What the database holds now under the row's key goes in its place.
void RowEditor::rereadRow(int row, const std::vector<Value> &original)
{
    readRestBeforeWriting();
    std::optional<std::vector<Value>> now;
    connection_.run(WorkKind::Rows, [&] {
        connection_.ensureOpen();
        now = RowWriter(connection_.backend(), result_.columns(), result_.writability()).reread(original);
    });
    // When the key finds nothing, the old values stay on show and the mark keeps the row from
    // being edited again.
    if (now)
        result_.rows().replaceRow(std::size_t(row), *now);
    else
        lost_[row] = messages::kRowGone;
    emit rowChanged(row);
    emit rowStateChanged(row);
}

void RowEditor::deleteRecord(int row)
{
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("RowEditor::deleteRecord");
    if (row_ >= 0 && row_ != row)
        throw DatabaseError(messages::kRowBeingEdited);
    // A new row is in the store alone, so cancel() is enough and no statement runs.
    if (row_ == row && newRow_) {
        cancel();
        return;
    }
    if (isGone(row)) { // nothing left to delete in the database
        removeRow(row);
        return;
    }
    if (!canDelete())
        throw DatabaseError(result_.writability().deleteRefusal());
    const std::vector<Value> original = row_ == row ? original_ : result_.rows().row(std::size_t(row));
    readRestBeforeWriting();
    connection_.run(WorkKind::Write, [&] {
        connection_.ensureOpen();
        RowWriter(connection_.backend(), result_.columns(), result_.writability()).remove(original);
    });
    // Reached only once the delete has succeeded; if it throws, a row in editing keeps its
    // changes.
    if (row_ == row) {
        finishEditing();
        emit rowStateChanged(row);
    }
    removeRow(row);
    // The row number is the place where undo() puts the row back, and the entry carries the values
    // because the store no longer has them.
    written_.push_back({Written::Kind::Delete, row, original, {}, {}});
}

void RowEditor::undo()
{
    if (written_.empty())
        return;
    if (isEditing())
        throw DatabaseError(messages::kRowBeingEdited);
    // Copied but not yet taken off: if the write fails, the entry stays and the undo can be tried
    // again. An undo adds no entry of its own.
    const Written w = written_.back();
    readRestBeforeWriting();
    WrittenRow stored;
    try {
        connection_.run(WorkKind::Write, [&] {
            connection_.ensureOpen();
            RowWriter writer(connection_.backend(), result_.columns(), result_.writability());
            switch (w.kind) {
            case Written::Kind::Update: {
                // The row as last written gives the criteria and the old values are the changes.
                // If the update turned 'a' into 'b' in column 2, this sets 'a' where the key
                // matches and column 2 still holds 'b'.
                std::map<int, Value> back;
                for (int column : w.columns)
                    back[column] = w.before[std::size_t(column)];
                stored = writer.update(w.after, back);
                break;
            }
            case Written::Kind::Insert: writer.remove(w.after); break;
            case Written::Kind::Delete: stored = writer.reinsert(w.before); break;
            }
        });
    } catch (const RowChangedError &) {
        // The type stays the same, so callers still recognise a conflict, but the message speaks
        // of the undo.
        throw RowChangedError(messages::kUndoOvertaken);
    }
    written_.pop_back();
    switch (w.kind) {
    case Written::Kind::Update:
        result_.rows().replaceRow(std::size_t(w.row), stored.row);
        if (!stored.found)
            lost_[w.row] = messages::kRowNotFoundAfterWrite;
        emit rowChanged(w.row);
        break;
    case Written::Kind::Insert: removeRow(w.row); break;
    case Written::Kind::Delete:
        emit rowAboutToBeInserted(w.row);
        result_.rows().insertRow(std::size_t(w.row), stored.row);
        shiftRows(w.row, +1);
        emit rowInserted(w.row);
        break;
    }
}

} // namespace data
