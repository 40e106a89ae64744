#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/stat_counter.hpp"
#include "message/model/sender_id.hpp"
#include "message/outbound/counter.hpp"

namespace VORNSDK {

struct CSenderIDEntryInternal {
    std::string sender;
    int64_t resetTime = 0;
    uint32_t thresholdFlags = 0;  // set since `resetTime`
    PerSenderCount<std::optional<CCounter>> counters{};
};

// The senders that wrote last, by their exact text. Not thread-safe: the outbound engine holds the lock.
class CSenderIDCache {
public:
    CSenderIDCache(uint32_t capacity, StatGauge& size) : capacity_(capacity), size_(size) {}

    // The sender's entry, valid until the next call. A new one has no counters yet.
    //
    // A full cache drops the sender that has been silent longest before it looks whether it needs the room. The sender
    // at hand always stays, even with a capacity of 0.
    CSenderIDEntryInternal& GetEntry(std::string_view sender, int64_t now);

private:
    using Order = std::list<CSenderIDEntryInternal>;

    const uint32_t capacity_;
    StatGauge& size_;
    Order order_;                                                      // the most recent last
    std::unordered_map<std::string_view, Order::iterator> positions_;  // the keys point into the entries
};

}  // namespace VORNSDK
