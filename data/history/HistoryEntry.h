#pragma once
#include <QString>

namespace data {

// How a statement run from the editor ended; a draft is a text that was
// never run, kept as it stood.
enum class HistoryOutcome : int {
    Ran = 0,
    Failed = 1,
    Cancelled = 2,
    Draft = 3,
};

// One entry of the history: a statement run from the editor, or a draft.
struct HistoryEntry {
    qint64 id = 0;    // the store's, newer entries larger
    QString text;     // whole; in a search's answer its first characters only
    qint64 atMs = 0;  // when, in milliseconds since the epoch
    QString database; // named without any password
    HistoryOutcome outcome = HistoryOutcome::Ran;
    qint64 durationMs = -1; // -1: not known (a draft)
    qint64 rows = -1;       // rows read or changed; -1: not known
};

} // namespace data
