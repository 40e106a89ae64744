#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace VORNSDK {

// Tells the host's log that a list was read no further, once for as long as its refusal stays the same: a list that is
// loaded again unchanged, at every rebuild, is not told of again. Thread-safe.
class RefusalLog {
public:
    // `list` names the list; `line` is the whole text for the log, which names it too. Kept until Flush().
    void Report(std::string_view list, const std::string& line);
    // Gives the log what was reported since. The log callback may call into the engine, so no lock of the caller's may
    // be held.
    void Flush() noexcept;

private:
    std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> reported_;
    std::vector<std::string> news_;
};

}  // namespace VORNSDK
