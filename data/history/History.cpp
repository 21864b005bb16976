/*
 * Turns each request into a closure run by one worker thread, and each result into a second
 * closure run by the window's thread. A request goes through ask() into jobs_, work() runs it on
 * the one HistoryFile, and what it returns waits in answers_ until a wake makes answer() run it.
 * mutex_ guards both queues and quit_; ids_ is used inside jobs alone, database_ and lastRecord_
 * outside them, so these need no lock. Jobs run first in, first out, so setRows() finds the id
 * that an earlier record() stored.
 */
#include "data/history/History.h"

#include "data/engines/ConninfoSecrets.h"
#include "data/engines/PgBackend.h"
#include "data/work/ThreadWake.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>

#include <memory>

namespace data {

namespace {

// What a failed read of one entry answers: none.
std::function<void()> nothingFound(const QPointer<QObject> &to, const History::OneEntry &answer)
{
    // The context is tested when the closure runs, since it may be destroyed while the job waits
    // in the queue.
    return [to, answer] {
        if (to)
            answer(std::nullopt);
    };
}

} // namespace

// The shift keeps the session number from being negative and the | 1 makes it odd, so it cannot be
// 0: a drawn 4 gives 2, then 3.
History::History(const QString &path, HistoryLimits limits, QObject *parent)
    : QObject(parent),
      path_(path),
      limits_(limits),
      session_(qint64(QRandomGenerator::global()->generate64() >> 1) | 1), // 0 is no program's
      wake_(new ThreadWake(this))
{
    connect(wake_, &ThreadWake::woke, this, &History::answer);
    // Started last, when the wake is connected and every member exists, ids_ included, which is
    // declared after thread_.
    thread_ = std::thread([this] { work(); });
}

History::~History()
{
    {
        // Set under the mutex, so that work() cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    asked_.notify_all();
    thread_.join();
}

void History::setDatabase(const QString &database)
{
    const std::string name = database.toStdString();
    database_ = isPostgresConninfo(name) ? QString::fromStdString(conninfoWithoutPasswords(name))
                                         : QFileInfo(database).absoluteFilePath();
}

qint64 History::record(const QString &text, HistoryOutcome outcome, qint64 durationMs, qint64 rows)
{
    const qint64 number = ++lastRecord_;
    // Time and database are taken now, so neither a wait in the queue nor a later setDatabase()
    // changes them.
    HistoryEntry entry{0, text, QDateTime::currentMSecsSinceEpoch(), database_, outcome, durationMs, rows};
    ask([this, number, entry = std::move(entry)](HistoryFile &file) -> std::function<void()> {
        ids_[number] = file.add(entry, session_);
        return [this, number] { emit written(number); };
    });
    return number;
}

void History::setRows(qint64 record, qint64 rows)
{
    ask([this, record, rows](HistoryFile &file) -> std::function<void()> {
        // A record whose add() threw has no id here, and its row count is dropped without a
        // message.
        if (const auto id = ids_.find(record); id != ids_.end())
            file.setRows(id->second, rows);
        return {};
    });
}

void History::saveDraft(const QString &text)
{
    // database_ is copied on the caller's thread; a job reading the member would race with
    // setDatabase().
    ask([this, text, at = QDateTime::currentMSecsSinceEpoch(), database = database_](HistoryFile &file)
            -> std::function<void()> {
        file.saveDraft(session_, text, at, database);
        return [this] { emit draftWritten(); };
    });
}

void History::keepDraft()
{
    ask([this](HistoryFile &file) -> std::function<void()> {
        file.keepDraft(session_);
        return {};
    });
}

void History::search(const QString &substring, int most, int previewLength, QObject *context, Entries answer)
{
    const QPointer<QObject> to(context);
    ask([substring, most, previewLength, to, answer](HistoryFile &file) -> std::function<void()> {
        // The search runs in this capture's initializer, on History's thread; the closure only
        // delivers what it found.
        return [to, answer, found = file.search(substring, most, previewLength)] {
            if (to)
                answer(found);
        };
    },
        [to, answer] {
            if (to)
                answer({});
        });
}

void History::step(qint64 from, bool older, const QString &unlike, QObject *context, OneEntry answer)
{
    const QPointer<QObject> to(context);
    ask([from, older, unlike, to, answer](HistoryFile &file) -> std::function<void()> {
        return [to, answer, found = file.step(from, older, unlike)] {
            if (to)
                answer(found);
        };
    },
        nothingFound(to, answer));
}

void History::entry(qint64 id, QObject *context, OneEntry answer)
{
    const QPointer<QObject> to(context);
    ask([id, to, answer](HistoryFile &file) -> std::function<void()> {
        return [to, answer, found = file.entry(id)] {
            if (to)
                answer(found);
        };
    },
        nothingFound(to, answer));
}

void History::ask(Job job, std::function<void()> ifFailed)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.emplace_back(std::move(job), std::move(ifFailed));
    }
    asked_.notify_one();
}

// History's thread: every job asked, in order, until the window's side has gone.
void History::work()
{
    std::unique_ptr<HistoryFile> file;
    for (;;) {
        Job job;
        std::function<void()> ifFailed;
        {
            std::unique_lock lock(mutex_);
            asked_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
            // With quit_ set but jobs left the loop goes on, so an empty queue here means both
            // that all is done and that it is time to end.
            if (jobs_.empty())
                return;
            job = std::move(jobs_.front().first);
            ifFailed = std::move(jobs_.front().second);
            jobs_.pop_front();
        }
        std::function<void()> answer;
        try {
            // A constructor that throws leaves file null, so the next job tries to open it again.
            if (!file)
                file = std::make_unique<HistoryFile>(path_, limits_);
            answer = job(*file);
        } catch (const std::exception &e) {
            answer = [this, message = QString::fromUtf8(e.what()), ifFailed] {
                emit failed(message);
                if (ifFailed)
                    ifFailed();
            };
        }
        // Lets go of the captures before the answer can run, so the last copy of a caller's
        // callback is the one in the answer.
        job = nullptr;
        ifFailed = nullptr;
        if (!answer)
            continue;
        {
            std::lock_guard lock(mutex_);
            answers_.push_back(std::move(answer));
        }
        wake_->wake();
    }
}

// The window's thread: what History's thread has answered so far.
void History::answer()
{
    std::deque<std::function<void()>> answers;
    {
        std::lock_guard lock(mutex_);
        // Taken out in one swap and run without the lock: a callback may call search() or step(),
        // whose ask() locks the same mutex.
        answers.swap(answers_);
    }
    for (const auto &a : answers)
        a();
}

} // namespace data
