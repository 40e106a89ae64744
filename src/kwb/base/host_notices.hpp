#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kwb {

// A line for the host's log about something refused. One with a key stands for that key's refusal: the host hears of
// it once for as long as the line stays the same, since a set that is loaded again unchanged, at each rebuild, is
// refused again, and a list read again unchanged is cut again. One without a key is always heard.
struct HostNotice {
    std::string key;
    std::string line;
};

// Gathers notices while the locks of their owner are held, and gives them to the log after they are released: the log
// callback may call into the engine. Thread-safe.
class HostNotices {
public:
    void Add(const std::vector<HostNotice>& notices);
    void Report(std::string_view key, const std::string& line) { Add({{std::string(key), line}}); }
    // Gives the log what was added since. No lock of the caller's may be held.
    void Flush() noexcept;

private:
    std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> heard_;
    std::vector<std::string> news_;
};

}  // namespace kwb
