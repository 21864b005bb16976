/*
 * Keeps the history in two SQLite tables sharing an id: entries has the short columns, texts the
 * text, so counts and sizes are summed without reading texts. Each public write opens a
 * WriteTransaction, works through the helpers and commits last, so a throw on the way rolls it all
 * back. add() and saveDraft() insert first and prune after, so the new entry counts towards the
 * limits. A draft is an entry of outcome 3 under its session's number; moved to session 0, it is
 * out of reach of that session's next save.
 */
#include "data/history/HistoryFile.h"

#include "data/DatabaseError.h"
#include "data/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace {

constexpr int kBusyMs = 10000; // another program's write is short; waited for on History's thread
// The constructor refuses a file stamped with a larger number and stamps any other with this one.
constexpr int kSchemaVersion = 1;

// A text and a database name count so much over their bytes in the limit.
constexpr qint64 kEntryOverhead = 64;

// AUTOINCREMENT keeps an id from being used again after its entry is deleted, so a larger id stays
// a newer entry even when saveDraft() has removed the newest. IF NOT EXISTS lets the whole script
// run at every open. The index serves the lookups by session in removeDrafts() and ranLast().
const char *const kSchema = R"(
CREATE TABLE IF NOT EXISTS entries (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    session INTEGER NOT NULL,
    outcome INTEGER NOT NULL,
    at_ms INTEGER NOT NULL,
    database TEXT NOT NULL,
    duration_ms INTEGER,
    row_count INTEGER,
    bytes INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS entries_by_session ON entries (session, outcome);
CREATE TABLE IF NOT EXISTS texts (id INTEGER PRIMARY KEY, text TEXT NOT NULL);
)";

// The columns of an entry, in readEntry's order, over entries e joined to texts t.
#define ENTRY_COLUMNS "e.id, e.outcome, e.at_ms, e.database, e.duration_ms, e.row_count"

// One prepared statement, finalized at the end of its scope. Parameters count from 1 and columns
// from 0, as in SQLite; a bind returns the statement so that binds can be chained.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
        : db_(db)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw DatabaseError(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &bind(int i, qint64 value) { return checked(sqlite3_bind_int64(stmt_, i, value)); }
    // The bytes must outlive the statement's steps.
    Statement &bind(int i, const QByteArray &utf8)
    {
        return checked(sqlite3_bind_text64(stmt_, i, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_STATIC,
                                           SQLITE_UTF8));
    }
    // The -1 of an unknown duration or row count is stored as NULL and comes back as -1 through
    // integerOr(); a known 0 stays 0.
    Statement &bindOrNull(int i, qint64 value) { return value < 0 ? checked(sqlite3_bind_null(stmt_, i)) : bind(i, value); }

    // True while there is a row.
    bool step()
    {
        // An INSERT, UPDATE or DELETE here yields no row: one step runs it whole and answers
        // false. A failed constraint or lock shows up at this point, not at the binds.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throw DatabaseError(sqlite3_errmsg(db_));
        return false;
    }
    qint64 integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    qint64 integerOr(int column, qint64 none) const
    {
        // The type is asked first because SQLite reads a NULL as the integer 0, which would pass
        // for a known count.
        return sqlite3_column_type(stmt_, column) == SQLITE_NULL ? none : integer(column);
    }
    QString text(int column) const
    {
        const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, column));
        return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
    }

private:
    Statement &checked(int rc)
    {
        if (rc != SQLITE_OK)
            throw DatabaseError(sqlite3_errmsg(db_));
        return *this;
    }

    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
};

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is SQLite's own allocation, so it is copied before being freed, and freed
        // before the throw leaves.
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

// A write of its own, taking the write lock at once: two programs then wait
// for each other instead of failing on a lock they cannot upgrade.
class WriteTransaction {
public:
    explicit WriteTransaction(sqlite3 *db)
        : db_(db)
    {
        // If this throws, the object was not built and its destructor does not run, so nothing is
        // rolled back that was not begun.
        exec(db_, "BEGIN IMMEDIATE");
    }
    ~WriteTransaction()
    {
        // The result is ignored: this may run while another exception is under way, and SQLite may
        // already have rolled back by itself after an error.
        if (!committed_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void commit()
    {
        exec(db_, "COMMIT");
        // Set only once COMMIT has succeeded; after a failed one the destructor still rolls back
        // and frees the lock.
        committed_ = true;
    }

private:
    sqlite3 *db_;
    bool committed_ = false;
};

// The switch of a new file to WAL reads and then writes, and SQLite refuses
// such a write at once, without waiting, while another connection opening
// the file holds a lock: so it is tried again as long as a lock is waited for.
void useWal(sqlite3 *db)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMs);
    for (;;) {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode = WAL", -1, &stmt, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt);
        // The mode belongs to the statement and the message to the connection's latest call, so
        // both are copied before the finalize.
        const auto *text = rc == SQLITE_ROW ? reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)) : nullptr;
        const std::string mode = text ? text : "";
        const std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        if (rc == SQLITE_ROW && mode == "wal")
            return;
        if (rc == SQLITE_ROW)
            throw DatabaseError("PRAGMA journal_mode = WAL: " + mode);
        // The low byte is the primary code: SQLITE_BUSY_RECOVERY, 261, gives 5, which is
        // SQLITE_BUSY, so the extended busy codes are retried too.
        if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline)
            throw DatabaseError(message);
        sqlite3_sleep(1);
    }
}

// The first column of the first row, empty when there is none.
QString firstText(sqlite3 *db, const char *sql)
{
    Statement s(db, sql);
    return s.step() ? s.text(0) : QString();
}

// Columns 0 to 5 must stay in the order of ENTRY_COLUMNS; the callers select the text right after
// them, as column 6.
HistoryEntry readEntry(const Statement &s, int textColumn)
{
    HistoryEntry e;
    e.id = s.integer(0);
    e.outcome = HistoryOutcome(s.integer(1));
    e.atMs = s.integer(2);
    e.database = s.text(3);
    e.durationMs = s.integerOr(4, -1);
    e.rows = s.integerOr(5, -1);
    e.text = s.text(textColumn);
    return e;
}

// The file exists, ours and 0600, before SQLite opens it: its -wal and -shm
// files take its mode.
void makePrivateFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw DatabaseError(messages::cannotWriteFile(path.toStdString(), messages::kFolderNotCreated));
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    struct stat st = {};
    // The mode given to open() applies only to a file it creates. One found with 0644 differs from
    // 0600 and is changed through the descriptor, so it is the opened file that changes, whatever
    // the path names by then.
    const bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && ((st.st_mode & 0777) == 0600 || ::fchmod(fd, 0600) == 0);
    // Saved at once, because close() may overwrite errno.
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        throw DatabaseError(messages::cannotWriteFile(path.toStdString(), std::strerror(error)));
}

} // namespace

HistoryFile::HistoryFile(const QString &path, HistoryLimits limits)
    : limits_(limits)
{
    // Has to come first: the open below lacks SQLITE_OPEN_CREATE and fails when there is no file.
    makePrivateFile(path);
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the message and must be closed.
        // It is null when memory ran out; closing null does nothing.
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        throw DatabaseError(message);
    }
    // The destructor does not run for a constructor that throws, so the connection is closed by
    // hand. The transaction lives inside the try block and is rolled back before that.
    try {
        sqlite3_busy_timeout(db_, kBusyMs);
        // Freed pages go back to the system, so the file keeps to the limit;
        // this takes only on a file that has no tables yet.
        exec(db_, "PRAGMA auto_vacuum = INCREMENTAL");
        useWal(db_);
        // Safe from a crash of the program (not of the machine) at each commit.
        exec(db_, "PRAGMA synchronous = NORMAL");
        // The version check and the tables share one write, so a second program opening the same
        // new file waits and then finds it complete.
        WriteTransaction schema(db_);
        // A new file answers 0 and passes; a 2 is refused before any table is touched.
        if (firstText(db_, "PRAGMA user_version").toInt() > kSchemaVersion)
            throw DatabaseError(messages::kHistoryFromNewerProgram);
        exec(db_, kSchema);
        exec(db_, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        schema.commit();
    } catch (...) {
        sqlite3_close(db_);
        throw;
    }
}

HistoryFile::~HistoryFile() { sqlite3_close(db_); }

namespace {

qint64 insertEntry(sqlite3 *db, const HistoryEntry &entry, qint64 session)
{
    // Both byte arrays are bound without a copy, so they are kept in variables that outlive the
    // steps.
    const QByteArray text = entry.text.toUtf8();
    const QByteArray database = entry.database.toUtf8();
    Statement insert(db, "INSERT INTO entries (session, outcome, at_ms, database, duration_ms, row_count, bytes) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, session).bind(2, qint64(entry.outcome)).bind(3, entry.atMs).bind(4, database);
    insert.bindOrNull(5, entry.durationMs).bindOrNull(6, entry.rows);
    // The size prune() adds up: an 8-byte text run on a database with a 5-byte name counts 8 + 5 +
    // 64 = 77.
    insert.bind(7, qint64(text.size()) + qint64(database.size()) + kEntryOverhead);
    insert.step();
    const qint64 id = sqlite3_last_insert_rowid(db);
    Statement texts(db, "INSERT INTO texts (id, text) VALUES (?, ?)");
    texts.bind(1, id).bind(2, text);
    texts.step();
    return id;
}

// Entries of ids in [first, last].
void removeEntries(sqlite3 *db, qint64 first, qint64 last)
{
    // Both tables lose the same ids within the caller's transaction, so no entry is left without
    // its text. The range includes both ends: equal bounds remove one entry.
    for (const char *sql : {"DELETE FROM texts WHERE id BETWEEN ? AND ?", "DELETE FROM entries WHERE id BETWEEN ? AND ?"}) {
        Statement remove(db, sql);
        remove.bind(1, first).bind(2, last);
        remove.step();
    }
}

// Removes the session's drafts, or with onlyText those holding exactly that text; a draft with one
// more space stays. The 3 in the queries is HistoryOutcome::Draft.
void removeDrafts(sqlite3 *db, qint64 session, const QByteArray *onlyText)
{
    Statement drafts(db, onlyText ? "SELECT e.id FROM entries e JOIN texts t ON t.id = e.id "
                                    "WHERE e.session = ? AND e.outcome = 3 AND t.text = ?"
                                  : "SELECT id FROM entries WHERE session = ? AND outcome = 3");
    drafts.bind(1, session);
    if (onlyText)
        drafts.bind(2, *onlyText);
    // The ids are collected first, since deleting rows while a SELECT still walks the same table
    // leaves it open which rows it goes on to return.
    std::vector<qint64> ids;
    while (drafts.step())
        ids.push_back(drafts.integer(0));
    for (const qint64 id : ids)
        removeEntries(db, id, id);
}

// Whether the session's last statement was this text.
bool ranLast(sqlite3 *db, qint64 session, const QString &text)
{
    // Failed and cancelled statements count as run here. A session that has run nothing has no
    // row, and the answer is false.
    Statement last(db, "SELECT t.text FROM entries e JOIN texts t ON t.id = e.id "
                       "WHERE e.session = ? AND e.outcome <> 3 ORDER BY e.id DESC LIMIT 1");
    last.bind(1, session);
    return last.step() && last.text(0) == text;
}

} // namespace

qint64 HistoryFile::add(const HistoryEntry &entry, qint64 session)
{
    WriteTransaction write(db_);
    const qint64 id = insertEntry(db_, entry, session);
    const QByteArray text = entry.text.toUtf8();
    removeDrafts(db_, session, &text);
    prune();
    write.commit();
    return id;
}

void HistoryFile::setRows(qint64 id, qint64 rows)
{
    // An entry pruned meanwhile matches no row: nothing changes and nothing is thrown.
    WriteTransaction write(db_);
    Statement update(db_, "UPDATE entries SET row_count = ? WHERE id = ?");
    update.bindOrNull(1, rows).bind(2, id);
    update.step();
    write.commit();
}

void HistoryFile::saveDraft(qint64 session, const QString &text, qint64 atMs, const QString &database)
{
    WriteTransaction write(db_);
    // The old draft goes even when no new one follows. As both happen in one transaction, a
    // failure in between keeps the old draft, and the new one gets a fresh, larger id.
    removeDrafts(db_, session, nullptr);
    if (!text.isEmpty() && !ranLast(db_, session, text)) {
        HistoryEntry draft;
        draft.text = text;
        draft.atMs = atMs;
        draft.database = database;
        draft.outcome = HistoryOutcome::Draft;
        insertEntry(db_, draft, session);
        prune();
    }
    write.commit();
}

void HistoryFile::keepDraft(qint64 session)
{
    WriteTransaction write(db_);
    // History's session numbers are odd, so 0 belongs to no running program. Without a draft the
    // update matches nothing.
    Statement keep(db_, "UPDATE entries SET session = 0 WHERE session = ? AND outcome = 3");
    keep.bind(1, session);
    keep.step();
    write.commit();
}

// Within the caller's write: the oldest entries beyond either limit go, the
// newest stays.
void HistoryFile::prune()
{
    qint64 count = 0, bytes = 0, newest = 0;
    {
        // On an empty table total() gives 0, where sum() would give NULL; max(id) is NULL then and
        // reads as 0.
        Statement totals(db_, "SELECT count(*), total(bytes), max(id) FROM entries");
        totals.step();
        count = totals.integer(0), bytes = totals.integer(1), newest = totals.integer(2);
    }
    qint64 last = 0; // the newest id to remove
    if (count > limits_.entries) {
        // Skips as many of the newest as may stay and takes the next. With a limit of 3 and ids 1
        // to 5, it passes over 5, 4 and 3 and finds 2, so 1 and 2 go.
        Statement cut(db_, "SELECT id FROM entries ORDER BY id DESC LIMIT 1 OFFSET ?");
        cut.bind(1, limits_.entries);
        if (cut.step())
            last = cut.integer(0);
    }
    if (bytes > limits_.bytes) {
        // Sums sizes from the newest down and takes the first entry over the limit; all older ones
        // are over it too. With a limit of 100 and sizes 70, 40 and 50 for ids 1 to 3, the sums
        // are 50, 90 and 160, so id 1 goes. The id < ? spares the newest even when it alone is too
        // large.
        Statement cut(db_, "SELECT id FROM (SELECT id, sum(bytes) OVER (ORDER BY id DESC) AS running FROM entries) "
                           "WHERE running > ? AND id < ? ORDER BY id DESC LIMIT 1");
        cut.bind(1, limits_.bytes).bind(2, newest);
        // The larger of the two cuts satisfies both limits.
        if (cut.step())
            last = std::max(last, cut.integer(0));
    }
    // Ids start at 1, so 0 means that neither limit was passed.
    if (last == 0)
        return;
    removeEntries(db_, 0, last);
    // Hands the freed pages back; it has no effect on a file that did not take the auto_vacuum
    // setting.
    exec(db_, "PRAGMA incremental_vacuum");
}

std::vector<HistoryEntry> HistoryFile::search(const QString &substring, int most, int previewLength)
{
    QString pattern = substring;
    // Makes LIKE's wildcards plain characters. The backslash is doubled first, or those added for
    // % and _ would be doubled as well: a_b% becomes a\_b\%.
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    const QByteArray like = ('%' + pattern + '%').toUtf8();
    Statement find(db_, "SELECT " ENTRY_COLUMNS ", substr(t.text, 1, ?) FROM entries e JOIN texts t ON t.id = e.id "
                        "WHERE t.text LIKE ? ESCAPE '\\' ORDER BY e.id DESC LIMIT ?");
    // The preview length is parameter 1 because its ? stands first in the SQL. SQLite takes a
    // negative LIMIT as no limit.
    find.bind(1, previewLength).bind(2, like).bind(3, most);
    std::vector<HistoryEntry> found;
    while (find.step())
        found.push_back(readEntry(find, 6));
    return found;
}

std::optional<HistoryEntry> HistoryFile::entry(qint64 id)
{
    Statement find(db_, "SELECT " ENTRY_COLUMNS ", t.text FROM entries e JOIN texts t ON t.id = e.id WHERE e.id = ?");
    find.bind(1, id);
    if (!find.step())
        return std::nullopt;
    return readEntry(find, 6);
}

std::optional<HistoryEntry> HistoryFile::step(qint64 from, bool older, const QString &unlike)
{
    const QByteArray text = unlike.toUtf8();
    // Ids may have gaps, so the nearest one is found by order and not by counting. With ids 4, 7
    // and 9, going older from 9 finds 7, or 4 when 7 holds the text to avoid.
    Statement find(db_, older ? "SELECT " ENTRY_COLUMNS ", t.text FROM entries e JOIN texts t ON t.id = e.id "
                                "WHERE e.id < ? AND t.text <> ? ORDER BY e.id DESC LIMIT 1"
                              : "SELECT " ENTRY_COLUMNS ", t.text FROM entries e JOIN texts t ON t.id = e.id "
                                "WHERE e.id > ? AND t.text <> ? ORDER BY e.id LIMIT 1");
    find.bind(1, from).bind(2, text);
    // No row means that end of the history is reached, or that only entries with the avoided text
    // are left on that side.
    if (!find.step())
        return std::nullopt;
    return readEntry(find, 6);
}

} // namespace data
