#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "kwb/platform/folder_watch.hpp"

namespace kwb {

// The writing end of a trace channel: a datagram socket that a reader may have bound in the private folder.
// Thread-safe. It never blocks and leaves errno alone; a record that the reader has no room for is lost, and so is one
// that finds the process out of descriptors.
class CTraceChannel {
public:
    explicit CTraceChannel(std::string_view name);
    ~CTraceChannel();

    // Takes no lock and allocates nothing. While there is no reader, it asks the kernel whether a name appeared in the
    // private folder, and looks for the reader only then: a reader that has bound its socket hears every later record.
    // Where the folder cannot be watched, a missing reader is looked for at most ten times a second.
    bool HasReader();

    // Sends one record: the byte 1, process id and thread id (32 bits each, little-endian), the text, a line feed
    // unless the text ends in one, and a NUL. False when it was lost.
    bool Write(std::string_view text);

private:
    void LookAfterNews();
    void LookNowAndThen();
    void LookForReader();
    int Socket();

    const std::string folder_;
    const std::string path_;
    CFolderWatch& watch_;  // the process's one for the private folder
    std::atomic<bool> hasReader_{false};
    static constexpr uint64_t kNoNewsSeen = UINT64_MAX;
    std::atomic<uint64_t> newsSeen_{kNoNewsSeen};
    std::atomic<int64_t> nextLookMs_{0};
    std::atomic<int> socket_{-1};
};

}  // namespace kwb
