#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/stats_collector.hpp"
#include "settings/config/websec_settings.hpp"
#include "url/cache/recency_map.hpp"
#include "url/model/center_record.hpp"

namespace VORNSDK {

// The families that the Center has sent, within a number of entries and a budget of accounted bytes. Those used least
// recently make room. With neither limit it holds nothing. Thread-safe, and lookups do not wait for changes or a save.
class CWebSecCache {
public:
    // Keeps the cache's gauges in `stats` up to date.
    CWebSecCache(const WebSecCacheConfig& config, CStatsCollector& stats);

    // Empty for an unknown key.
    ParentRef Find(std::string_view key) { return saving_ ? entries_.Peek(key) : entries_.Use(key); }

    // In the place of any entry with its key. Dropped during a save. Throws CWebSecCacheException when no room can be
    // made; the key then has no entry.
    void Insert(const ParentRef& parent);
    // Likewise, but an update is merged with the entry that it updates. Returns the outcome, even if it was dropped.
    // A record that was read as too large for the budget (with FamilyBudget()) is refused as one that was built would
    // be. A family past the bounds of one, as read or as an update makes it, is kept without its children and rules,
    // which the host's log hears of once.
    ParentRef Insert(const CenterRecord& record);

    // What the largest family may be charged, for reading the Center's answers; kNoFamilyBudget without a budget, which
    // then reads families of up to kMaxFamilySize.
    uint64_t FamilyBudget() const { return maxMemory_; }

    // The most that the compiled rules of all entries may take together, apart from the budget, which charges a
    // family's rules their list alone. The least recently used entries make room.
    static constexpr uint64_t kMaxRuleBytes = uint64_t{256} << 20;

    // Both leave an unknown key alone.
    void MarkDeleted(std::string_view key);
    void MarkPending(std::string_view key, uint32_t ttlSeconds);

    // A copy of the parent with these categories, which also takes its place if it is in the cache.
    ParentRef ReplaceCategories(const ParentRef& parent, const Categories& categories);

    // Calls `write` with all entries, the least recently used first. One save runs at a time.
    void Save(const std::function<void(const std::vector<ParentRef>&)>& write);

private:
    enum class Change { Added = 1, Removed = -1 };

    // These need the change lock.
    ParentRef Admit(const CenterRecord& record, bool& isNewlyLeftOut);
    void Store(const ParentRef& parent);
    void Forget(const std::string& key);
    bool MakeRoom(const CUrlCatParent& parent);
    void DoPop(const CUrlCatParent& newcomer);
    void Discharge(const CUrlCatParent& parent);
    void Account(const CUrlCatParent& parent, Change change);

    const uint32_t maxEntries_;
    const uint32_t maxMemory_;
    const uint32_t popSize_;
    CStatsCollector& stats_;
    RecencyMap entries_;
    std::atomic<bool> saving_{false};

    std::mutex saveMutex_;
    std::mutex changeMutex_;  // Also guards the totals, and the flags of the entries.
    std::set<std::string>
        toldRulesTooLarge_;  // families whose rules were left out for their size, of which the log heard
    int64_t count_ = 0;
    int64_t memory_ = 0;
    int64_t ruleBytes_ = 0;
};

}  // namespace VORNSDK
