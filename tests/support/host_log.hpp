#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// What reaches the host's log callback while it lives, from any thread. One at a time.
class HostLog {
public:
    HostLog();
    ~HostLog();
    HostLog(const HostLog&) = delete;
    HostLog& operator=(const HostLog&) = delete;

    size_t CountOf(std::string_view text) const;  // the lines that hold it
    size_t CountStartingWith(std::string_view start) const;
};

}  // namespace test
