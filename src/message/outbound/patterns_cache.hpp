#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "core/stat_counter.hpp"
#include "message/outbound/counter.hpp"

namespace VORNSDK {

// How often each pattern of outbound mail was seen lately. When it is full the pattern that came first goes, however
// often it was seen since. Thread-safe.
class CPatternsCache {
public:
    CPatternsCache(uint32_t capacity, CounterWindow window, StatGauge& size)
        : capacity_(capacity), window_(window), size_(size) {}

    // Counts one occurrence and returns the total within the window; 0 when there is no capacity. A total that has
    // reached `threshold` neither grows nor ages. `hash` is that of a CFeatureText.
    uint32_t CountPattern(std::string_view hash, uint32_t threshold);

private:
    // There may be millions, so a key has no allocation of its own.
    using Key = std::array<char, 24>;

    struct KeyHash {
        size_t operator()(const Key& key) const noexcept {
            return std::hash<std::string_view>()({key.data(), key.size()});
        }
    };

    CCounter& CounterOf(const Key& key, int64_t now);

    const uint32_t capacity_;
    const CounterWindow window_;
    StatGauge& size_;

    std::mutex mutex_;
    std::unordered_map<Key, CCounter, KeyHash> counters_;
    std::deque<const Key*> byAge_;  // into `counters_`, the oldest first
};

}  // namespace VORNSDK
