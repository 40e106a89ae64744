/*
 * Answers a lookup from the cache and decides, by the zero-latency mode, what happens when the
 * entry is missing, deleted or expired: wait for the Center, serve what there is and ask in the
 * background, or make do with the cache. Answers come back through TakeAnswer, which stores them
 * and may follow their rules to further keys with GetFamily. That makes the path recursive, and
 * the rewrite count carried in the request bounds it.
 */
#include "url/engine/family_source.hpp"

#include "kwb/base/trace.hpp"
#include "kwb/net/url_masking.hpp"
#include "url/engine/rule_matching.hpp"

namespace VORNSDK {
namespace {

// Why a lookup waits for the Center. Its trace line tells them apart by these numbers.
enum class Reason { Deleted = 378, Expired = 445, Absent = 507 };

}  // namespace

// Stands in for a family whose answer is still due. It has the unknown category and a short life,
// so when no answer comes, a lookup after its expiry asks again.
ParentRef MakePlaceholder(std::string_view key, const CSettings& settings) {
    return kwb::MakeRef<CUrlCatParent>(std::string(key), Categories{kUnknownCategory},
                                       Validity::FromNow(settings.Ext().webSec.pendingTtlSeconds),
                                       RecordFlags{.pending = true});
}

// One search for one key.
class FamilySource::Lookup {
public:
    // Holds references and a view of the caller's objects, so it must not outlive the GetFamily
    // call that makes it.
    Lookup(FamilySource& source, const CSettings& settings, UrlRequest& request, std::string_view key, LookupKind kind)
        : source_(source), stats_(source.stats_), settings_(settings), request_(request), key_(key), kind_(kind) {}

    ParentRef Run() {
        ParentRef entry = source_.cache_.Find(key_);
        if (!entry) return OnAbsent();

        // A copy taken before OnDeleted. The test at the end must see the state in which the entry
        // was found, or a deleted one, counted as a miss there, would be counted as a hit too.
        const RecordFlags flags = entry->GetFlags();
        if (flags.deleted) {
            entry = OnDeleted(std::move(entry));
            if (!entry) return nullptr;
        } else if (flags.pending) {
            CountHit();
            Count(stats_.webSecCachePendingHits);
        }

        // Read after OnDeleted, which in Wait mode has put the Center's answer in place of the
        // entry.
        const Validity validity = entry->GetValidity();
        const int64_t now = kwb::Clock::UnixSeconds();
        // An entry is still good in the second of its expiry: with expiry 1000 it is served at
        // 1000 and expired at 1001. In CacheOnly mode an expired entry is served as it stands.
        if (validity.expiry < now && Mode() != ZeroLatencyMode::CacheOnly) return OnExpired(std::move(entry), now);
        if (!flags.deleted && !flags.pending) CountHit();
        return entry;
    }

private:
    ZeroLatencyMode Mode() const { return source_.mode_; }

    ParentRef OnAbsent() {
        CountMiss();
        if (Mode() == ZeroLatencyMode::Wait) return WaitForCenter(Reason::Absent, 0);
        const ParentRef placeholder = MakePlaceholder(key_, settings_);
        if (Mode() == ZeroLatencyMode::AskInBackground) {
            // Stored before the question is queued, so that a quick answer replaces the
            // placeholder and not the other way round. In CacheOnly mode the placeholder is
            // returned without being stored, as no answer will come to replace it.
            source_.cache_.Insert(placeholder);
            source_.AddRequest(request_, key_, 0);
        }
        return placeholder;
    }

    ParentRef OnDeleted(ParentRef entry) {
        Count(stats_.webSecDeletedHits);
        CountMiss();
        if (Mode() == ZeroLatencyMode::Wait) {
            entry = WaitForCenter(Reason::Deleted, entry->GetValidity().refreshValue);
            if (!request_.hasContext) return entry;
            kwb::KwbTrace("CWebSecEngine::GetFamily() - dwZeroLatencyMode = eWait, pContext should be NULL.");
            return nullptr;
        }
        // An entry that is pending already has been asked about, so it is not put to the Center a
        // second time.
        if (Mode() == ZeroLatencyMode::AskInBackground && !entry->GetFlags().pending) RefreshInBackground(*entry);
        if (entry->GetFlags().pending) Count(stats_.webSecCachePendingHits);
        return entry;
    }

    ParentRef OnExpired(ParentRef entry, int64_t now) {
        Count(stats_.webSecExpiredHits);
        CountMiss();
        const Validity validity = entry->GetValidity();
        if (Mode() == ZeroLatencyMode::Wait) return WaitForCenter(Reason::Expired, validity.refreshValue);
        // With expiry 1000 and laterLimit 1500, a lookup at 1200 serves the old entry and
        // refreshes it. One at 1600 does the same but marks it deleted first, so that later
        // lookups count it as such.
        if (now > validity.laterLimit) {
            Count(stats_.webSecGraceExpiredHits);
            source_.cache_.MarkDeleted(key_);
        }
        RefreshInBackground(*entry);
        return entry;
    }

    void RefreshInBackground(const CUrlCatParent& entry) {
        // Marked before the question goes out, so that the mark cannot fall on an answer that has
        // come in meanwhile.
        source_.cache_.MarkPending(key_, settings_.Ext().webSec.pendingTtlSeconds);
        source_.AddRequest(request_, key_, entry.GetValidity().refreshValue);
    }

    ParentRef WaitForCenter(Reason reason, uint32_t refreshValue) {
        ParentRef family = source_.ClassifyInCenter(request_, key_, refreshValue);
        // Null also comes back when the session has queued the question, so the caller must be
        // ready for it.
        if (!family) {
            kwb::KwbTrace(
                "CWebSecEngine::GetFamily() - pUrlCatParent = NULL after ClassifyInCenter at line=%d - Key: %.*s, "
                "URL: %s, Ticket: %s, isSubParent: %d, isGlobal: %d, FindParent returned %s.",
                static_cast<int>(reason), KWB_SV(key_), kwb::MaskUrlPasswords(request_.url).c_str(),
                request_.texts.ticket ? "*****" : "", kind_.isSubParent, kind_.isGlobal,
                reason == Reason::Absent ? "NULL" : "not NULL");
        }
        return family;
    }

    void Count(StatCounter& counter) const {
        // Lookups made by GetParentForUrl are global. Leaving them out keeps the hit and miss
        // counts to the lookups that callers asked for.
        if (!kind_.isGlobal) ++counter;
    }
    void CountHit() { Count(kind_.isSubParent ? stats_.webSecCacheSubParentHits : stats_.webSecCacheParentHits); }
    void CountMiss() { Count(kind_.isSubParent ? stats_.webSecCacheSubParentMisses : stats_.webSecCacheParentMisses); }

    FamilySource& source_;
    CStatsCollector& stats_;
    const CSettings& settings_;
    UrlRequest& request_;
    const std::string_view key_;
    const LookupKind kind_;
};

FamilySource::FamilySource(const CWebSecSettings& config, CWebSecCache& cache, CSessionBroker& broker,
                           CStatsCollector& stats)
    : config_(config), mode_(ZeroLatencyMode{config.zeroLatencyMode}), cache_(cache), broker_(broker), stats_(stats) {}

ParentRef FamilySource::GetFamily(const CSettings& settings, UrlRequest& request, std::string_view key,
                                  LookupKind kind) {
    return Lookup(*this, settings, request, key, kind).Run();
}

ParentRef FamilySource::TakeAnswer(const CSettings& settings, UrlRequest& request, const CenterRecord& record) {
    ParentRef parent = cache_.Insert(record);
    // In Wait mode without a context the plain family is returned, and its rules are not followed
    // here.
    const bool looksAhead = mode_ == ZeroLatencyMode::AskInBackground || request.hasContext;
    return looksAhead ? GetParentForUrl(settings, request, std::move(parent)) : parent;
}

// Fetches the families that the URL's next lookup will be led to, so that it does not meet one placeholder after
// another.
ParentRef FamilySource::GetParentForUrl(const CSettings& settings, UrlRequest& request, ParentRef parent) {
    // The count lives in the request, so nested calls through GetFamily draw on the same
    // allowance, and rules that lead in a circle come to an end. A null family ends the loop too
    // and is returned as it is.
    while (parent && request.rewrites < kMaxRewrites) {
        const std::optional<UrlRuleHit> hit = MatchRules(*parent, UrlRuleType::DBKey, request.url, stats_);
        if (!hit) break;
        ++request.rewrites;
        parent = GetFamily(settings, request, hit->text, {.isGlobal = true});
    }
    return parent;
}

}  // namespace VORNSDK
