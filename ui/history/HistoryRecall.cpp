#include "ui/history/HistoryRecall.h"

#include "data/history/History.h"
#include "ui/controls/Memo.h"
#include "ui/history/DraftKeeper.h"
#include "ui/history/HistoryBox.h"

#include <QKeyEvent>

#include <limits>

HistoryRecall::HistoryRecall(data::History *history, Memo *editor, DraftKeeper *drafts, QObject *parent)
    : QObject(parent), history_(history), editor_(editor), drafts_(drafts)
{
    editor_->installEventFilter(this);
    connect(editor_, &Memo::textChanged, this, &HistoryRecall::edited);
}

bool HistoryRecall::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != editor_ || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
        step(true);
        return true;
    case Qt::Key_Down:
        step(false);
        return true;
    case Qt::Key_R:
        openBox();
        return true;
    default:
        return false;
    }
}

void HistoryRecall::step(bool older)
{
    steps_.push_back(older);
    if (steps_.size() == 1)
        askNextStep();
}

void HistoryRecall::askNextStep()
{
    while (!steps_.empty()) {
        const bool older = steps_.front();
        if (!older && !shownId_) { // newer than what is typed: nothing
            steps_.pop_front();
            continue;
        }
        if (!shownId_) {
            // What is typed is safe before it gives way.
            typed_ = editor_->text();
            shown_ = typed_;
            drafts_->saveNow();
        }
        const qint64 from = shownId_ ? shownId_ : std::numeric_limits<qint64>::max();
        history_->step(from, older, shown_, this,
                       [this, asked = generation_](const std::optional<data::HistoryEntry> &entry) {
                           if (asked == generation_)
                               stepped(entry ? &*entry : nullptr);
                       });
        return;
    }
}

void HistoryRecall::stepped(const data::HistoryEntry *entry)
{
    const bool older = steps_.front();
    steps_.pop_front();
    if (entry) {
        if (!shownId_)
            history_->keepDraft(); // the typed text's draft stays, whatever comes next
        shownId_ = entry->id;
        shown_ = entry->text;
        show(entry->text);
    } else if (!older) {
        // Past the newest entry: what was typed, as it was.
        shownId_ = 0;
        shown_ = typed_;
        show(typed_);
    }
    askNextStep();
}

void HistoryRecall::openBox()
{
    if (box_)
        return;
    box_ = new HistoryBox(history_, editor_->window());
    connect(box_, &HistoryBox::chosen, this, &HistoryRecall::put);
    // As after a message box: the window is active again, the editor has the focus.
    connect(box_, &QDialog::finished, editor_, [editor = editor_] {
        editor->window()->activateWindow();
        editor->setFocus();
    });
    box_->open();
}

void HistoryRecall::put(qint64 id)
{
    history_->entry(id, this, [this](const std::optional<data::HistoryEntry> &entry) {
        if (!entry)
            return;
        // The text typed stays in the history as it is: the chosen one replaces it.
        if (!shownId_)
            drafts_->saveNow();
        history_->keepDraft();
        edited();
        show(entry->text);
    });
}

void HistoryRecall::show(const QString &text)
{
    showing_ = true;
    const bool set = editor_->setText(text);
    showing_ = false;
    if (!set)
        return;
    editor_->moveCursor(QTextCursor::End);
    editor_->ensureCursorVisible();
    drafts_->knownText(editor_->text());
}

// Typing makes the text shown the one being typed; steps asked before are
// not answered.
void HistoryRecall::edited()
{
    if (showing_)
        return;
    shownId_ = 0;
    steps_.clear();
    ++generation_;
}
