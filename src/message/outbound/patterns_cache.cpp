/*
 * Counts patterns in a map, with a queue of pointers to its keys that gives the order of eviction.
 * Both change together under the lock.
 */
#include "message/outbound/patterns_cache.hpp"

#include "kwb/platform/clock.hpp"

namespace VORNSDK {

uint32_t CPatternsCache::CountPattern(std::string_view hash, uint32_t threshold) {
    if (capacity_ == 0) return 0;
    // A hash shorter than the key is padded with zeros, a longer one is cut.
    Key key{};
    hash.copy(key.data(), key.size());

    const std::lock_guard lock(mutex_);
    const int64_t now = kwb::Clock::UnixSeconds();
    CCounter& counter = CounterOf(key, now);
    if (counter.GetTotal() < threshold) {
        counter.Advance(window_.slotSeconds, now);
        counter.Add(1);
    }
    return counter.GetTotal();
}

CCounter& CPatternsCache::CounterOf(const Key& key, int64_t now) {
    const auto [position, isNew] = counters_.try_emplace(key, window_.slots, now);
    if (!isNew) return position->second;

    byAge_.push_back(&position->first);
    if (byAge_.size() > capacity_) {
        // The queue points at the key inside the map, so the entry is erased while that pointer is
        // still valid; rehashing does not move it.
        counters_.erase(counters_.find(*byAge_.front()));
        byAge_.pop_front();
    }
    size_.Set(counters_.size());
    return position->second;
}

}  // namespace VORNSDK
