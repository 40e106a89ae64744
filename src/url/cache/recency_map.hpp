#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

#include "url/model/url_parent.hpp"

namespace VORNSDK {

// Parents by key, in the order of their last use. Use and Peek may be called by any number of threads at any time, the
// rest by one thread at a time.
//
// Every hit changes the order, so one list under one lock would make all lookups queue. The keys are therefore spread
// over shards, each with a lock of its own, and time stamps tell how the orders of the shards interleave.
//
// A lookup of a large map meets memory that no processor cache holds, so a hit reads as little of it as it can: the
// slot of its key in an open table, and the parent, whose key it compares. It does not move the entry within a list,
// which would write to both of its neighbours; it stamps the slot and notes the use at the end of its shard's log
// of uses. A use in the log whose stamp is no longer its slot's is outdated, and is dropped when it reaches the front
// or when outdated uses come to outnumber the entries.
class RecencyMap {
public:
    // Both are empty for an unknown key. Use also makes the entry the newest.
    ParentRef Use(std::string_view key);
    ParentRef Peek(std::string_view key) const;

    // As the newest entry, in the place of any with its key: a lookup finds the one or the other.
    void Put(ParentRef parent);
    void Erase(std::string_view key);

    // Empty when the map is.
    ParentRef Oldest();
    std::vector<ParentRef> OldestFirst() const;

    // Chooses a key's shard and its place in the shard's table. Keys come from pages and mail, and the hash of the
    // standard library can be computed by anyone: keys chosen for the bits that place them would crowd one run of one
    // table, where every lookup walks the run. So it is mixed with a number that each map draws.
    uint64_t HashOf(std::string_view key) const;

private:
    static constexpr size_t kShardCount = 32;
    // The uses that a shard logs beyond twice its entries before it drops those that are outdated: enough that a shard
    // of few entries does not drop them at almost every use.
    static constexpr size_t kSpareUses = 64;
    static constexpr size_t kCacheLineSize = 64;
    static constexpr size_t kFirstSlotCount = 16;  // A power of two, as every table size.
    static constexpr size_t kNowhere = SIZE_MAX;

    // Empty without a parent.
    struct Slot {
        uint64_t hash = 0;
        int64_t lastUse = 0;
        ParentRef parent;
    };
    // The parent is only compared, never followed: it may be gone.
    struct LoggedUse {
        int64_t stamp;
        uint64_t hash;
        const CUrlCatParent* parent;
    };

    struct alignas(kCacheLineSize) Shard {
        mutable std::mutex mutex;
        std::vector<Slot> slots = std::vector<Slot>(kFirstSlotCount);  // At most half of them are taken.
        size_t count = 0;
        std::vector<LoggedUse> uses;  // In the order of their stamps, which a shard gives out rising.
        size_t firstUse = 0;          // Those before it were dropped.
        int64_t lastStamp = 0;
    };

    static uint64_t DrawSeed();
    Shard& ShardOf(uint64_t hash) { return shards_[hash >> kShardShift]; }
    const Shard& ShardOf(uint64_t hash) const { return shards_[hash >> kShardShift]; }
    static constexpr int kShardShift = 59;  // The top bits choose the shard, the bottom ones the slot.

    // These need the shard's lock.
    static size_t Find(const Shard& shard, uint64_t hash, std::string_view key);
    static size_t FindCurrent(const Shard& shard, const LoggedUse& use);
    static void LogUse(Shard& shard, size_t slot, int64_t stamp);
    static void DropOutdatedUses(Shard& shard);
    static void Grow(Shard& shard);
    static size_t Insert(std::vector<Slot>& slots, Slot slot);
    // The caller destroys what is returned once it has left the lock.
    static ParentRef Vacate(Shard& shard, size_t slot);

    const uint64_t seed_ = DrawSeed();
    std::array<Shard, kShardCount> shards_;
};

}  // namespace VORNSDK
