/*
 * Gathers long values into chunks and has a shared pool of threads store them, so that the caller
 * pays only for a copy. Values are copied into the current chunk until one does not fit; the chunk
 * then goes to the pool's queue, and a thread stores each value into its target. Each staging
 * shares a count of unfinished chunks with those it sent, and waiting means sending the last chunk
 * and sleeping until that count is zero. Targets are held by plain pointer, so they must stay in
 * place until the wait has returned.
 */
#include "data/store/LongValueStaging.h"

#include "data/store/CopyPastCache.h"
#include "data/store/LongValue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace data {

namespace {
// A chunk holds a few dozen values of some KB: one hand-over to a thread
// each, not one per value.
constexpr std::size_t kChunkBytes = 256 << 10;
constexpr std::size_t kChunksPerThread = 2;
constexpr unsigned kMostThreads = 8;
} // namespace

// How many chunks of one staging are not stored yet.
struct LongValueStaging::Pending {
    std::mutex mutex;
    std::condition_variable done;
    std::size_t chunks = 0;
    // The first exception of any chunk; later ones are dropped.
    std::exception_ptr failure;
};

struct LongValueStaging::Chunk {
    struct Part {
        LongValue *target;
        std::size_t offset;
        std::size_t size;
        bool isText;
    };
    // Sized once when the chunk is made; used marks how far it is filled.
    std::vector<char> bytes;
    std::size_t used = 0;
    std::vector<Part> parts;
    std::shared_ptr<Pending> pending;
};

namespace {

using Chunk = LongValueStaging::Chunk;
using Pending = LongValueStaging::Pending;

// The threads, started on first use and ended with the program. Half the
// cores keep up with the fastest read; more only take cores and memory
// bandwidth from the reader and the window.
class Pool {
public:
    static Pool &shared()
    {
        static Pool pool;
        return pool;
    }

    std::unique_ptr<Chunk> freshChunk(std::size_t least)
    {
        std::unique_ptr<Chunk> chunk;
        {
            std::lock_guard lock(mutex_);
            // Spare chunks all have kChunkBytes, so a larger value gets a new chunk of exactly its
            // size.
            if (!spare_.empty() && least <= kChunkBytes) {
                chunk = std::move(spare_.back());
                spare_.pop_back();
            }
        }
        if (!chunk) {
            chunk = std::make_unique<Chunk>();
            chunk->bytes.resize(std::max(least, kChunkBytes));
        }
        return chunk;
    }

    void submit(std::unique_ptr<Chunk> chunk)
    {
        std::unique_lock lock(mutex_);
        // Holds the caller back while the pool is full, which bounds the memory waiting to be
        // stored.
        roomLeft_.wait(lock, [&] { return inFlight_ < capacity_; });
        ++inFlight_;
        queue_.push_back(std::move(chunk));
        lock.unlock();
        work_.notify_one();
    }

private:
    Pool()
    {
        const unsigned cores = std::thread::hardware_concurrency();
        // With 8 cores, 4 threads and room for 8 chunks, 2 MB at the usual size. An unknown core
        // count is reported as 0 and gives one thread.
        const unsigned n = std::clamp(cores / 2, 1u, kMostThreads);
        capacity_ = n * kChunksPerThread;
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] { run(); });
    }

    ~Pool()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (std::thread &t : threads_)
            t.join();
    }

    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Empty here only when stopping: chunks still queued are stored before the thread
            // ends.
            if (queue_.empty())
                return;
            std::unique_ptr<Chunk> chunk = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            store(*chunk);
            lock.lock();
            // Counted down only after storing, so the limit covers chunks being worked on as well
            // as those queued.
            --inFlight_;
            roomLeft_.notify_one();
            if (chunk->bytes.size() <= kChunkBytes && spare_.size() < capacity_)
                spare_.push_back(std::move(chunk));
        }
    }

    static void store(Chunk &chunk)
    {
        std::exception_ptr failure;
        for (const Chunk::Part &part : chunk.parts) {
            try {
                part.target->store(std::string_view(chunk.bytes.data() + part.offset, part.size), part.isText);
            } catch (...) {
                // One failed value does not keep the rest of the chunk from being stored.
                if (!failure)
                    failure = std::current_exception();
            }
        }
        chunk.parts.clear();
        chunk.used = 0;
        // Moved out so that a spare chunk does not hold on to a finished staging's state. The
        // local copy also keeps the mutex alive until it is unlocked, even if the waiter wakes and
        // drops its own.
        const std::shared_ptr<Pending> pending = std::move(chunk.pending);
        std::lock_guard lock(pending->mutex);
        if (failure && !pending->failure)
            pending->failure = failure;
        if (--pending->chunks == 0)
            pending->done.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable roomLeft_;
    std::deque<std::unique_ptr<Chunk>> queue_;
    std::vector<std::unique_ptr<Chunk>> spare_;
    std::size_t inFlight_ = 0;
    std::size_t capacity_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace

LongValueStaging::LongValueStaging() : pending_(std::make_shared<Pending>()) {}

LongValueStaging::~LongValueStaging()
{
    try {
        wait();
    } catch (...) {
        // a value that failed is dropped with its store
    }
}

// The bytes are copied before this returns, so the caller may reuse them; target is filled later,
// on another thread.
void LongValueStaging::add(LongValue &target, std::string_view bytes, bool isText)
{
    // With 200 KB used, a value of 100 KB does not fit in 256 KB: the chunk is sent and the value
    // starts the next one.
    if (chunk_ && chunk_->used + bytes.size() > chunk_->bytes.size())
        send();
    if (!chunk_) {
        chunk_ = Pool::shared().freshChunk(bytes.size());
        chunk_->pending = pending_;
    }
    // A pool thread reads the chunk, not this one.
    copyPastCache(chunk_->bytes.data() + chunk_->used, bytes.data(), bytes.size());
    chunk_->parts.push_back({&target, chunk_->used, bytes.size(), isText});
    chunk_->used += bytes.size();
}

void LongValueStaging::send()
{
    if (!chunk_)
        return;
    // Streamed writes are not ordered by the locks that follow; without this a pool thread could
    // read bytes not yet in place.
    finishCopiesPastCache();
    {
        std::lock_guard lock(pending_->mutex);
        // Counted before the hand-over, as a pool thread may finish the chunk, and count it down,
        // before submit returns.
        ++pending_->chunks;
    }
    Pool::shared().submit(std::move(chunk_));
}

void LongValueStaging::wait()
{
    // The chunk being filled is not counted yet: without sending it, its values would be neither
    // stored nor waited for.
    send();
    std::unique_lock lock(pending_->mutex);
    pending_->done.wait(lock, [&] { return pending_->chunks == 0; });
    // Kept: every later wait fails too, so that the store is never read.
    if (pending_->failure)
        std::rethrow_exception(pending_->failure);
}

} // namespace data
