#pragma once
#include "data/history/HistoryEntry.h"

#include <QString>

#include <optional>
#include <vector>

struct sqlite3;

namespace data {

// What the history keeps at most; beyond either, the oldest entries go.
struct HistoryLimits {
    qint64 entries = 10000;
    qint64 bytes = qint64(100) << 20; // texts and database names, in UTF-8
};

// The history's SQLite file, through one connection of its own: used on one
// thread at a time (History's), never the user's database connection. The
// file is made with mode 0600 (SQL can hold secrets) and kept so, in WAL
// mode, so that two programs write it side by side without loss. Each write
// is a transaction of its own that also drops the oldest entries beyond the
// limits; the newest entry is kept whole whatever its size. Every call
// throws DatabaseError with the engine's message when the engine fails.
class HistoryFile {
public:
    explicit HistoryFile(const QString &path, HistoryLimits limits = {});
    ~HistoryFile();
    HistoryFile(const HistoryFile &) = delete;
    HistoryFile &operator=(const HistoryFile &) = delete;

    // A statement that was run, as an entry of the session's; the session's
    // draft goes when it holds the same text. Returns the entry's id.
    qint64 add(const HistoryEntry &entry, qint64 session);
    void setRows(qint64 id, qint64 rows);
    // The session's one draft, now this text, as the newest entry; none when
    // the text is empty or the one the session ran last.
    void saveDraft(qint64 session, const QString &text, qint64 atMs, const QString &database);
    // The session's draft stays as it stands, no longer the session's: its
    // next draft is an entry of its own.
    void keepDraft(qint64 session);

    // Newest first, at most `most`, whose text holds `substring` (ASCII
    // letters in either case); each text cut to its first previewLength
    // characters. An empty substring finds every entry.
    std::vector<HistoryEntry> search(const QString &substring, int most, int previewLength);
    std::optional<HistoryEntry> entry(qint64 id);
    // The nearest entry older (or newer) than `from` whose text is not
    // `unlike`, so that the same text twice in a row is stepped over.
    std::optional<HistoryEntry> step(qint64 from, bool older, const QString &unlike);

private:
    void prune();

    sqlite3 *db_ = nullptr;
    HistoryLimits limits_;
};

} // namespace data
