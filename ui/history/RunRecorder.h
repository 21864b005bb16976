#pragma once
#include "data/history/HistoryEntry.h"

#include <QObject>

namespace data {
class History;
class Query;
} // namespace data

// Puts each statement run from the editor into the history; the rows of a
// result are counted again as it closes, so that the entry says how many
// were read in the end.
class RunRecorder : public QObject {
    Q_OBJECT
public:
    RunRecorder(data::History *history, data::Query *query, QObject *parent = nullptr);

    // rows: read so far, or changed; -1 when not known.
    void ran(const QString &text, data::HistoryOutcome outcome, qint64 durationMs, qint64 rows);

private:
    data::History *history_;
    data::Query *query_;
    qint64 open_ = 0; // the record of the statement whose result is open
};
