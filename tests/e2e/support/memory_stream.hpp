/*
 * Serves a string to the engine through three C callbacks, which get the object back as their
 * context. Read and Seek share one position that stays within the bytes, and a small chunk limit
 * makes the engine gather what it wants from several short reads.
 */
#pragma once

#include <algorithm>
#include <limits>
#include <string>

#include "tests/e2e/support/host.hpp"

namespace test {

// A stream over bytes in memory, which passes for its handle. It must outlive whatever the engine keeps it in.
class MemoryStream {
public:
    // A read delivers no more than `maxChunk` bytes.
    explicit MemoryStream(std::string bytes, size_t maxChunk = std::numeric_limits<size_t>::max())
        : bytes_(std::move(bytes)), maxChunk_(maxChunk) {
        ZSDKStream_SetContext(handle_, this);
        ZSDKStream_SetReadCallback(handle_, Read);
        ZSDKStream_SetSeekCallback(handle_, Seek);
        ZSDKStream_SetGetSizeCallback(handle_, GetSize);
    }

    operator ZSDKStream*() const { return handle_; }

private:
    static int32_t Read(void* context, void* buffer, int32_t capacity, int32_t* count) {
        auto& self = *static_cast<MemoryStream*>(context);
        const size_t wanted = std::min(static_cast<size_t>(capacity), self.maxChunk_);
        const size_t copied = self.bytes_.copy(static_cast<char*>(buffer), wanted, self.position_);
        self.position_ += copied;
        *count = static_cast<int32_t>(copied);
        return 0;
    }

    static int32_t Seek(void* context, int32_t position) {
        auto& self = *static_cast<MemoryStream*>(context);
        // Stops at the end of the bytes, because copy() in Read throws for a position beyond it.
        // At the end itself copy() takes nothing, and Read reports a count of 0.
        self.position_ = std::min(static_cast<size_t>(position), self.bytes_.size());
        return 0;
    }

    static int32_t GetSize(void* context) {
        return static_cast<int32_t>(static_cast<MemoryStream*>(context)->bytes_.size());
    }

    const std::string bytes_;
    const size_t maxChunk_;
    size_t position_ = 0;
    // Declared last, so that it is destroyed first, while the bytes behind its callbacks are still
    // there.
    const Stream handle_{ZSDKStream_Create()};
};

}  // namespace test
