#include "ui/ArrivalPacer.h"

#include "data/query/HugeResults.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

ArrivalPacer::ArrivalPacer(QTableView *view)
    : QObject(view), view_(view), manyRows_(data::huge::kManyRows)
{
    // Timers, not queued calls: a turn of the event loop between the steps,
    // in which it looks at its timers and input too.
    place_.setSingleShot(true);
    resume_.setSingleShot(true);
    connect(&place_, &QTimer::timeout, this, &ArrivalPacer::place);
    connect(&resume_, &QTimer::timeout, this, &ArrivalPacer::resume);
    sincePaint_.start();
}

void ArrivalPacer::follow(QAbstractItemModel *model)
{
    settled_ = nullptr;
    hold(false);
    if (!model)
        return;
    // Before the views take them: what they mark for painting then stays marked.
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) { rowsArrive(first, last); });
    // Anything else repaints the whole view at once anyway.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        settled_ = nullptr;
        hold(false);
    });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { hold(false); });
}

void ArrivalPacer::rowsArrive(int first, int last)
{
    // A row the editor adds is the user's to work on: shown at once.
    if (first == last) {
        hold(false);
        return;
    }
    const int rows = view_->verticalHeader()->count();
    if (rows < manyRows_ && !holding_)
        return;
    hold(true);
    // Rows placed before these arrived must be placed again.
    resume_.stop();
    // Placed when due, or once rows stop arriving: the read is over.
    const qint64 every = std::max(data::huge::kPaintEveryMs, rows / data::huge::kRowsPerMs);
    place_.start(int(std::clamp<qint64>(every - sincePaint_.elapsed(), 0, data::huge::kQuietMs)));
}

bool ArrivalPacer::defersLayout()
{
    layoutOwed_ = layoutOwed_ || holding_;
    return holding_;
}

void ArrivalPacer::whenSettled(std::function<void()> settled)
{
    if (!holding_) {
        settled_ = nullptr;
        settled();
        return;
    }
    settled_ = std::move(settled);
    // Someone waits for it: no pause before placing.
    if (place_.isActive())
        place_.start(0);
}

// Asking where a row is places them all.
void ArrivalPacer::place()
{
    QHeaderView *rows = view_->verticalHeader();
    if (rows->count() > 0)
        rows->sectionPosition(rows->count() - 1);
    resume_.start(0);
}

void ArrivalPacer::resume()
{
    const std::function<void()> settled = std::move(settled_);
    settled_ = nullptr;
    hold(false);
    if (settled)
        settled();
    // Now, before more rows arrive and the rows must be placed again.
    view_->viewport()->repaint();
    view_->verticalHeader()->viewport()->repaint();
}

void ArrivalPacer::hold(bool held)
{
    if (!held) {
        place_.stop();
        resume_.stop();
        sincePaint_.start();
    }
    if (held == holding_)
        return;
    holding_ = held;
    // The cells and the record indicator; the scroll bar follows with the layout.
    view_->viewport()->setUpdatesEnabled(!held);
    view_->verticalHeader()->setUpdatesEnabled(!held);
    if (!held && layoutOwed_) {
        layoutOwed_ = false;
        view_->doItemsLayout();
    }
}
