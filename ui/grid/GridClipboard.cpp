#include "ui/grid/GridClipboard.h"

#include "data/query/DataSource.h"
#include "data/export/SaveFile.h"
#include "data/export/TableText.h"
#include "ui/grid/DBGrid.h"
#include "ui/FileDialogs.h"
#include "ui/grid/GridModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>

#include <algorithm>

QList<int> GridClipboard::inGridOrder(QList<int> columns) const
{
    const QHeaderView *header = grid_->horizontalHeader();
    columns.removeIf([header](int c) { return header->isSectionHidden(c); });
    std::sort(columns.begin(), columns.end(),
              [header](int a, int b) { return header->visualIndex(a) < header->visualIndex(b); });
    return columns;
}

// The selection is one block; with moved columns Qt keeps it as several
// ranges, one per run of columns.
GridClipboard::Block GridClipboard::selectedBlock() const
{
    Block block;
    const GridModel *model = grid_->model_;
    if (!model || !grid_->hasRows())
        return block;
    if (grid_->wholeSelected_)
        return wholeResult();
    const int start = model->rangeStart();
    QList<int> columns;
    const QItemSelection selection = grid_->selectionModel()->selection();
    if (selection.isEmpty()) {
        const QModelIndex current = grid_->currentIndex();
        if (!current.isValid())
            return block;
        block.top = block.bottom = start + current.row();
        columns << current.column();
    } else {
        block.top = model->allRows();
        for (const QItemSelectionRange &range : selection) {
            block.top = qMin(block.top, start + range.top());
            block.bottom = qMax(block.bottom, start + range.bottom());
            for (int c = range.left(); c <= range.right(); ++c)
                if (!columns.contains(c))
                    columns << c;
        }
    }
    block.columns = inGridOrder(columns);
    return block;
}

GridClipboard::Block GridClipboard::wholeResult() const
{
    Block block;
    const GridModel *model = grid_->model_;
    if (!model)
        return block;
    block.bottom = model->allRows() - 1;
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c)
        columns << c;
    block.columns = inGridOrder(columns);
    return block;
}

// Each value as a text that reads back as itself (a REAL with its point, a
// blob in hex, a text as stored), the typed text of a row being edited; NULL
// as empty.
QList<QStringList> GridClipboard::textOf(const Block &block, bool withTitles) const
{
    const GridModel *model = grid_->model_;
    QList<QStringList> rows;
    if (withTitles) {
        QStringList titles;
        for (int c : block.columns)
            titles << model->headerData(c, Qt::Horizontal).toString();
        rows << titles;
    }
    for (int r = block.top; r <= block.bottom; ++r) {
        QStringList cells;
        cells.reserve(block.columns.size());
        for (int c : block.columns)
            cells << model->anyRowData(r, c, Qt::EditRole).toString();
        rows << cells;
    }
    return rows;
}

void GridClipboard::copySelection(bool withTitles) const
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

QString GridClipboard::exportCsv(const QString &path) const
{
    grid_->readWholeResult();
    return data::saveFile(path, data::tabletext::csvFileBytes(textOf(wholeResult(), true)));
}

void GridClipboard::exportCsvAsked() const
{
    const QString path = ui::askFileToSave(grid_, QStringLiteral("匯出 CSV"), QStringLiteral("CSV 檔案 (*.csv)"),
                                           QStringLiteral("csv"), QStringLiteral("查詢結果.csv"));
    if (path.isEmpty())
        return;
    const QString failure = exportCsv(path);
    if (!failure.isEmpty())
        grid_->report(failure);
}
