// The grid's context menu.
#include "ui/DBGrid.h"

#include "ui/GridModel.h"
#include "data/query/DataSource.h"

#include <QContextMenuEvent>
#include <QMenu>

// What each entry allows is settled once, as the menu is built, so a menu has to be made anew for
// each showing. The menu belongs to parent, while its actions call back into this grid.
QMenu *DBGrid::makeContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    const bool anything = model_ && hasRows();
    QAction *copy = menu->addAction(QStringLiteral("複製"), this, [this] { copySelection(false); });
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    copy->setEnabled(anything);
    QAction *withTitles = menu->addAction(QStringLiteral("複製含欄位名"), this, [this] { copySelection(true); });
    withTitles->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    withTitles->setEnabled(anything);
    QAction *exportCsv = menu->addAction(QStringLiteral("匯出 CSV…"), this, [this] { exportCsvAsked(); });
    // Fields are enough here, rows are not needed: a result with no rows still exports its titles.
    exportCsv->setEnabled(model_ && model_->source()->columnCount() > 0);
    menu->addSeparator();
    QAction *setNull = menu->addAction(QStringLiteral("設為 NULL"), this, [this] { setCurrentNull(); });
    setNull->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    setNull->setEnabled(currentCellTakesNull());
    return menu;
}

void DBGrid::contextMenuEvent(QContextMenuEvent *event)
{
    if (!model_)
        return;
    // A right click outside the block takes the current cell there first.
    const QModelIndex at = indexAt(event->pos());
    // Opened from the keyboard, the menu leaves the selection as it is, wherever the event's
    // position falls.
    if (event->reason() == QContextMenuEvent::Mouse && at.isValid() && !selectionModel()->isSelected(at))
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    QMenu *menu = makeContextMenu(this);
    // popup() returns at once, so the menu deletes itself on closing; otherwise each one would
    // stay with the grid as its parent.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
