#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "kwb/platform/unique_fd.hpp"

namespace kwb {

// The writing end of a trace channel: a datagram socket that a reader may have bound in the private folder.
// Thread-safe. It never blocks and leaves errno alone; a record that the reader has no room for is lost.
class CTraceChannel {
public:
    explicit CTraceChannel(std::string_view name);

    // Takes no lock and allocates nothing. A missing reader is looked for at most ten times a second.
    bool HasReader();

    // Sends one record: the byte 1, process id and thread id (32 bits each, little-endian), the text, a line feed
    // unless the text ends in one, and a NUL. False when it was lost.
    bool Write(std::string_view text);

private:
    void LookForReader();

    const std::string folder_;
    const std::string path_;
    std::atomic<bool> hasReader_{false};
    std::atomic<int64_t> nextLookMs_{0};
    std::once_flag socketOpened_;
    CHandle socket_;
};

}  // namespace kwb
