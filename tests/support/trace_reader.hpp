#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kwb/base/trace.hpp"
#include "kwb/platform/unique_fd.hpp"

namespace test {

// Listens on a trace channel. This program's own copy of the foundation is heard from construction on; the copy in
// libvornsdk.so notices a reader within a tenth of a second, or at once if it has not traced before.
class TraceReader {
public:
    explicit TraceReader(std::string_view channel = kwb::kTraceChannelName);
    ~TraceReader();

    // The records sent so far, whole.
    std::vector<std::string> Records();

    // Their texts, each with its line feed.
    std::string Text();

    [[nodiscard]] bool WaitFor(std::string_view text);

private:
    void Drain();

    const std::string path_;
    kwb::CHandle socket_;
    std::mutex mutex_;
    std::vector<std::string> records_;
    std::thread thread_;
};

}  // namespace test
