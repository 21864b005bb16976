#include "data/query/Result.h"

#include "data/work/Connection.h"
#include "data/DatabaseError.h"
#include "data/Messages.h"
#include "data/query/HugeResults.h"

#include <QElapsedTimer>

#include <bit>
#include <cerrno>

namespace data {

namespace {
// The worker reads in small steps, so that a cancel stops it between them,
// and hands rows over a few times a second.
constexpr std::size_t kStepRows = 256;
constexpr qint64 kHandOverMs = 30;
constexpr qint64 kLongestHoldMs = 100;
constexpr std::size_t kLargestBatch = 1 << 18;
} // namespace

Result::Result(std::unique_ptr<Cursor> cursor, QStringList fieldNames, Connection &connection, RowStore &&firstRows)
    : cursor_(std::move(cursor)), columns_(cursor_->columns()), fieldNames_(std::move(fieldNames)),
      connection_(connection), rows_(columns_.size()), more_(!cursor_->atEnd()),
      blocksWriters_(cursor_->blocksWriters()), writability_(connection.backend().readOnly()
                         ? Writability::readOnly(columns_.size(), messages::kReadOnlyMode)
                         : Writability::of(columns_, cursor_->originKeys())),
      editor_(*this, connection)
{
    rows_.adopt(std::move(firstRows));
}

Result::~Result()
{
    if (!cursor_ || cursor_->atEnd())
        return;
    try {
        connection_.run(WorkKind::Rows, [this] { cursor_.reset(); });
    } catch (const DatabaseError &) {
        // Other work in progress: the cursor goes here, as the engine lets it.
    }
    cursor_.reset();
}

void Result::handOver(std::unique_ptr<RowStore> batch)
{
    {
        std::lock_guard lock(batchesMutex_);
        batches_.push_back(std::move(batch));
    }
    // The window's thread takes it in as it wakes.
    if (DatabaseWork *work = connection_.backend().work())
        work->wake();
}

void Result::handOverLast(std::unique_ptr<RowStore> last, std::size_t unread)
{
    {
        std::lock_guard lock(batchesMutex_);
        lastRows_ = std::move(last);
        unreadBefore_ = unread;
    }
    if (DatabaseWork *work = connection_.backend().work())
        work->wake();
}

void Result::takeBatches()
{
    std::deque<std::unique_ptr<RowStore>> batches;
    std::unique_ptr<RowStore> last;
    std::size_t unread = 0;
    {
        std::lock_guard lock(batchesMutex_);
        batches.swap(batches_);
        last.swap(lastRows_);
        unread = unreadBefore_;
    }
    if (batches.empty() && !last)
        return;
    if (last)
        rows_.adoptLast(std::move(*last), unread);
    for (auto &batch : batches)
        rows_.adopt(std::move(*batch));
    if (arrived_)
        arrived_();
}

void Result::read(std::size_t maxRows, const std::function<void()> &arrived, bool lastRowsFirst)
{
    if (!more_)
        return;
    arrived_ = arrived;
    const std::size_t columnCount = columns_.size();
    const auto shown = std::int64_t(rows_.rowCount());
    DatabaseWork *work = nullptr;
    // The worker's word on what is left, told to the window's thread with
    // the last rows: told before them, a view would take "no more" for all
    // there is while the rows are still on their way.
    bool more = true;
    try {
        connection_.run(WorkKind::Rows, [&] {
            work = connection_.backend().work();
            work->setRows(shown);
            std::size_t left = maxRows;
            QElapsedTimer sinceHandOver;
            sinceHandOver.start();
            // Past the budget, the batches' full blocks go to the spill file
            // here, on the worker, and reach the store as places in it.
            const auto newBatch = [&](std::size_t blockSize) {
                auto store = std::make_unique<RowStore>(columnCount, blockSize);
                store->spillPast(budget_, spill_);
                return store;
            };
            bool lastRead = false;
            if (lastRowsFirst && maxRows == kAllRows) {
                auto last = newBatch(RowStore::kSmallestBlockSize);
                std::size_t unread = 0;
                if ((lastRead = cursor_->readLastRows(*last, huge::kFetchRows, huge::kFewestRowsBeforeLast, unread))) {
                    try {
                        last->seal();
                    } catch (...) {
                        cursor_->forgetLastRows();
                        throw;
                    }
                    handOverLast(std::move(last), unread);
                }
            }
            auto batch = newBatch(RowStore::kSmallestBlockSize);
            try {
                while (left > 0 && !cursor_->atEnd()) {
                    if (work->isCancelled())
                        throw CancelledError(false);
                    const std::size_t before = batch->byteCount();
                    const std::size_t n = cursor_->fetch(*batch, std::min(left, kStepRows));
                    left -= n;
                    work->addRows(std::int64_t(n));
                    // Best as the batch's last block fills: the store takes a
                    // batch's blocks whole, and the rest of the last stays unused.
                    const bool full = batch->spareBytes() < 2 * (batch->byteCount() - before);
                    if ((sinceHandOver.hasExpired(kHandOverMs) && (full || sinceHandOver.hasExpired(kLongestHoldMs))) ||
                        batch->rowCount() >= kLargestBatch) {
                        // The next batch starts at blocks as large as this one
                        // filled: a fast read goes on in the largest, readied
                        // ahead (BlockSupply), not growing from small ones again,
                        // which take their memory from the system page by page.
                        const std::size_t blockSize =
                            std::min(batch->nextBlockSize(), std::bit_floor(std::max(batch->byteCount(), RowStore::kSmallestBlockSize)));
                        batch->seal();
                        handOver(std::move(batch));
                        batch = newBatch(blockSize);
                        sinceHandOver.start();
                    }
                }
            } catch (...) {
                if (lastRead)
                    cursor_->forgetLastRows(); // the rows read ahead go: they come again in order
                more = !cursor_->atEnd();
                // The rows read stay: a block the file did not take stays in memory.
                try {
                    batch->seal();
                } catch (const SpillError &) {
                }
                handOver(std::move(batch));
                throw;
            }
            more = !cursor_->atEnd();
            batch->seal();
            handOver(std::move(batch));
        }, [this] { takeBatches(); });
        more_ = more;
    } catch (const SpillError &e) {
        // A full disk ends the read where it is.
        arrived_ = nullptr;
        more_ = false;
        const bool full = e.error() == ENOSPC || e.error() == EDQUOT || e.error() == EFBIG;
        throw DatabaseError(messages::spillFailed(full ? messages::kDiskFull : e.what()));
    } catch (...) {
        more_ = more;
        arrived_ = nullptr;
        throw;
    }
    arrived_ = nullptr;
}

} // namespace data
