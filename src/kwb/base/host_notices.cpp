/*
 * Queues log lines under a lock, dropping repeats by key, and logs them after the lock is
 * released.
 */
#include "kwb/base/host_notices.hpp"

#include "kwb/base/trace.hpp"

namespace kwb {

void HostNotices::Add(const std::vector<HostNotice>& notices) {
    const std::lock_guard lock(mutex_);
    for (const HostNotice& notice : notices) {
        if (!notice.key.empty()) {
            // A new key is stored with its line at once; a known one is skipped only if its line
            // is unchanged.
            const auto [heard, isNew] = heard_.try_emplace(notice.key, notice.line);
            if (!isNew && heard->second == notice.line) continue;
            heard->second = notice.line;
        }
        news_.push_back(notice.line);
    }
}

void HostNotices::Flush() noexcept {
    std::vector<std::string> news;
    {
        const std::lock_guard lock(mutex_);
        // Swapping empties the queue, so concurrent flushes never log the same entry twice.
        news.swap(news_);
    }
    for (const std::string& line : news) KwbTraceDiag(kDiagError, "%s", line.c_str());
}

}  // namespace kwb
