#pragma once
#include <cstddef>
#include <memory>
#include <string_view>

namespace data {

class LongValue;

// Long values of a store being filled, stored (compressed) on threads of
// their own while the reader goes on. The reader copies each value into a
// staging chunk; a full chunk goes to a small pool of threads. Only a few
// chunks are in flight at once, so that the staging memory stays bounded:
// the reader waits when the threads fall behind.
class LongValueStaging {
public:
    LongValueStaging();
    ~LongValueStaging(); // waits for its values: their targets may go next
    LongValueStaging(const LongValueStaging &) = delete;
    LongValueStaging &operator=(const LongValueStaging &) = delete;

    // target must stay where it is until wait() has returned.
    void add(LongValue &target, std::string_view bytes, bool isText);
    // Sends the chunk begun, without waiting.
    void send();
    // Sends the chunk begun and waits until every value added is stored.
    void wait();

    struct Chunk;
    struct Pending;

private:
    std::shared_ptr<Pending> pending_;
    std::unique_ptr<Chunk> chunk_;
};

} // namespace data
