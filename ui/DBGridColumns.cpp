// The grid's column layout: the definitions that the window's handlers
// build, applied to the view's sections (widths, hidden columns, order).
#include "ui/DBGrid.h"

#include "ui/ArrivalPacer.h"

#include "ui/CellLook.h"
#include "ui/CellText.h"
#include "data/query/DataSource.h"
#include "ui/GridModel.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScopedValueRollback>

namespace {
constexpr int kCellPadding = 8;
constexpr int kMaxDefaultWidth = 320;
} // namespace

const ColumnLayout &DBGrid::columnDefinitions() const
{
    static const ColumnLayout none;
    return model_ ? model_->layout() : none;
}

void DBGrid::clearColumns()
{
    changeLayout([this] { model_->setLayout({}); });
}

int DBGrid::addColumn()
{
    int column = -1;
    changeLayout([&] {
        column = model_->appendColumn();
        applyColumn(column);
    });
    return column;
}

void DBGrid::setColumnFieldName(int column, const QString &fieldName)
{
    if (column < 0 || column >= columnDefinitions().size())
        return;
    changeLayout([&] {
        model_->setColumnFieldName(column, fieldName);
        applyColumn(column);
    });
}

void DBGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= columnDefinitions().size())
        return;
    changeLayout([&] {
        model_->setColumnVisible(column, visible);
        const QScopedValueRollback<bool> sizing(sizingColumns_, true);
        setColumnHidden(column, !visible);
    });
}

// A change of the layout keeps the current record, which a reset of the
// model would otherwise lose, and keeps the current cell off hidden columns.
template <typename F> void DBGrid::changeLayout(F &&change)
{
    if (!model_)
        return;
    const QModelIndex current = currentIndex();
    const int record = model_->sourceRow(current.row()); // a new layout ends a sort
    change();
    // A reset ends a sort: the record's row may lie beyond the window.
    const int row = model_->viewRow(record);
    if (current.isValid() && !currentIndex().isValid() && (row < 0 || row >= model_->rowCount()))
        model_->moveRange(model_->rangeStart() + row - model_->rowCount() / 2);
    keepCurrent(model_->viewRow(record), current.column());
    updateIndicator();
}

void DBGrid::layoutApplied(bool newResult)
{
    if (!model_)
        return;
    // The header keeps its sections' order through a reset of the same
    // number of columns; the layout's order is the one to show.
    QHeaderView *header = horizontalHeader();
    {
        const QScopedValueRollback<bool> sizing(sizingColumns_, true);
        for (int c = 0; c < model_->columnCount(); ++c)
            if (header->visualIndex(c) != c)
                header->moveSection(header->visualIndex(c), c);
    }
    for (int c = 0; c < model_->columnCount(); ++c)
        applyColumn(c);
    // An opened result starts on its first record, as a data set does.
    if (newResult)
        keepCurrent(0, 0);
    updateIndicator();
}

// Width and hidden state of one column from its definition: the user's
// width if there is one, else the default.
void DBGrid::applyColumn(int column)
{
    const ColumnLayout &layout = model_->layout();
    const GridColumn *definition = column < layout.size() ? &layout.at(column) : nullptr;
    const QScopedValueRollback<bool> sizing(sizingColumns_, true);
    const int dragged = definition ? definition->draggedWidth : -1;
    const bool hidden = definition && !definition->visible;
    widthFromTitle_.resize(std::size_t(model_->columnCount()), false);
    // Measuring rows costs text shaping for each cell: only the columns in
    // sight are measured now. A hidden section keeps the width for when it
    // shows again.
    const bool outOfSight = hidden || columnViewportPosition(column) >= viewport()->width();
    widthFromTitle_[std::size_t(column)] = dragged < 0 && outOfSight;
    setColumnWidth(column, dragged >= 0 ? dragged : outOfSight ? titleWidth(column) : defaultWidth(column));
    setColumnHidden(column, hidden);
}

// The columns that have come into sight get their width from their rows.
// Wider columns may push the current cell out of sight again: it is brought
// back, and the columns that this shows are sized in turn.
void DBGrid::sizeShownColumns()
{
    if (!model_ || sizingColumns_)
        return;
    const QScopedValueRollback<bool> sizing(sizingColumns_, true);
    const QHeaderView *header = horizontalHeader();
    const QModelIndex current = currentIndex();
    const bool currentInSight = current.isValid() && viewport()->rect().contains(visualRect(current));
    for (bool sized = true; sized;) {
        sized = false;
        const int right = viewport()->width();
        for (int v = 0; v < header->count(); ++v) {
            const int c = header->logicalIndex(v);
            if (std::size_t(c) >= widthFromTitle_.size() || !widthFromTitle_[std::size_t(c)] || isColumnHidden(c))
                continue;
            const int x = columnViewportPosition(c);
            if (x >= right)
                break;
            if (x + columnWidth(c) <= 0)
                continue;
            widthFromTitle_[std::size_t(c)] = false;
            setColumnWidth(c, defaultWidth(c));
            sized = true;
        }
        if (!sized)
            break;
        QTableView::updateGeometries(); // the scroll bar's range for the new widths
        if (currentInSight && !viewport()->rect().contains(visualRect(current)))
            scrollTo(current);
    }
}

void DBGrid::updateGeometries()
{
    if (pacer_->defersLayout())
        return;
    QTableView::updateGeometries();
    sizeShownColumns();
    placeWholeBar();
}

void DBGrid::keepCurrent(int row, int column)
{
    if (!hasRows())
        return;
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
        row = current.row();
        column = current.column();
    }
    const int visible = visibleColumnNear(column);
    if (visible < 0 || (current.isValid() && visible == column))
        return;
    if (row < 0 || row >= model_->rowCount())
        row = 0;
    selectionModel()->setCurrentIndex(model_->index(row, visible), QItemSelectionModel::NoUpdate);
    if (!current.isValid())
        scrollTo(currentIndex());
}

// The column itself if it shows, else the next one that shows, else the
// nearest one before it; -1 when none shows.
int DBGrid::visibleColumnNear(int column) const
{
    const int count = model_->columnCount();
    if (count == 0)
        return -1;
    column = qBound(0, column, count - 1);
    for (int c = column; c < count; ++c)
        if (!isColumnHidden(c))
            return c;
    for (int c = column - 1; c >= 0; --c)
        if (!isColumnHidden(c))
            return c;
    return -1;
}

int DBGrid::defaultWidth(int column) const
{
    if (model_->sourceColumn(column) < 0)
        return kBlankColumnWidth;
    // The title and the first screen of rows only: a width from every row
    // would read every row.
    int width = titleWidth(column) - kCellPadding;
    const int firstScreen = qMin(model_->rowCount(), viewport()->height() / qMax(1, verticalHeader()->defaultSectionSize()) + 1);
    // A long text is measured only as far as it could show; a NULL as it shows.
    int nullWidth = -1;
    for (int row = 0; row < firstScreen; ++row) {
        const QModelIndex cell = model_->index(row, column);
        if (!cell.data(data::DataSource::IsNullRole).toBool()) {
            width = qMax(width, singleLineWidth(fontMetrics(), shownPart(cell.data().toString(), kMaxDefaultWidth)));
        } else if (nullWidth < 0) {
            nullWidth = QFontMetrics(cellLook::nullFont(font())).horizontalAdvance(QString::fromUtf16(kNullText));
            width = qMax(width, nullWidth);
        }
    }
    return qMin(width + kCellPadding, kMaxDefaultWidth);
}

void DBGrid::loadFonts() const
{
    const QFont nullFont = cellLook::nullFont(font());
    // A font is loaded for each script it draws: Latin, digits, Han, and
    // with it the ideographs a cell's width is measured by. The glyphs of
    // numbers and dates are drawn once, into the cache.
    QImage scratch(8, 8, QImage::Format_RGB32);
    QPainter painter(&scratch);
    for (const QFont &f : {font(), nullFont, horizontalHeader()->font()}) {
        QFontMetrics(f).horizontalAdvance(QStringLiteral("(NULL) 0.5 訂單 ") + QString::fromUtf16(kIdeographSamples));
        painter.setFont(f);
        painter.drawText(QPoint(0, 0), f.italic() ? QString::fromUtf16(kNullText) : QStringLiteral("0123456789-.:"));
    }
}

int DBGrid::titleWidth(int column) const
{
    const QFontMetrics titleMetrics(horizontalHeader()->font());
    const int width = singleLineWidth(titleMetrics, model_->headerData(column, Qt::Horizontal).toString());
    return qMin(width + kCellPadding, kMaxDefaultWidth);
}

void DBGrid::columnResized(int column, int, int newSize)
{
    if (sizingColumns_ || !model_)
        return;
    if (std::size_t(column) < widthFromTitle_.size())
        widthFromTitle_[std::size_t(column)] = false;
    // A wider column may push others out of sight, a narrower one bring them in.
    sizeShownColumns();
    if (column >= model_->layout().size())
        return;
    // Kept in the layout so that a later query keeps the user's width.
    model_->setDraggedWidth(column, newSize);
}

void DBGrid::columnMoved(int, int, int newVisual)
{
    if (sizingColumns_ || !model_ || model_->layout().isEmpty())
        return;
    // In a custom layout the user's move is the layout's own, so that it
    // outlives later queries; the next rebuild puts the list's order back.
    // The default layout is remade with each result, and the move with it.
    const QHeaderView *header = horizontalHeader();
    ColumnLayout moved;
    for (int v = 0; v < header->count(); ++v)
        moved << model_->layout().at(header->logicalIndex(v));
    const QModelIndex current = currentIndex();
    const int currentColumn = current.isValid() ? header->visualIndex(current.column()) : newVisual;
    model_->setLayout(moved);
    keepCurrent(current.row(), currentColumn);
    updateIndicator();
}
