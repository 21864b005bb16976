#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>

class DraftKeeper;
class HistoryBox;
class Memo;
namespace data {
class History;
struct HistoryEntry;
} // namespace data

// The history brought back into the editor, never run: Ctrl+Up and
// Ctrl+Down step through it, newest first, the text being typed kept as the
// newest entry while stepping; Ctrl+R opens the history box. A text from
// the history replaces the editor's; the one typed is saved as a draft
// first, and stays one.
class HistoryRecall : public QObject {
    Q_OBJECT
public:
    HistoryRecall(data::History *history, Memo *editor, DraftKeeper *drafts, QObject *parent = nullptr);

    void openBox();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void step(bool older);
    void askNextStep();
    void stepped(const data::HistoryEntry *entry);
    void put(qint64 id);
    void show(const QString &text);
    void edited();

    data::History *history_;
    Memo *editor_;
    DraftKeeper *drafts_;
    QPointer<HistoryBox> box_;

    // Stepping: what was typed, and the entry shown (0: the typed text).
    QString typed_;
    qint64 shownId_ = 0;
    QString shown_;
    std::deque<bool> steps_; // asked, older or not; the first waits for its answer
    int generation_ = 0;     // steps asked before the last edit go unanswered
    bool showing_ = false;   // the editor's text is being set from here
};
