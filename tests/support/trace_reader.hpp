#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "kwb/base/trace.hpp"
#include "kwb/platform/unique_fd.hpp"

namespace test {

// Which copy of the foundation a reader listens to.
enum class Writer {
    ThisProgram,    // heard from the reader's construction on
    SharedLibrary,  // heard from the reader's construction on; a burst before its first record is read may be cut
};

class TraceReader {
public:
    explicit TraceReader(Writer writer = Writer::ThisProgram, std::string_view channel = kwb::kTraceChannelName);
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
