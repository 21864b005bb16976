#include "ui/DBGrid.h"

#include "ui/GridModel.h"
#include "ui/RecordIndicator.h"

#include <QHeaderView>
#include <QScrollBar>

namespace {
constexpr int kCellPadding = 8;
constexpr int kMaxDefaultWidth = 320;
} // namespace

DBGrid::DBGrid(QWidget *parent)
    : QTableView(parent), indicator_(new RecordIndicator(this))
{
    setVerticalHeader(indicator_);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setMinimumSectionSize(0);
    // A fixed row height from the font: sizing rows to their contents would
    // read every row.
    const int rowHeight = fontMetrics().height() + 3;
    indicator_->setMinimumSectionSize(rowHeight);
    indicator_->setDefaultSectionSize(rowHeight);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &DBGrid::columnResized);
}

void DBGrid::setDataSource(data::DataSource *source)
{
    delete model_;
    model_ = new GridModel(source, this);
    setModel(model_);
    connect(model_, &GridModel::layoutApplied, this, &DBGrid::layoutApplied);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                indicator_->setCurrentRow(model_->hasRows() ? current.row() : -1);
            });
    layoutApplied();
}

const ColumnLayout &DBGrid::columnDefinitions() const
{
    static const ColumnLayout none;
    return model_ ? model_->layout() : none;
}

void DBGrid::clearColumns() { applyLayout({}); }

int DBGrid::addColumn()
{
    ColumnLayout layout = columnDefinitions();
    layout << GridColumn{};
    applyLayout(layout);
    return int(layout.size()) - 1;
}

void DBGrid::setColumnFieldName(int column, const QString &fieldName)
{
    ColumnLayout layout = columnDefinitions();
    if (column < 0 || column >= layout.size())
        return;
    layout[column].fieldName = fieldName;
    applyLayout(layout);
}

void DBGrid::setColumnVisible(int column, bool visible)
{
    ColumnLayout layout = columnDefinitions();
    if (column < 0 || column >= layout.size())
        return;
    layout[column].visible = visible;
    applyLayout(layout);
}

void DBGrid::applyLayout(const ColumnLayout &layout)
{
    if (model_)
        model_->setLayout(layout);
}

void DBGrid::layoutApplied()
{
    if (!model_)
        return;
    QHeaderView *header = horizontalHeader();
    const ColumnLayout &layout = model_->layout();
    sizingColumns_ = true;
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (header->visualIndex(c) != c)
            header->moveSection(header->visualIndex(c), c);
        const bool hidden = c < layout.size() && !layout.at(c).visible;
        setColumnHidden(c, hidden);
        if (!hidden) {
            const int dragged = c < layout.size() ? layout.at(c).draggedWidth : -1;
            setColumnWidth(c, dragged >= 0 ? dragged : defaultWidth(c));
        }
    }
    sizingColumns_ = false;
    // An opened result starts on its first record, as a data set does.
    if (model_->hasRows() && !currentIndex().isValid()) {
        for (int c = 0; c < model_->columnCount(); ++c) {
            if (!isColumnHidden(c)) {
                selectionModel()->setCurrentIndex(model_->index(0, c), QItemSelectionModel::NoUpdate);
                break;
            }
        }
    }
    const QModelIndex current = currentIndex();
    indicator_->setCurrentRow(model_->hasRows() && current.isValid() ? current.row() : -1);
}

int DBGrid::defaultWidth(int column) const
{
    if (model_->sourceColumn(column) < 0)
        return kBlankColumnWidth;
    // The title and the first screen of rows only: a width from every row
    // would read every row.
    const QFontMetrics titleMetrics(horizontalHeader()->font());
    int width = titleMetrics.horizontalAdvance(model_->headerData(column, Qt::Horizontal).toString());
    const int firstScreen = qMin(model_->rowCount(), viewport()->height() / qMax(1, indicator_->defaultSectionSize()) + 1);
    for (int row = 0; row < firstScreen; ++row)
        width = qMax(width, fontMetrics().horizontalAdvance(model_->index(row, column).data().toString()));
    return qMin(width + kCellPadding, kMaxDefaultWidth);
}

void DBGrid::columnResized(int column, int, int newSize)
{
    if (sizingColumns_ || !model_ || column >= model_->layout().size())
        return;
    // Kept in the layout so that a later query keeps the user's width.
    model_->setDraggedWidth(column, newSize);
}
