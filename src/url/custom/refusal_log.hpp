#pragma once

#include <map>
#include <string>
#include <string_view>

namespace VORNSDK {

// Tells the host's log that a list was read no further, once for as long as its refusal stays the same: a list that is
// loaded again unchanged, at every rebuild, is not told of again. Not thread-safe: the owning cache holds its lock.
class RefusalLog {
public:
    // `list` names the list; `line` is the whole text for the log, which names it too.
    void Report(std::string_view list, const std::string& line);

private:
    std::map<std::string, std::string, std::less<>> reported_;
};

}  // namespace VORNSDK
