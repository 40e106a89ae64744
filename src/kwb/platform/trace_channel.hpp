#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "kwb/platform/clock.hpp"
#include "kwb/platform/folder_watch.hpp"

namespace kwb {

// The writing end of a trace channel: a datagram socket that a reader may have bound in the private folder.
// Thread-safe. It never blocks and leaves errno alone; a record that the reader has no room for is lost, and so is one
// that finds the process out of descriptors.
class CTraceChannel {
public:
    // A reader hears every record written from this long after it bound its socket.
    static constexpr Milliseconds kNoticeTime{1};

    explicit CTraceChannel(std::string_view name);
    ~CTraceChannel();

    // Takes no lock, allocates nothing, and while nobody reads makes no system call but once in kNoticeTime: then it
    // asks the kernel whether a name appeared in the private folder, and looks for the reader only if one did. A
    // reader that refused a record, such as the socket that a killed reader left behind, is tried again only once
    // another name appears. Where the folder cannot be watched, a missing reader is looked for at most ten times a
    // second.
    bool HasReader() { return CurrentReader() != kNoReader; }

    // Sends one record: the byte 1, process id and thread id (32 bits each, little-endian), the text, a line feed
    // unless the text ends in one, and a NUL. False when it was lost.
    bool Write(std::string_view text);

private:
    // Each look that finds the reader gives it a number of its own, so that a record that an earlier reader refused
    // cannot make the channel forget a later one.
    static constexpr uint64_t kNoReader = 0;

    uint64_t CurrentReader();
    bool IsLookUnderWay() const;
    void BeginLook();
    void LookAfterNews();
    void LookNowAndThen();
    void LookForReader();
    int Socket();

    const std::string folder_;
    const std::string path_;
    CFolderWatch& watch_;  // the process's one for the private folder
    std::atomic<uint64_t> reader_{kNoReader};
    std::atomic<uint64_t> readersFound_{0};
    static constexpr uint64_t kNoNewsSeen = UINT64_MAX;
    std::atomic<uint64_t> newsSeen_{kNoNewsSeen};
    std::atomic<int64_t> nextLookNs_{0};
    // Looks under way in the low half, and in the high half the fork generation that they began in: a look of a
    // parent's thread is not under way in a child that fork() made, which would otherwise look at every record.
    std::atomic<uint64_t> looks_;
    std::atomic<int64_t> nextLookMs_{0};
    std::atomic<int> socket_{-1};
};

}  // namespace kwb
