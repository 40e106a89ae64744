/*
 * Looks up the values of a message in the cache for spam or for outbreaks and returns the best
 * answer found. Each Compute method feeds its keys to a BestEntry, which asks the cache and keeps
 * the better of two results. AddToCache fills the caches with marked copies of the results worth
 * keeping.
 */
#include "message/cache/result_caches.hpp"

#include <utility>

#include "core/stats_collector.hpp"
#include "message/model/class_result.hpp"

namespace VORNSDK {
namespace {

using enum FeatureKind;

// The order decides between equal answers.
constexpr FeatureKind kTextKinds[] = {Url, SenderIP, Subject, Domain, ApxSubject, SubjectBody, From};

template <class Result>
class BestEntry {
public:
    BestEntry(CClassCache& cache, StaleEntries stale) : cache_(cache), stale_(stale) {}

    void Search(const CMessageSignature& signature, FeatureKind kind) {
        for (const CFeatureText& value : signature.Values(kind)) Try({static_cast<uint8_t>(kind), value.GetHash()});
    }
    void Search(const COpenValue& value) { Try({static_cast<uint8_t>(value.kind), value.keyText}); }

    // Moves the result out, so it is called once, after the last Search.
    kwb::CRefCount<const Result> Take() { return std::move(best_); }

private:
    void Try(ClassKeyView key) {
        const CClassCache::Entry entry = cache_.Find(key, stale_);
        // The cast is unchecked: every entry of the cache must be of type Result. AddToCache keeps
        // to this by giving each cache one type.
        kwb::CRefCount<const Result> found = static_cast<const Result*>(entry.Get());
        // A miss arrives here as null, and best_ is null until the first hit, so the comparison
        // has to accept null on both sides.
        if (IsBetterClassResult(found, best_)) best_ = std::move(found);
    }

    CClassCache& cache_;
    const StaleEntries stale_;
    kwb::CRefCount<const Result> best_;
};

template <class Result>
CClassCache::Entry CachedCopy(const Result& result) {
    // The mark goes on a copy, so the result that the caller holds does not turn into a cached
    // one.
    auto copy = kwb::MakeRef<Result>(result);
    copy->cached = true;
    return copy;
}

bool IsWorthKeeping(const CSpamClassInternal& spam) {
    // A result of another class stays out if its score part is 0, but a part of 0.5 is enough to
    // keep it.
    return spam.spamClass == SpamClass::Bulk || spam.spamClass == SpamClass::Confirmed || spam.scorePart != 0;
}

bool IsWorthKeeping(const CVodClassInternal& vod) {
    return vod.outbreakClass == OutbreakClass::Suspected || vod.outbreakClass == OutbreakClass::Virus;
}

}  // namespace

// Only the anti-spam cache reports its size and evictions. It keeps pointers into stats, which
// must therefore outlive it.
ResultCaches::ResultCaches(const CacheConfig& config, CStatsCollector& stats)
    : spam_(config.classEntries, {.size = &stats.vornCacheSize, .evictions = &stats.vornCacheTotalPopped}),
      vod_(config.vodEntries) {}

SpamResult ResultCaches::ComputeSpamClass(const CMessageSignature& signature, StaleEntries stale) {
    BestEntry<CSpamClassInternal> best(spam_, stale);
    for (const FeatureKind kind : kTextKinds) best.Search(signature, kind);
    // Images are looked up for spam only, and after the texts.
    best.Search(signature, Image);
    return best.Take();
}

VodResult ResultCaches::ComputeVodClass(const CMessageSignature& signature, StaleEntries stale) {
    BestEntry<CVodClassInternal> best(vod_, stale);
    for (const FeatureKind kind : kTextKinds) best.Search(signature, kind);
    // Attachments count for outbreaks only: the name, the full checksum and each body value are
    // looked up as separate keys.
    for (const CAttachment& attachment : signature.attachmentValues) {
        best.Search(attachment.name);
        best.Search(attachment.fullChecksum);
        for (const COpenValue& value : attachment.bodyValues) best.Search(value);
    }
    return best.Take();
}

void ResultCaches::AddToCache(const CClass& result) {
    // Either result may be null, and each is judged on its own, so one may be kept without the
    // other.
    if (result.spamResult && IsWorthKeeping(*result.spamResult)) spam_.Add(CachedCopy(*result.spamResult));
    if (result.vodResult && IsWorthKeeping(*result.vodResult)) vod_.Add(CachedCopy(*result.vodResult));
}

}  // namespace VORNSDK
