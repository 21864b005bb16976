#pragma once
#include "data/history/HistoryEntry.h"
#include "data/history/HistoryFile.h"

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace data {

class ThreadWake;

// The editor's history on a thread of its own, so that the window never
// waits for the file (HistoryFile), and never on the user's database
// connection. Everything is asked on the window's thread and done on
// History's thread in the order asked, through a queue under a mutex; the
// answers come back on the window's thread, to a context object that is
// dropped when it is gone by then. The file is opened by the first request;
// a failure comes as failed(), and the next request tries again.
class History : public QObject {
    Q_OBJECT
public:
    explicit History(const QString &path, HistoryLimits limits = {}, QObject *parent = nullptr);
    // Waits until everything asked has been done: closing loses nothing.
    ~History() override;

    // The database that the entries from now on ran on: a file by its path,
    // a PostgreSQL connection string without its passwords.
    void setDatabase(const QString &database);

    // A statement run from the editor. Returns its number for setRows and written().
    qint64 record(const QString &text, HistoryOutcome outcome, qint64 durationMs, qint64 rows);
    void setRows(qint64 record, qint64 rows);
    // The text in the editor, this program's one draft; an empty text, or
    // the one it ran last, leaves none.
    void saveDraft(const QString &text);
    // The draft saved last stays, whatever the editor shows next: the text
    // being typed is about to give way to one from the history.
    void keepDraft();

    using Entries = std::function<void(std::vector<HistoryEntry>)>;
    using OneEntry = std::function<void(std::optional<HistoryEntry>)>;
    // HistoryFile's reads; the texts of a search cut to their first
    // previewLength characters. A read that fails answers nothing found.
    void search(const QString &substring, int most, int previewLength, QObject *context, Entries answer);
    void step(qint64 from, bool older, const QString &unlike, QObject *context, OneEntry answer);
    void entry(qint64 id, QObject *context, OneEntry answer);

signals:
    void written(qint64 record); // the statement is in the file
    void draftWritten();
    void failed(const QString &message);

private:
    // Runs on History's thread; what it returns runs on the window's.
    using Job = std::function<std::function<void()>(HistoryFile &)>;
    // ifFailed runs on the window's thread, after failed(), when the job threw.
    void ask(Job job, std::function<void()> ifFailed = {});
    void work();
    void answer();

    const QString path_;
    const HistoryLimits limits_;
    const qint64 session_;
    QString database_;
    qint64 lastRecord_ = 0;
    ThreadWake *wake_;

    std::mutex mutex_;
    std::condition_variable asked_;
    std::deque<std::pair<Job, std::function<void()>>> jobs_;
    std::deque<std::function<void()>> answers_;
    bool quit_ = false;
    std::thread thread_;

    std::unordered_map<qint64, qint64> ids_; // History's thread alone: record number to entry id
};

} // namespace data
