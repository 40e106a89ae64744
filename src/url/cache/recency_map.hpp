#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "url/model/url_parent.hpp"

namespace VORNSDK {

// Parents by key, in the order of their last use. Use and Peek may be called by any number of threads at any time, the
// rest by one thread at a time.
//
// Every hit changes the order, so one list under one lock would make all lookups queue. The keys are therefore spread
// over shards, each with a lock and a list of its own, and time stamps tell how those lists interleave.
class RecencyMap {
public:
    // Both are empty for an unknown key. Use also makes the entry the newest.
    ParentRef Use(std::string_view key);
    ParentRef Peek(std::string_view key) const;

    // As the newest entry, in the place of any with its key: a lookup finds the one or the other.
    void Put(ParentRef parent);
    void Erase(std::string_view key);

    // Empty when the map is.
    ParentRef Oldest() const;
    std::vector<ParentRef> OldestFirst() const;

private:
    static constexpr size_t kShardCount = 32;
    static constexpr size_t kCacheLineSize = 64;

    struct Entry {
        ParentRef parent;
        int64_t lastUse = 0;
    };
    using Entries = std::list<Entry>;

    struct alignas(kCacheLineSize) Shard {
        mutable std::mutex mutex;
        Entries entries;                                                // Oldest first.
        std::unordered_map<std::string_view, Entries::iterator> byKey;  // The views are the parents' own keys.
    };

    static size_t ShardOf(std::string_view key) { return std::hash<std::string_view>()(key) % kShardCount; }
    // The caller destroys what is returned once it has left the lock.
    static Entries Unlink(Shard& shard, std::string_view key);

    std::array<Shard, kShardCount> shards_;
};

}  // namespace VORNSDK
