#include "ui/grid/GridFind.h"

#include "data/editing/RowEditor.h"
#include "data/export/ValueText.h"
#include "data/query/DataSource.h"
#include "data/query/Query.h"
#include "data/query/Result.h"
#include "data/query/ValueFinder.h"
#include "ui/grid/DBGrid.h"
#include "ui/grid/FindBox.h"
#include "ui/grid/GridModel.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>

#include <utility>
#include <vector>

void GridFind::follow(data::DataSource *source)
{
    QObject::connect(source, &data::DataSource::fullyRead, grid_, [this] { sourceFullyRead(); });
    QObject::connect(source, &QAbstractItemModel::modelAboutToBeReset, grid_, [this] { forget(); });
}

void GridFind::makeBox()
{
    if (box_)
        return;
    box_ = new FindBox(grid_->window());
    QObject::connect(box_, &FindBox::findRequested, grid_, [this](bool forward) { find(boxRequest(), forward); });
    // Beside the window at the grid's top, where it hides nothing; where the
    // screen has no room there, in the grid's bottom right corner, which shows
    // the fewest rows (a match is scrolled into sight above it).
    box_->adjustSize();
    const QRect frame = box_->frameGeometry();
    const QPoint top = grid_->mapToGlobal(QPoint(0, 0));
    QPoint place(grid_->window()->frameGeometry().right() + 8, top.y());
    const QScreen *screen = grid_->screen();
    if (!screen || !screen->availableGeometry().contains(QRect(place, frame.size()))) {
        const QPoint corner = grid_->mapToGlobal(QPoint(grid_->width(), grid_->height()));
        place = corner - QPoint(frame.width() + 24, frame.height() + 24);
    }
    box_->move(place);
}

void GridFind::openBox()
{
    makeBox();
    box_->open();
}

GridFind::Request GridFind::boxRequest() const
{
    return box_ ? Request{box_->text(), box_->caseSensitive(), box_->wholeCell()} : Request{};
}

void GridFind::findAgain(bool forward)
{
    const Request request = boxRequest();
    if (request.text.isEmpty())
        openBox();
    else
        find(request, forward);
}

// The whole result is searched, so the rest is read first; the source tells
// at once when there is nothing left to read.
void GridFind::find(const Request &request, bool forward)
{
    if (request.text.isEmpty() || !grid_->model_)
        return;
    pending_ = Pending{request, forward};
    grid_->model_->source()->readRestSoon();
}

void GridFind::sourceFullyRead()
{
    if (!pending_)
        return;
    const Pending pending = *pending_;
    pending_.reset();
    if (search(pending.request, pending.forward)) {
        if (box_)
            box_->say({});
        return;
    }
    makeBox();
    box_->say(QStringLiteral("找不到 「%1」").arg(pending.request.text));
    if (!box_->isVisible())
        box_->open();
}

bool GridFind::search(const Request &request, bool forward)
{
    GridModel *model = grid_->model_;
    const data::Result *result = model ? model->source()->query()->result() : nullptr;
    const int rows = model ? model->allRows() : 0;
    if (!result || rows == 0)
        return false;
    // The visible columns that show a field, in the grid's order.
    const QHeaderView *header = grid_->horizontalHeader();
    std::vector<std::pair<int, int>> columns; // grid column, field
    for (int v = 0; v < header->count(); ++v) {
        const int column = header->logicalIndex(v);
        if (!grid_->isColumnHidden(column) && model->sourceColumn(column) >= 0)
            columns.emplace_back(column, model->sourceColumn(column));
    }
    const int n = int(columns.size());
    if (n == 0)
        return false;
    // From the current cell, or from before the first (after the last) cell.
    const QModelIndex current = grid_->currentIndex();
    int row = forward ? 0 : rows - 1;
    int at = forward ? -1 : n;
    if (current.isValid()) {
        row = model->rangeStart() + current.row();
        for (int i = 0; i < n; ++i)
            if (columns[std::size_t(i)].first == current.column())
                at = i;
    }

    const data::ValueFinder finder(request.text, request.caseSensitive, request.wholeCell);
    const data::RowStore &store = result->rows();
    // The row being edited shows what was typed into it.
    const data::RowEditor &editor = result->editor();
    const int editRow = editor.isEditing() ? editor.editingRow() : -1;
    const auto matches = [&](int sourceRow, int field) {
        if (sourceRow == editRow) {
            if (const QString *typed = editor.typedText(sourceRow, field)) {
                const QByteArray utf8 = typed->toUtf8();
                return finder.matchesText(std::string_view(utf8.constData(), std::size_t(utf8.size())));
            }
            if (const data::Value *given = editor.givenValue(sourceRow, field))
                return finder.matches(data::viewOf(*given));
        }
        return finder.matches(store.cell(std::size_t(sourceRow), std::size_t(field)));
    };

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    int sourceRow = model->gridSourceRow(row);
    bool found = false;
    // Every cell once, the current one last.
    for (qint64 left = qint64(rows) * n; left > 0 && !found; --left) {
        if (forward && ++at == n) {
            at = 0;
            row = row + 1 == rows ? 0 : row + 1;
            sourceRow = model->gridSourceRow(row);
        } else if (!forward && --at < 0) {
            at = n - 1;
            row = row == 0 ? rows - 1 : row - 1;
            sourceRow = model->gridSourceRow(row);
        }
        found = matches(sourceRow, columns[std::size_t(at)].second);
    }
    QGuiApplication::restoreOverrideCursor();
    return found && grid_->goToGridRow(row, columns[std::size_t(at)].first);
}
