/*
 * Shows the history's entries in a table under a search field and reports the id of the one
 * chosen. Each change of the field leads to search, whose callback fills the model, selects the
 * first row and enables the put button if anything was found. The button and a double click both
 * end in choose, which emits the id and closes the box. The focus can stay in the field
 * throughout, as eventFilter hands the list its navigation keys.
 */
#include "ui/history/HistoryBox.h"

#include "data/history/History.h"
#include "ui/history/HistoryListModel.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

HistoryBox::HistoryBox(data::History *history, QWidget *parent)
    : QDialog(parent), history_(history)
{
    setObjectName(QStringLiteral("HistoryBox"));
    setWindowTitle(QStringLiteral("查詢歷史"));
    // The box destroys itself once closed, which clears HistoryRecall's QPointer and lets openBox
    // make a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("HistorySearch"));
    search_->setPlaceholderText(QStringLiteral("搜尋 SQL 指令中的文字"));
    search_->setClearButtonEnabled(true);
    search_->installEventFilter(this);

    model_ = new HistoryListModel(this);
    list_ = new QTableView(this);
    list_->setObjectName(QStringLiteral("HistoryList"));
    list_->setModel(model_);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setWordWrap(false);
    // Tab leaves the table for the next widget instead of going from cell to cell.
    list_->setTabKeyNavigation(false);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    list_->horizontalHeader()->setStretchLastSection(true);
    const int digit = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // The longest outcome, 未執行的草稿, whole.
    const int outcome = fontMetrics().horizontalAdvance(HistoryListModel::outcomeText(data::HistoryOutcome::Draft));
    // One width for each column before Text, in the order of the Column enum; Text takes the rest
    // by stretching. The 21 digits leave some room around the 19 characters of a date and time.
    const int widths[] = {21 * digit, 14 * digit, outcome + 3 * digit, 9 * digit, 9 * digit};
    for (int column = 0; column < HistoryListModel::Text; ++column)
        list_->setColumnWidth(column, widths[column]);
    connect(list_, &QTableView::doubleClicked, this, &HistoryBox::choose);

    auto *buttons = new QDialogButtonBox(this);
    put_ = buttons->addButton(QStringLiteral("放入編輯器"), QDialogButtonBox::AcceptRole);
    put_->setObjectName(QStringLiteral("HistoryPut"));
    // Enter in the search field presses the default button; while it is disabled, Enter chooses
    // nothing.
    put_->setDefault(true);
    put_->setEnabled(false);
    QPushButton *close = buttons->addButton(QStringLiteral("關閉"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("HistoryClose"));
    connect(put_, &QPushButton::clicked, this, &HistoryBox::choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(search_);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(140 * digit, 30 * (fontMetrics().height() + 4));

    connect(search_, &QLineEdit::textChanged, this, &HistoryBox::search);
    // No change of the field has asked for entries yet, so the first search is started here.
    search();
}

void HistoryBox::search()
{
    // Changes during a running search only set a flag. If "a" is being searched while "ab" and
    // "abc" are typed, a single search follows, for "abc", as the text is read when it starts.
    if (searching_) {
        searchAgain_ = true;
        return;
    }
    searching_ = true;
    history_->search(search_->text(), kMostShown, kPreviewLength, this, [this](std::vector<data::HistoryEntry> found) {
        searching_ = false;
        model_->setEntries(std::move(found));
        put_->setEnabled(model_->rowCount() > 0);
        // The model's reset dropped the current row, which choose depends on, so the first row is
        // made current again.
        if (model_->rowCount() > 0)
            list_->selectRow(0);
        if (searchAgain_) {
            searchAgain_ = false;
            search();
        }
    });
}

void HistoryBox::choose()
{
    const QModelIndex current = list_->currentIndex();
    if (!current.isValid())
        return;
    // Only the id goes out, since the list holds just the start of a text; HistoryRecall::put asks
    // the history for the entry.
    emit chosen(model_->entry(current.row()).id);
    accept();
}

// The search field keeps the focus; the keys that move through a list move
// through the entries.
bool HistoryBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == search_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // Returning true after this keeps the field from handling the key as well. Other keys,
            // such as Left or Home, still edit the field.
            QApplication::sendEvent(list_, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
