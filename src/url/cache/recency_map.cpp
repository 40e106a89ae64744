#include "url/cache/recency_map.hpp"

#include <algorithm>
#include <limits>

#include "kwb/platform/clock.hpp"

namespace VORNSDK {
namespace {

// The clock orders the uses of different threads without their writing to one counter. Those of one thread stay in
// order however coarse it is.
int64_t NextStamp() {
    thread_local int64_t last = 0;
    return last = std::max<int64_t>(last + 1, kwb::Clock::Now().time_since_epoch().count());
}

}  // namespace

ParentRef RecencyMap::Use(std::string_view key) {
    Shard& shard = shards_[ShardOf(key)];
    const int64_t now = NextStamp();
    const std::lock_guard lock(shard.mutex);
    const auto found = shard.byKey.find(key);
    if (found == shard.byKey.end()) return nullptr;
    shard.entries.splice(shard.entries.end(), shard.entries, found->second);
    found->second->lastUse = now;
    return found->second->parent;
}

ParentRef RecencyMap::Peek(std::string_view key) const {
    const Shard& shard = shards_[ShardOf(key)];
    const std::lock_guard lock(shard.mutex);
    const auto found = shard.byKey.find(key);
    return found == shard.byKey.end() ? nullptr : found->second->parent;
}

void RecencyMap::Put(ParentRef parent) {
    const std::string_view key = parent->GetKey();
    Shard& shard = shards_[ShardOf(key)];
    Entries added{{std::move(parent), NextStamp()}};
    Entries replaced;
    const std::lock_guard lock(shard.mutex);
    replaced = Unlink(shard, key);
    shard.byKey.emplace(key, added.begin());
    shard.entries.splice(shard.entries.end(), added);
}

void RecencyMap::Erase(std::string_view key) {
    Shard& shard = shards_[ShardOf(key)];
    Entries erased;
    const std::lock_guard lock(shard.mutex);
    erased = Unlink(shard, key);
}

RecencyMap::Entries RecencyMap::Unlink(Shard& shard, std::string_view key) {
    Entries unlinked;
    if (const auto found = shard.byKey.find(key); found != shard.byKey.end()) {
        unlinked.splice(unlinked.end(), shard.entries, found->second);
        shard.byKey.erase(found);
    }
    return unlinked;
}

ParentRef RecencyMap::Oldest() const {
    Entry oldest{.lastUse = std::numeric_limits<int64_t>::max()};
    for (const Shard& shard : shards_) {
        const std::lock_guard lock(shard.mutex);
        if (!shard.entries.empty() && shard.entries.front().lastUse < oldest.lastUse) oldest = shard.entries.front();
    }
    return oldest.parent;
}

std::vector<ParentRef> RecencyMap::OldestFirst() const {
    std::vector<Entry> entries;
    for (const Shard& shard : shards_) {
        const std::lock_guard lock(shard.mutex);
        entries.insert(entries.end(), shard.entries.begin(), shard.entries.end());
    }
    std::ranges::sort(entries, {}, &Entry::lastUse);

    std::vector<ParentRef> parents;
    parents.reserve(entries.size());
    for (Entry& entry : entries) parents.push_back(std::move(entry.parent));
    return parents;
}

}  // namespace VORNSDK
