#include "ui/grid/GridClipboard.h"

#include "data/query/DataSource.h"
#include "data/export/CsvFile.h"
#include "data/export/TableText.h"
#include "data/query/Query.h"
#include "data/store/RowStore.h"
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
// as empty. Built row by row: a copy of the whole result holds its texts only.
void GridClipboard::copySelection(bool withTitles) const
{
    const Block block = selectedBlock();
    if (block.columns.isEmpty() || block.bottom < block.top)
        return;
    const GridModel *model = grid_->model_;
    data::tabletext::ClipboardText text(withTitles);
    if (withTitles) {
        for (int c : block.columns)
            text.addCell(model->headerData(c, Qt::Horizontal).toString());
        text.endRow();
    }
    for (int r = block.top; r <= block.bottom; ++r) {
        for (int c : block.columns)
            text.addCell(model->anyRowData(r, c, Qt::EditRole).toString());
        text.endRow();
    }
    auto *mime = new QMimeData;
    mime->setText(text.tabSeparated());
    mime->setHtml(text.html());
    QApplication::clipboard()->setMimeData(mime);
}

// Streamed: the rows go into the file as they reach the result, those there
// first, then each batch as it is read. Until a sort the grid's rows are the
// result's, in its order; a sorted grid holds every row already.
QString GridClipboard::exportCsv(const QString &path) const
{
    data::CsvFile csv(path);
    const GridModel *model = grid_->model_;
    if (!model)
        return csv.finish();
    const QList<int> columns = wholeResult().columns;
    std::vector<int> fields;
    for (int c : columns) {
        csv.addText(model->headerData(c, Qt::Horizontal).toString());
        fields.push_back(model->sourceColumn(c));
    }
    csv.endRow();
    data::DataSource *source = model->source();
    const data::Result *result = source->query()->result();
    if (!result)
        return csv.finish();
    const bool sorted = model->isSorted();
    std::vector<data::CellView> cells;
    std::size_t written = 0;
    const auto writeUpTo = [&](std::size_t end) {
        for (; written < end && !csv.failed(); ++written) {
            const int row = sorted ? model->anySourceRow(int(written)) : int(written);
            result->rows().cells(std::size_t(row), cells);
            for (const int field : fields) {
                if (field < 0)
                    csv.addText({});
                else if (const QString *typed = result->editor().typedText(row, field))
                    csv.addText(*typed);
                else
                    csv.addCell(cells[std::size_t(field)]);
            }
            csv.endRow();
        }
    };
    if (sorted) {
        writeUpTo(std::size_t(model->allRows()));
        return csv.finish();
    }
    const auto inStore = [&] { return result->rows().rowCount(); };
    writeUpTo(inStore());
    source->readRest([&] { writeUpTo(inStore()); });
    writeUpTo(inStore());
    return csv.finish();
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
