/*
 * Shows the current cell in a modal box and writes the accepted change back through the row
 * editor. The grid's current index is first mapped to the source's cell, since the editor counts
 * in source rows and columns; the box gets a copy of the cell's content and of what the editor
 * allows. Accepting writes while the box is still open, and the row may then be posted.
 */
#include "ui/grid/GridValueBox.h"

#include "data/editing/RowEditor.h"
#include "data/query/DataSource.h"
#include "data/store/Value.h"
#include "ui/grid/DBGrid.h"
#include "ui/grid/GridModel.h"
#include "ui/valuebox/ValueBox.h"

#include <QByteArrayView>

namespace {

// The source's cell under the grid's current one, and its editor.
struct SourceCell {
    QModelIndex index;
    data::RowEditor *editor = nullptr;
    bool valid() const { return index.isValid() && editor; }
};

SourceCell sourceCell(const DBGrid *grid, const GridModel *model)
{
    // Without rows there is no cell to map; the empty result has no editor and so is not valid().
    if (!model || model->rowCount() == 0)
        return {};
    return {model->mapToSource(grid->currentIndex()), model->source()->editor()};
}

ui::ValueBox::Cell boxCell(const QModelIndex &cell, const data::RowEditor &editor)
{
    using Kind = ui::ValueBox::Cell::Kind;
    ui::ValueBox::Cell box;
    const int row = cell.row(), column = cell.column();
    box.field = cell.model()->headerData(column, Qt::Horizontal).toString();
    const QVariant typed = cell.data(data::DataSource::TypedRole);
    const QVariant value = cell.data(data::DataSource::ValueRole);
    // The order of these tests matters: null first, then typed text, which stands in for the
    // stored value as it does in the grid, and the stored value's type last.
    if (cell.data(data::DataSource::IsNullRole).toBool()) {
        box.kind = Kind::Null;
    } else if (typed.isValid()) {
        box.kind = Kind::Text;
        box.text = typed.toString();
    } else if (value.typeId() == QMetaType::QByteArray) {
        box.kind = Kind::Bytes;
        box.isBlob = true;
        box.bytes = value.toByteArray();
    } else if (value.typeId() == QMetaType::QString) {
        // Text is judged by its stored bytes, because a QString no longer shows what failed to
        // decode. The bytes 61 FF are not valid UTF-8 and make the cell Kind::Bytes, though isBlob
        // is not set.
        box.bytes = cell.data(data::DataSource::BytesRole).toByteArray();
        // Not UTF-8, as the cell editor judges it (textHoldsExactly): shown as its bytes.
        box.kind = QByteArrayView(box.bytes).isValidUtf8() ? Kind::Text : Kind::Bytes;
        box.text = value.toString();
    } else {
        box.kind = Kind::Text;
        box.text = cell.data(Qt::EditRole).toString();
        if (value.typeId() == QMetaType::Double)
            box.numberKind = QStringLiteral("實數");
        else if (value.typeId() == QMetaType::LongLong)
            box.numberKind = QStringLiteral("整數");
    }
    box.loadsBytes = editor.takesBytes(row, column);
    if (!editor.takesValue(row, column))
        box.readOnlyReason = editor.readOnlyReason(row, column);
    return box;
}

} // namespace

bool GridValueBox::canOpen() const { return sourceCell(grid_, grid_->model_).valid(); }

bool GridValueBox::takesOnlyWholeValues() const
{
    const SourceCell cell = sourceCell(grid_, grid_->model_);
    // True where the editor accepts a value for the cell but refuses typing.
    return cell.valid() && cell.editor->takesValue(cell.index.row(), cell.index.column()) &&
           !cell.editor->takesTyping(cell.index.row(), cell.index.column());
}

void GridValueBox::open()
{
    grid_->commitEditor(); // what was typed shows in the box
    // Looked up after the commit, so that the box is filled from the values as they stand then.
    const SourceCell cell = sourceCell(grid_, grid_->model_);
    if (!cell.valid())
        return;
    data::RowEditor &editor = *cell.editor;
    const int row = cell.index.row(), column = cell.index.column();
    ui::ValueBox box(boxCell(cell.index, editor), grid_->window());
    // The captured references hold because exec() returns before these locals go.
    box.onAccept([&] { write(box, editor, row, column); });
    box.exec();
    // The grid takes the keys back from the closed box.
    grid_->window()->activateWindow();
    grid_->setFocus();
}

// While the box still stands, so that a failure's message stands over it.
void GridValueBox::write(const ui::ValueBox &box, data::RowEditor &editor, int row, int column)
{
    // Stays false when the editor refuses the value, and then nothing is posted.
    bool given = false;
    switch (box.change()) {
    case ui::ValueBox::Change::None: return;
    case ui::ValueBox::Change::Bytes:
        // The string carries its length, so zero bytes within the value are kept.
        given = editor.setValue(row, column, data::Value::fromBlob(box.bytes().toStdString()));
        break;
    case ui::ValueBox::Change::Text:
        // As typed into the cell, where it could be; else the text whole.
        if (editor.takesTyping(row, column)) {
            given = editor.setText(row, column, box.text());
        } else {
            const QByteArray utf8 = box.text().toUtf8();
            given = editor.setValue(row, column, data::Value::fromText(utf8.toStdString()));
        }
        break;
    }
    if (given && editor.rowState(row) != data::RowEditor::RowState::Insert)
        grid_->editing_.post();
}
