#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/stat_counter.hpp"
#include "kwb/base/ref_count.hpp"
#include "message/model/key_results.hpp"

namespace VORNSDK {

struct ClassKeyView {
    uint8_t kind;
    std::string_view value;

    bool operator==(const ClassKeyView&) const = default;
};

// While the Center cannot be asked, a stale answer is better than none.
enum class StaleEntries { Drop, Serve };

// Either may be null.
struct CacheCounters {
    StatGauge* size = nullptr;
    StatCounter* evictions = nullptr;
};

// The Center's answers by kind and value; when it is full, the least recently used goes. Thread-safe. Most values of
// most messages are not in it, and nearly all such lookups take no lock.
class CClassCache {
public:
    using Entry = kwb::CRefCount<const CClassInternal>;

    explicit CClassCache(uint32_t capacity, CacheCounters counters = {});

    uint32_t Capacity() const { return capacity_; }
    const CacheCounters& Counters() const { return counters_; }

    // Replaces an entry with the same key.
    void Add(Entry entry);
    Entry Find(ClassKeyView key, StaleEntries stale);
    void RemoveKey(ClassKeyView key);
    void RemoveExpired();
    void Clear() { ReplaceAll({}); }

    // Both have the least recently used entry first.
    std::vector<Entry> Snapshot() const;
    void ReplaceAll(std::span<const Entry> entries);

private:
    using Order = std::list<Entry>;

    struct KeyHash {
        size_t operator()(ClassKeyView key) const { return std::hash<std::string_view>()(key.value) + key.kind; }
    };

    std::atomic<uint8_t>& OccupancyOf(ClassKeyView key) { return occupancy_[KeyHash()(key) & (occupancy_.size() - 1)]; }
    // These need the lock.
    void Insert(Entry entry);
    void Remove(Order::iterator position);
    void CountEntry(ClassKeyView key, int change);

    const uint32_t capacity_;
    const CacheCounters counters_;
    // How many keys hash to each slot, so that 0 proves a miss. Written under the lock, read without it.
    std::vector<std::atomic<uint8_t>> occupancy_;

    alignas(64) mutable std::mutex mutex_;
    Order order_;
    std::unordered_map<ClassKeyView, Order::iterator, KeyHash> positions_;  // the keys point into the entries
};

}  // namespace VORNSDK
