/*
 * Remembers the last refusal text of each list and queues a line just when that text is new or has
 * changed.
 */
#include "url/custom/refusal_log.hpp"

#include "kwb/base/trace.hpp"

namespace VORNSDK {

void RefusalLog::Report(std::string_view list, const std::string& line) {
    const std::lock_guard lock(mutex_);
    const auto [held, isNew] = reported_.try_emplace(std::string(list), line);
    if (!isNew && held->second == line) return;
    held->second = line;
    news_.push_back(line);
}

void RefusalLog::Flush() noexcept {
    std::vector<std::string> news;
    {
        // The queue is swapped out under the lock and logged after its release, so a callback may
        // report again.
        const std::lock_guard lock(mutex_);
        news.swap(news_);
    }
    for (const std::string& line : news) kwb::KwbTraceDiag(kwb::kDiagError, "%s", line.c_str());
}

}  // namespace VORNSDK
