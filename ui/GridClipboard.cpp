// Taking cells out of the grid: the selected block to the clipboard, the
// whole result to a CSV file, and a cell set to NULL.
#include "ui/DBGrid.h"

#include "data/query/DataSource.h"
#include "data/editing/RowEditor.h"
#include "data/export/SaveFile.h"
#include "data/export/TableText.h"
#include "ui/GridModel.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>

#include <algorithm>

struct DBGrid::Block {
    int top = 0; // rows of the whole result
    int bottom = -1;
    QList<int> columns; // grid columns, visible ones, in the grid's order
};

namespace {

QList<int> inGridOrder(const QHeaderView *header, QList<int> columns)
{
    columns.removeIf([header](int c) { return header->isSectionHidden(c); });
    std::sort(columns.begin(), columns.end(),
              [header](int a, int b) { return header->visualIndex(a) < header->visualIndex(b); });
    return columns;
}

} // namespace

// The selection is one block; with moved columns Qt keeps it as several
// ranges, one per run of columns.
DBGrid::Block DBGrid::selectedBlock() const
{
    Block block;
    if (!model_ || !hasRows())
        return block;
    if (wholeSelected_)
        return wholeResult();
    const int start = model_->rangeStart();
    QList<int> columns;
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty()) {
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return block;
        block.top = block.bottom = start + current.row();
        columns << current.column();
    } else {
        block.top = model_->allRows();
        for (const QItemSelectionRange &range : selection) {
            block.top = qMin(block.top, start + range.top());
            block.bottom = qMax(block.bottom, start + range.bottom());
            for (int c = range.left(); c <= range.right(); ++c)
                if (!columns.contains(c))
                    columns << c;
        }
    }
    block.columns = inGridOrder(horizontalHeader(), columns);
    return block;
}

DBGrid::Block DBGrid::wholeResult() const
{
    Block block;
    if (!model_)
        return block;
    block.bottom = model_->allRows() - 1;
    QList<int> columns;
    for (int c = 0; c < model_->columnCount(); ++c)
        columns << c;
    block.columns = inGridOrder(horizontalHeader(), columns);
    return block;
}

// Each value as a text that reads back as itself (a REAL with its point, a
// blob in hex, a text as stored), the typed text of a row being edited; NULL
// as empty.
QList<QStringList> DBGrid::textOf(const Block &block, bool withTitles) const
{
    QList<QStringList> rows;
    if (withTitles) {
        QStringList titles;
        for (int c : block.columns)
            titles << model_->headerData(c, Qt::Horizontal).toString();
        rows << titles;
    }
    for (int r = block.top; r <= block.bottom; ++r) {
        QStringList cells;
        cells.reserve(block.columns.size());
        for (int c : block.columns)
            cells << model_->anyRowData(r, c, Qt::EditRole).toString();
        rows << cells;
    }
    return rows;
}

void DBGrid::copySelection(bool withTitles)
{
    const Block block = selectedBlock();
    if (block.columns.isEmpty() || block.bottom < block.top)
        return;
    const QList<QStringList> rows = textOf(block, withTitles);
    auto *mime = new QMimeData;
    mime->setText(data::tabletext::tabSeparated(rows));
    mime->setHtml(data::tabletext::htmlTable(rows, withTitles));
    QApplication::clipboard()->setMimeData(mime);
}

QString DBGrid::exportCsv(const QString &path)
{
    readWholeResult();
    return data::saveFile(path, data::tabletext::csvFileBytes(textOf(wholeResult(), true)));
}

// A name typed without a suffix gets ".csv" once the dialog has checked the
// name as typed, so a dialog's own question about replacing a file may miss
// the file written. The question is ours, about that file; "no" goes back to
// the dialog.
void DBGrid::exportCsvAsked()
{
    QFileDialog dialog(this, QStringLiteral("匯出 CSV"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("CSV 檔案 (*.csv)"));
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(QStringLiteral("查詢結果.csv"));
    QString path;
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        path = dialog.selectedFiles().constFirst();
        if (!QFileInfo(path).fileName().contains(QLatin1Char('.')))
            path += QStringLiteral(".csv");
        if (!QFileInfo::exists(path) || ui::confirmReplaceFile(this, path))
            break;
        dialog.selectFile(path);
    }
    const QString failure = exportCsv(path);
    if (!failure.isEmpty())
        report(failure);
}

bool DBGrid::currentCellTakesNull() const
{
    const data::RowEditor *e = editor();
    const QModelIndex current = currentIndex();
    if (!e || !current.isValid() || !hasRows())
        return false;
    const int column = model_->sourceColumn(current.column());
    return column >= 0 && e->takesNull(column) && !e->isGone(model_->sourceRow(current.row()));
}

// As typing does, the cell's change puts the row into editing; an open cell
// editor's text gives way to the NULL.
bool DBGrid::setCurrentNull()
{
    if (!currentCellTakesNull())
        return false;
    const QModelIndex current = currentIndex();
    if (state() == EditingState)
        if (QWidget *cellEditor = indexWidget(current))
            closeEditor(cellEditor, QAbstractItemDelegate::RevertModelCache);
    const int row = model_->sourceRow(current.row());
    if (editingRow() >= 0 && editingRow() != current.row())
        return false;
    return editor()->setNull(row, model_->sourceColumn(current.column()));
}
