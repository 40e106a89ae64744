#include "url/cache/recency_map.hpp"

#include <algorithm>
#include <functional>
#include <limits>
#include <random>

#include "kwb/platform/clock.hpp"

namespace VORNSDK {
namespace {

// The clock orders the uses of different threads without their writing to one counter. Those of one thread stay in
// order however coarse it is.
int64_t NextStamp() {
    thread_local int64_t last = 0;
    return last = std::max<int64_t>(last + 1, kwb::Clock::Now().time_since_epoch().count());
}

// Every bit of the result depends on every bit of `value`, through multiplications that the seed's bits steer.
uint64_t Mix(uint64_t value) {
    value ^= value >> 33;
    value *= 0xff51afd7ed558ccdULL;
    value ^= value >> 33;
    value *= 0xc4ceb9fe1a85ec53ULL;
    return value ^ (value >> 33);
}

}  // namespace

uint64_t RecencyMap::DrawSeed() {
    std::random_device device;
    return uint64_t{device()} << 32 | device();
}

uint64_t RecencyMap::HashOf(std::string_view key) const { return Mix(std::hash<std::string_view>()(key) + seed_); }

ParentRef RecencyMap::Use(std::string_view key) {
    const uint64_t hash = HashOf(key);
    Shard& shard = ShardOf(hash);
    const int64_t now = NextStamp();
    const std::lock_guard lock(shard.mutex);
    const size_t slot = Find(shard, hash, key);
    if (slot == kNowhere) return nullptr;
    LogUse(shard, slot, now);
    return shard.slots[slot].parent;
}

ParentRef RecencyMap::Peek(std::string_view key) const {
    const uint64_t hash = HashOf(key);
    const Shard& shard = ShardOf(hash);
    const std::lock_guard lock(shard.mutex);
    const size_t slot = Find(shard, hash, key);
    return slot == kNowhere ? nullptr : shard.slots[slot].parent;
}

void RecencyMap::Put(ParentRef parent) {
    const std::string_view key = parent->GetKey();
    const uint64_t hash = HashOf(key);
    Shard& shard = ShardOf(hash);
    const int64_t now = NextStamp();
    ParentRef replaced;
    const std::lock_guard lock(shard.mutex);
    size_t slot = Find(shard, hash, key);
    if (slot != kNowhere) {
        replaced = std::exchange(shard.slots[slot].parent, std::move(parent));
    } else {
        if (2 * (shard.count + 1) > shard.slots.size()) Grow(shard);
        slot = Insert(shard.slots, {.hash = hash, .parent = std::move(parent)});
        ++shard.count;
    }
    LogUse(shard, slot, now);
}

void RecencyMap::Erase(std::string_view key) {
    const uint64_t hash = HashOf(key);
    Shard& shard = ShardOf(hash);
    ParentRef erased;
    const std::lock_guard lock(shard.mutex);
    if (const size_t slot = Find(shard, hash, key); slot != kNowhere) erased = Vacate(shard, slot);
}

ParentRef RecencyMap::Oldest() {
    ParentRef oldest;
    int64_t oldestUse = std::numeric_limits<int64_t>::max();
    for (Shard& shard : shards_) {
        const std::lock_guard lock(shard.mutex);
        for (; shard.firstUse < shard.uses.size(); ++shard.firstUse) {
            const LoggedUse& use = shard.uses[shard.firstUse];
            const size_t slot = FindCurrent(shard, use);
            if (slot == kNowhere) continue;
            if (use.stamp < oldestUse) {
                oldestUse = use.stamp;
                oldest = shard.slots[slot].parent;
            }
            break;
        }
    }
    return oldest;
}

std::vector<ParentRef> RecencyMap::OldestFirst() const {
    std::vector<std::pair<int64_t, ParentRef>> entries;
    for (const Shard& shard : shards_) {
        const std::lock_guard lock(shard.mutex);
        for (const Slot& slot : shard.slots) {
            if (slot.parent) entries.emplace_back(slot.lastUse, slot.parent);
        }
    }
    std::ranges::sort(entries, {}, &std::pair<int64_t, ParentRef>::first);

    std::vector<ParentRef> parents;
    parents.reserve(entries.size());
    for (auto& entry : entries) parents.push_back(std::move(entry.second));
    return parents;
}

size_t RecencyMap::Find(const Shard& shard, uint64_t hash, std::string_view key) {
    const size_t mask = shard.slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = shard.slots[at];
        if (!slot.parent) return kNowhere;
        if (slot.hash == hash && slot.parent->GetKey() == key) return at;
    }
}

size_t RecencyMap::FindCurrent(const Shard& shard, const LoggedUse& use) {
    const size_t mask = shard.slots.size() - 1;
    for (size_t at = use.hash & mask;; at = (at + 1) & mask) {
        const Slot& slot = shard.slots[at];
        if (!slot.parent) return kNowhere;
        if (slot.parent.Get() == use.parent) return slot.lastUse == use.stamp ? at : kNowhere;
    }
}

// The stamps of one shard rise even where threads read the clock in another order than they take the lock.
void RecencyMap::LogUse(Shard& shard, size_t slot, int64_t stamp) {
    stamp = shard.lastStamp = std::max(stamp, shard.lastStamp + 1);
    Slot& used = shard.slots[slot];
    used.lastUse = stamp;
    if (shard.uses.size() >= 2 * shard.count + kSpareUses) DropOutdatedUses(shard);
    shard.uses.push_back({.stamp = stamp, .hash = used.hash, .parent = used.parent.Get()});
}

// Costs a look at the table for each use logged, of which at least half have come since the last time. The uses
// that Oldest passed over go too, so that a cache that evicts as it fills keeps no growing log.
void RecencyMap::DropOutdatedUses(Shard& shard) {
    const auto first = shard.uses.begin() + static_cast<std::ptrdiff_t>(shard.firstUse);
    const auto kept = std::remove_if(first, shard.uses.end(),
                                     [&](const LoggedUse& use) { return FindCurrent(shard, use) == kNowhere; });
    shard.uses.erase(std::move(first, kept, shard.uses.begin()), shard.uses.end());
    shard.firstUse = 0;
}

void RecencyMap::Grow(Shard& shard) {
    std::vector<Slot> slots(2 * shard.slots.size());
    for (Slot& slot : shard.slots) {
        if (slot.parent) Insert(slots, std::move(slot));
    }
    shard.slots = std::move(slots);
}

size_t RecencyMap::Insert(std::vector<Slot>& slots, Slot slot) {
    const size_t mask = slots.size() - 1;
    size_t at = slot.hash & mask;
    while (slots[at].parent) at = (at + 1) & mask;
    slots[at] = std::move(slot);
    return at;
}

// Later slots of the run move up where that leaves each reachable from its own place, so that no search needs a mark
// of an emptied slot.
ParentRef RecencyMap::Vacate(Shard& shard, size_t slot) {
    const size_t mask = shard.slots.size() - 1;
    ParentRef vacated = std::move(shard.slots[slot].parent);
    for (size_t next = (slot + 1) & mask; shard.slots[next].parent; next = (next + 1) & mask) {
        const size_t home = shard.slots[next].hash & mask;
        if (((next - home) & mask) >= ((next - slot) & mask)) {
            shard.slots[slot] = std::move(shard.slots[next]);
            slot = next;
        }
    }
    shard.slots[slot] = Slot{};
    --shard.count;
    return vacated;
}

}  // namespace VORNSDK
