/*
 * Keeps entries in a list ordered by use, a map from key to list position, and an array of small
 * counters that lets Find dismiss most absent keys without the lock. Insert and Remove keep the
 * three in step and run with the mutex held. The front of the list is evicted first, and a hit
 * moves its entry to the back.
 */
#include "message/cache/class_cache.hpp"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

#include "kwb/platform/clock.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kSlotsPerEntry = 32;
constexpr size_t kMaxSlots = 4 << 20;

// OccupancyOf masks the hash with the size minus 1, so the size must be a power of two. A capacity
// of 1000 gives 32000, rounded up to 32768; a capacity of 0 still gives one slot.
size_t SlotCount(size_t capacity) { return std::bit_ceil(std::min(capacity * kSlotsPerEntry, kMaxSlots)); }

ClassKeyView KeyOf(const CClassInternal& entry) { return {entry.kind, entry.value}; }

bool IsStale(const CClassInternal& entry) { return entry.expiry <= kwb::Clock::UnixSeconds(); }

}  // namespace

CClassCache::CClassCache(uint32_t capacity, CacheCounters counters)
    : capacity_(capacity), counters_(counters), occupancy_(SlotCount(capacity)) {}

void CClassCache::Add(Entry entry) {
    const std::lock_guard lock(mutex_);
    Insert(std::move(entry));
}

CClassCache::Entry CClassCache::Find(ClassKeyView key, StaleEntries stale) {
    if (OccupancyOf(key).load(std::memory_order_relaxed) == 0) return {};

    const std::lock_guard lock(mutex_);
    const auto found = positions_.find(key);
    if (found == positions_.end()) return {};
    const Order::iterator position = found->second;
    if (stale == StaleEntries::Drop && IsStale(**position)) {
        Remove(position);
        return {};
    }
    // Splicing relinks the node without moving it, so the iterator in the map stays valid.
    order_.splice(order_.end(), order_, position);
    return *position;
}

void CClassCache::RemoveKey(ClassKeyView key) {
    const std::lock_guard lock(mutex_);
    if (const auto found = positions_.find(key); found != positions_.end()) Remove(found->second);
}

void CClassCache::RemoveExpired() {
    const std::lock_guard lock(mutex_);
    for (auto next = order_.begin(); next != order_.end();) {
        // The iterator steps on before Remove erases the node it pointed to.
        if (const auto position = next++; IsStale(**position)) Remove(position);
    }
}

std::vector<CClassCache::Entry> CClassCache::Snapshot() const {
    const std::lock_guard lock(mutex_);
    return {order_.begin(), order_.end()};
}

void CClassCache::ReplaceAll(std::span<const Entry> entries) {
    const std::lock_guard lock(mutex_);
    while (!order_.empty()) Remove(order_.begin());
    for (const Entry& entry : entries) Insert(entry);
}

void CClassCache::Insert(Entry entry) {
    if (capacity_ == 0) return;
    const ClassKeyView key = KeyOf(*entry);
    if (const auto found = positions_.find(key); found != positions_.end()) {
        // The old entry is removed, not overwritten, because the map's key points into its text.
        // Replacing a key in a full cache evicts nothing else.
        Remove(found->second);
    } else if (order_.size() >= capacity_) {
        Remove(order_.begin());
        if (counters_.evictions) ++*counters_.evictions;
    }

    // Spliced in last, so that running out of memory cannot leave the list and the map at odds.
    Order node{std::move(entry)};
    positions_.emplace(key, node.begin());
    order_.splice(order_.end(), node);
    CountEntry(key, +1);
}

void CClassCache::Remove(Order::iterator position) {
    const ClassKeyView key = KeyOf(**position);
    positions_.erase(key);
    CountEntry(key, -1);
    // The entry owns the text behind the key, so it goes last, after the map and the counter have
    // used it.
    order_.erase(position);
}

void CClassCache::CountEntry(ClassKeyView key, int change) {
    // A slot that has run full has lost count, and stays full.
    std::atomic<uint8_t>& slot = OccupancyOf(key);
    // A change of -1 becomes 255, and the addition wraps modulo 256, so 3 turns into 2.
    if (slot != std::numeric_limits<uint8_t>::max()) slot += static_cast<uint8_t>(change);
    if (counters_.size) counters_.size->Set(positions_.size());
}

}  // namespace VORNSDK
