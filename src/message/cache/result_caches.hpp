#pragma once

#include "message/cache/class_cache.hpp"
#include "message/model/key_results.hpp"

namespace VORNSDK {

struct CacheConfig;
class CClass;
class CMessageSignature;
class CStatsCollector;

// An engine's two caches of the Center's answers: anti-spam and virus outbreaks. Thread-safe.
class ResultCaches {
public:
    ResultCaches(const CacheConfig& config, CStatsCollector& stats);

    // The gravest answer that is known for any value of the message, or nothing.
    SpamResult ComputeSpamClass(const CMessageSignature& signature, StaleEntries stale);
    VodResult ComputeVodClass(const CMessageSignature& signature, StaleEntries stale);

    // Keeps the answers behind a result, as far as they speak against the message.
    void AddToCache(const CClass& result);

    // Only this one is saved, cleared and corrected.
    CClassCache& SpamCache() { return spam_; }

private:
    CClassCache spam_;
    CClassCache vod_;
};

}  // namespace VORNSDK
