#include "url/cache/websec_cache.hpp"

#include <algorithm>

#include "kwb/base/scopes.hpp"
#include "kwb/base/trace.hpp"
#include "url/cache/cache_exception.hpp"
#include "url/model/record_text.hpp"

namespace VORNSDK {
namespace {

constexpr char kOutOfMemory[] = "CWebSecCache::Insert() out of memory";

// Updates may take a family past the bounds of one that the Center sends, each within them. Within a budget of the
// cache, making room refuses what passes it.
bool IsPastFamilyBounds(const CUrlCatParent& merged, uint64_t budget) {
    if (merged.GetRuleCount() > static_cast<size_t>(kMaxFamilyRules)) return true;
    if (merged.RuleBytes() > kMaxFamilyRuleBytes) return true;
    return budget == kNoFamilyBudget && merged.GetMemorySize() > kMaxFamilySize;
}

void TraceRecord(const char* what, const CUrlCatParent& parent) {
    if (kwb::IsTracing()) kwb::KwbTrace("%s: %s%s", what, parent.GetKey().c_str(), FormatRecordContent(parent).c_str());
}

}  // namespace

CWebSecCache::CWebSecCache(const WebSecCacheConfig& config, CStatsCollector& stats)
    : maxEntries_(config.maxEntries),
      maxMemory_(config.maxMemory),
      popSize_(std::max(config.popSize, 1U)),
      stats_(stats) {}

void CWebSecCache::Insert(const ParentRef& parent) {
    const std::lock_guard lock(changeMutex_);
    Store(parent);
}

// The host's log callback may call into the engine, so it hears of a family left out, or of rules left out for the size
// of their patterns, once the lock is free; and once a family, not again at each refresh.
ParentRef CWebSecCache::Insert(const CenterRecord& record) {
    const std::string& key = record.content.parent->GetKey();
    bool isNewlyLeftOut = false;
    bool hasNewlyRulesTooLarge = false;
    ParentRef parent;
    {
        const std::lock_guard lock(changeMutex_);
        parent = Admit(record, isNewlyLeftOut);
        hasNewlyRulesTooLarge = record.rulesTooLarge > 0 && toldRulesTooLarge_.insert(key).second;
    }
    if (hasNewlyRulesTooLarge) TellRulesTooLarge("CWebSecCache::Insert()", key, record.rulesTooLarge);
    if (isNewlyLeftOut) TellFamilyLeftOut("CWebSecCache::Insert()", parent->GetKey());
    return parent;
}

ParentRef CWebSecCache::Admit(const CenterRecord& record, bool& isNewlyLeftOut) {
    const std::string& key = record.content.parent->GetKey();
    if (record.isTooLarge) {
        // It lacks its members, so it must not answer even while a save drops what is inserted. The entry that it was
        // to replace or update goes, as it does for a family that was built and then found too large.
        Forget(key);
        throw CWebSecCacheException(CacheError::OutOfMemory, kOutOfMemory);
    }
    const ParentRef held = entries_.Peek(key);
    ParentRef parent = record.content.parent;
    if (!record.isFullEntry && held && !parent->HasMembersLeftOut()) {
        // Changes to a family of which only the parent is held would make one that lacks what they did not change.
        const bool pastBounds = held->HasMembersLeftOut();
        parent = pastBounds ? parent : Merge(record.content, *held);
        if (pastBounds || IsPastFamilyBounds(*parent, FamilyBudget())) parent = LeaveMembersOut(*parent);
    }
    Store(parent);
    isNewlyLeftOut = parent->HasMembersLeftOut() && !(held && held->HasMembersLeftOut());
    return parent;
}

void CWebSecCache::MarkDeleted(std::string_view key) {
    const std::lock_guard lock(changeMutex_);
    if (const ParentRef parent = entries_.Peek(key)) {
        if (!parent->GetFlags().deleted) stats_.webSecCacheTotalDeleted += 1;
        parent->SetDeleted();
    }
}

void CWebSecCache::MarkPending(std::string_view key, uint32_t ttlSeconds) {
    const std::lock_guard lock(changeMutex_);
    if (const ParentRef parent = entries_.Peek(key)) {
        if (!parent->GetFlags().pending) stats_.webSecCachePending += 1;
        parent->Renew(ttlSeconds);
    }
}

ParentRef CWebSecCache::ReplaceCategories(const ParentRef& parent, const Categories& categories) {
    if (parent->GetCategories() == categories) return parent;
    const std::lock_guard lock(changeMutex_);
    const ParentRef copy = parent->WithCategories(categories);
    if (entries_.Peek(parent->GetKey()) == parent) {
        entries_.Put(copy);
        Account(*parent, Change::Removed);
        Account(*copy, Change::Added);
    }
    return copy;
}

void CWebSecCache::Save(const std::function<void(const std::vector<ParentRef>&)>& write) {
    const std::lock_guard oneSaveAtATime(saveMutex_);
    std::unique_lock lock(changeMutex_);
    saving_ = true;
    const kwb::CScopeExit done([this] { saving_ = false; });
    const std::vector<ParentRef> parents = entries_.OldestFirst();
    lock.unlock();
    write(parents);
}

// The entry that is replaced no longer counts, but answers lookups until the new one is there.
void CWebSecCache::Store(const ParentRef& parent) {
    if (saving_ || (maxEntries_ == 0 && maxMemory_ == 0)) return;
    if (const ParentRef replaced = entries_.Use(parent->GetKey())) Discharge(*replaced);
    kwb::CScopeExit dropReplaced([&] { entries_.Erase(parent->GetKey()); });
    if (!MakeRoom(*parent)) throw CWebSecCacheException(CacheError::OutOfMemory, kOutOfMemory);
    entries_.Put(parent);
    dropReplaced.Dismiss();
    Account(*parent, Change::Added);
    TraceRecord("Inserted key", *parent);
}

void CWebSecCache::Forget(const std::string& key) {
    if (saving_ || (maxEntries_ == 0 && maxMemory_ == 0)) return;
    if (const ParentRef held = entries_.Use(key)) {
        entries_.Erase(key);
        Discharge(*held);
    }
}

bool CWebSecCache::MakeRoom(const CUrlCatParent& parent) {
    const auto size = static_cast<int64_t>(parent.GetMemorySize());
    if (maxMemory_ != 0 && size > maxMemory_) return false;
    if (maxEntries_ != 0 && count_ >= maxEntries_) DoPop(parent);
    // A family from the Center or a file takes at most kMaxFamilyRuleBytes, well within the bound, so that room is
    // made before the cache is empty.
    const auto ruleBytes = static_cast<int64_t>(parent.RuleBytes());
    while (count_ != 0 && ruleBytes_ + ruleBytes > static_cast<int64_t>(kMaxRuleBytes)) DoPop(parent);

    // The budget is soft: eviction begins only when it is exceeded by the size of the newcomer.
    while (maxMemory_ != 0 && memory_ >= maxMemory_ + size) {
        DoPop(parent);
        if (count_ == 0) return false;
    }
    return true;
}

void CWebSecCache::DoPop(const CUrlCatParent& newcomer) {
    kwb::KwbTrace("CWebSecCache::DoPop %d", static_cast<int>(popSize_));
    for (uint32_t left = popSize_; left > 0; --left) {
        ++stats_.webSecCacheTotalPopped;
        if (count_ == 0) return;
        ParentRef oldest = entries_.Oldest();
        if (oldest->GetKey() == newcomer.GetKey()) {
            // Lookups have overtaken the entry that is being replaced, which has been discharged already.
            entries_.Erase(oldest->GetKey());
            oldest = entries_.Oldest();
        }
        entries_.Erase(oldest->GetKey());
        Discharge(*oldest);
    }
}

void CWebSecCache::Discharge(const CUrlCatParent& parent) {
    Account(parent, Change::Removed);
    TraceRecord("Removing entry from cache", parent);
}

void CWebSecCache::Account(const CUrlCatParent& parent, Change change) {
    const auto sign = static_cast<int64_t>(change);
    count_ += sign;
    if (maxMemory_ != 0) memory_ += sign * static_cast<int64_t>(parent.GetMemorySize());
    ruleBytes_ += sign * static_cast<int64_t>(parent.RuleBytes());
    stats_.webSecCacheSize.Set(count_);
    stats_.webSecCacheTotalMemory.Set(memory_);

    const RecordFlags flags = parent.GetFlags();
    const auto adjust = [&](StatGauge& gauge, size_t amount) { gauge += static_cast<uint32_t>(sign * amount); };
    adjust(stats_.webSecCacheFamilies, parent.Children() || parent.Rules());
    adjust(stats_.webSecCacheChilds, parent.GetChildCount());
    adjust(stats_.webSecCacheTotalRules, parent.GetRuleCount());
    adjust(stats_.webSecCachePending, flags.pending);
    adjust(stats_.webSecCacheTotalDeleted, flags.deleted);
}

}  // namespace VORNSDK
