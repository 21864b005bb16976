#include "ui/history/EditorHistory.h"

#include "data/Messages.h"
#include "data/history/History.h"
#include "data/query/Query.h"
#include "data/work/Connection.h"
#include "ui/MessageBoxes.h"
#include "ui/history/DraftKeeper.h"
#include "ui/history/HistoryRecall.h"
#include "ui/history/RunRecorder.h"

EditorHistory::EditorHistory(data::History *history, Memo *editor, data::Query *query, QObject *parent)
    : QObject(parent),
      query_(query),
      drafts_(new DraftKeeper(history, editor, this)),
      recall_(new HistoryRecall(history, editor, drafts_, this)),
      runs_(new RunRecorder(history, query, this))
{
    connect(history, &data::History::failed, this, &EditorHistory::tell);
}

void EditorHistory::editorReady() { drafts_->start(); }

// The draft first takes the editor's text as it is: run whole, it is no
// draft any more; run in part, the draft holds the rest.
void EditorHistory::ran(const QString &text, data::HistoryOutcome outcome, qint64 durationMs, qint64 rows)
{
    drafts_->saveNow();
    runs_->ran(text, outcome, durationMs, rows);
}

void EditorHistory::saveDraft() { drafts_->saveNow(); }

// Not over work in progress: the wait box's loop would run the box.
void EditorHistory::tell(const QString &message)
{
    if (told_.contains(message))
        return;
    data::Connection *connection = query_->connection();
    if (connection->busy()) {
        connect(connection, &data::Connection::idle, this, [this, message] { tell(message); },
                Qt::SingleShotConnection);
        return;
    }
    told_.insert(message);
    ui::showError(QString::fromStdString(data::messages::historyUnavailable(message.toStdString())));
}
