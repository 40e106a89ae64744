#pragma once

#include <cstdint>
#include <string_view>

#include "center/session_broker.hpp"
#include "kwb/threads/thread_pool.hpp"
#include "url/cache/websec_cache.hpp"
#include "url/engine/url_request.hpp"

namespace VORNSDK {

// Which counters a lookup goes to.
struct LookupKind {
    bool isSubParent = false;  // A rule has led to the key.
    bool isGlobal = false;     // The key is not the URL's own, and the lookup is not counted.
};

// What answers for a key while the Center has not: unknown, and pending.
ParentRef MakePlaceholder(std::string_view key, const CSettings& settings);

// Gives the family of a key: from the cache, and from the Center as the zero-latency mode allows. Thread-safe.
// The broker's transport must have stopped before it is destroyed.
class FamilySource {
public:
    FamilySource(const CWebSecSettings& config, CWebSecCache& cache, CSessionBroker& broker, CStatsCollector& stats);

    // The threads that ask in the background, in the mode that has them.
    void Start();
    void Stop() noexcept { pool_.Stop(); }

    // The family may be pending or deleted. Empty only in the waiting mode, for a request with a context that meets a
    // deleted entry. In that mode it throws what ClassifyInCenter does.
    ParentRef GetFamily(const CSettings& settings, UrlRequest& request, std::string_view key, LookupKind kind);

    // Asks about the key and stores the answer. Empty when the answer is to come later.
    // Throws the session's errors and CWebSecCacheException.
    ParentRef ClassifyInCenter(UrlRequest& request, std::string_view key, uint32_t refreshValue);

private:
    class Lookup;
    class CAsynchWebSecRequest;
    class CCURLWrapperClassifyUrlRequest;

    void AddRequest(const UrlRequest& request, std::string_view key, uint32_t refreshValue);
    ParentRef TakeAnswer(const CSettings& settings, UrlRequest& request, const CenterRecord& record);
    ParentRef GetParentForUrl(const CSettings& settings, UrlRequest& request, ParentRef parent);

    const CWebSecSettings& config_;
    const ZeroLatencyMode mode_;
    CWebSecCache& cache_;
    CSessionBroker& broker_;
    CStatsCollector& stats_;
    kwb::CThreadPool pool_;
};

}  // namespace VORNSDK
