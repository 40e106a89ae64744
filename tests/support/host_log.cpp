#include "tests/support/host_log.hpp"

#include <algorithm>
#include <mutex>

#include "kwb/base/trace.hpp"

namespace test {
namespace {

// The callback is a plain function, so what it collects lives here.
std::mutex mutex;
std::vector<std::string> lines;

void Collect(int32_t, const char* text) {
    const std::lock_guard lock(mutex);
    lines.emplace_back(text);
}

template <class Predicate>
size_t CountLines(Predicate holds) {
    const std::lock_guard lock(mutex);
    return std::ranges::count_if(lines, holds);
}

}  // namespace

HostLog::HostLog() {
    {
        const std::lock_guard lock(mutex);
        lines.clear();
    }
    kwb::KwbSetTraceCallback(Collect);
}

HostLog::~HostLog() { kwb::KwbSetTraceCallback(nullptr); }

size_t HostLog::CountOf(std::string_view text) const {
    return CountLines([&](const std::string& line) { return line.find(text) != line.npos; });
}

size_t HostLog::CountStartingWith(std::string_view start) const {
    return CountLines([&](const std::string& line) { return line.starts_with(start); });
}

}  // namespace test
