/*
 * Logs a run, then corrects its row count just before the query's result changes, while the old
 * rows can still be counted.
 */
#include "ui/history/RunRecorder.h"

#include "data/history/History.h"
#include "data/query/Query.h"

RunRecorder::RunRecorder(data::History *history, data::Query *query, QObject *parent)
    : QObject(parent), history_(history), query_(query)
{
    connect(query_, &data::Query::resultAboutToChange, this, [this] {
        if (open_ && query_->result())
            history_->setRows(open_, qint64(query_->result()->rows().rowCount()));
        open_ = 0;
    });
}

void RunRecorder::ran(const QString &text, data::HistoryOutcome outcome, qint64 durationMs, qint64 rows)
{
    const qint64 record = history_->record(text, outcome, durationMs, rows);
    // 0 means no open result, so the handler above leaves the history alone.
    open_ = query_->isOpen() ? record : 0;
}
