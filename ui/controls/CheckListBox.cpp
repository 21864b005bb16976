#include "ui/controls/CheckListBox.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

ListIndexError::ListIndexError(int index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")")
{
}

// Marks a change made through the API: the selection it leaves is not the
// user's doing and raises no entryClicked().
class CheckListBox::ProgramChange {
public:
    explicit ProgramChange(CheckListBox *list)
        : list_(list)
    {
        ++list_->programChanges_;
    }
    ~ProgramChange()
    {
        if (--list_->programChanges_ == 0)
            list_->reported_ = list_->selectedIndex();
    }
    ProgramChange(const ProgramChange &) = delete;
    ProgramChange &operator=(const ProgramChange &) = delete;

private:
    CheckListBox *list_;
};

CheckListBox::CheckListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    // Every way the user can move the selection ends up here: clicks, drags,
    // arrow and page keys, type-to-find.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &CheckListBox::selectionMoved);
}

QListWidgetItem *CheckListBox::checkedItem(int index) const
{
    QListWidgetItem *it = item(index);
    if (!it)
        throw ListIndexError(index);
    return it;
}

QString CheckListBox::entryText(int index) const { return checkedItem(index)->text(); }

bool CheckListBox::isChecked(int index) const { return checkedItem(index)->checkState() == Qt::Checked; }

void CheckListBox::setChecked(int index, bool checked)
{
    ProgramChange change(this);
    checkedItem(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CheckListBox::addEntry(const QString &text)
{
    ProgramChange change(this);
    auto *it = new QListWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    it->setSizeHint(QSize(0, entryHeight_));
    addItem(it);
}

void CheckListBox::clearEntries()
{
    ProgramChange change(this);
    clear();
}

// The selection, not the current index: the view makes a current index when
// it gets the focus, and that selects nothing.
int CheckListBox::selectedIndex() const
{
    const QList<QListWidgetItem *> items = selectedItems();
    return items.isEmpty() ? -1 : row(items.first());
}

void CheckListBox::setSelectedIndex(int index)
{
    ProgramChange change(this);
    if (index < 0) {
        clearSelection();
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void CheckListBox::exchange(int a, int b)
{
    QListWidgetItem *first = checkedItem(a);
    QListWidgetItem *second = checkedItem(b);
    if (a == b)
        return;
    ProgramChange change(this);
    const QString text = first->text();
    const Qt::CheckState tick = first->checkState();
    first->setText(second->text());
    first->setCheckState(second->checkState());
    second->setText(text);
    second->setCheckState(tick);
}

void CheckListBox::setEntryHeight(int pixels)
{
    entryHeight_ = pixels;
    for (int i = 0; i < count(); ++i)
        item(i)->setSizeHint(QSize(0, pixels));
}

QRect CheckListBox::checkBoxRect(int index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualItemRect(checkedItem(index));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void CheckListBox::selectionMoved()
{
    if (programChanges_ > 0)
        return;
    const int now = selectedIndex();
    if (now == reported_)
        return;
    reported_ = now;
    emit entryClicked();
}

QItemSelectionModel::SelectionFlags CheckListBox::selectionCommand(const QModelIndex &index,
                                                                   const QEvent *event) const
{
    // One entry stays selected: Ctrl+click or Ctrl+Space do not take it away.
    const QItemSelectionModel::SelectionFlags flags = QListWidget::selectionCommand(index, event);
    return flags.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::NoUpdate : flags;
}

void CheckListBox::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier)
            break;
        event->accept();
        emit returnPressed();
        return;
    case Qt::Key_Space:
    case Qt::Key_Select: {
        // The selected entry's tick, not that of the view's current index.
        event->accept();
        const int selected = selectedIndex();
        if (selected >= 0 && mods == Qt::NoModifier)
            item(selected)->setCheckState(isChecked(selected) ? Qt::Unchecked : Qt::Checked);
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // One column: left and right step like up and down.
        QKeyEvent step(event->type(), event->key() == Qt::Key_Left ? Qt::Key_Up : Qt::Key_Down, event->modifiers());
        keyPressEvent(&step);
        event->setAccepted(step.isAccepted());
        return;
    }
    default:
        break;
    }
    QListWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The view does not move onto the current index it made at focus-in,
        // so Home or Up there would select nothing.
        if (selectedIndex() < 0 && currentIndex().isValid())
            setCurrentIndex(currentIndex());
        break;
    default:
        break;
    }
}

void CheckListBox::mousePressEvent(QMouseEvent *event)
{
    // The view lets a press on a check box only tick; here it selects too.
    if (event->button() == Qt::LeftButton) {
        QListWidgetItem *it = itemAt(event->position().toPoint());
        if (it && checkBoxRect(row(it)).contains(event->position().toPoint()))
            setCurrentItem(it, QItemSelectionModel::ClearAndSelect);
    }
    QListWidget::mousePressEvent(event);
}
