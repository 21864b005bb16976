/*
 * A list of tickable entries addressed by row number, where a bad row number throws ListIndexError
 * from the tick, text and exchange calls. Key and mouse presses pass through one wrapper that
 * compares the selected row before and after, so entryClicked reports the user's changes and not
 * those made through setSelectedIndex.
 */
#include "ui/CheckListBox.h"

#include <QKeyEvent>

ListIndexError::ListIndexError(int index)
    : std::out_of_range("List index out of bounds (" + std::to_string(index) + ")")
{
}

CheckListBox::CheckListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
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
    checkedItem(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void CheckListBox::addEntry(const QString &text)
{
    auto *it = new QListWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
    // New entries take the height last given to setEntryHeight, which itself resizes those already
    // listed.
    it->setSizeHint(QSize(0, entryHeight_));
    addItem(it);
}

void CheckListBox::clearEntries() { clear(); }

int CheckListBox::selectedIndex() const
{
    const QList<QListWidgetItem *> items = selectedItems();
    return items.isEmpty() ? -1 : row(items.first());
}

void CheckListBox::setSelectedIndex(int index)
{
    if (index < 0) {
        clearSelection();
        // Clearing the selection leaves the current item in place, and the arrow keys would go on
        // from it.
        setCurrentRow(-1);
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

// Only text and tick trade places; the selection stays on its row number. Both rows are looked up
// first, so a bad index throws before anything changes, even when a equals b.
void CheckListBox::exchange(int a, int b)
{
    QListWidgetItem *first = checkedItem(a);
    QListWidgetItem *second = checkedItem(b);
    if (a == b)
        return;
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

// Going from row 2 to row 3 emits once; pressing row 2 again, or ticking it with Space, emits
// nothing.
template <typename F> void CheckListBox::asUser(F &&input)
{
    const int before = selectedIndex();
    input();
    if (selectedIndex() != before)
        emit entryClicked();
}

void CheckListBox::keyPressEvent(QKeyEvent *event)
{
    // The keypad's Enter carries KeypadModifier and would otherwise fail the test for no
    // modifiers.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        event->accept();
        emit returnPressed();
        return;
    }
    asUser([&] { QListWidget::keyPressEvent(event); });
}

void CheckListBox::mousePressEvent(QMouseEvent *event)
{
    asUser([&] { QListWidget::mousePressEvent(event); });
}
