#pragma once

#include <string_view>

#include "core/stats_collector.hpp"
#include "kwb/base/sharded_ref.hpp"
#include "settings/config/websec_settings.hpp"
#include "url/custom/custom_url_map.hpp"
#include "url/key/effective_tld.hpp"

namespace VORNSDK {

// Answers lookups from the map that is installed. A lookup never waits for a new map to be built.
class CWebSecCustomCache {
public:
    // Starts with an empty map.
    CWebSecCustomCache(const CustomCategoriesConfig& config, CStatsCollector& stats);

    // The URL's categories, ascending. From any thread. Throws CUrlException.
    Categories Lookup(std::string_view url, const CEffectiveTldService& tlds) const;

    kwb::CRefCount<CustomUrlMap> CreateNewMap() const { return kwb::MakeRef<CustomUrlMap>(config_.cacheMaxEntries); }
    kwb::CRefCount<const CustomUrlMap> GetMap() const { return map_.Get(); }
    // One thread at a time.
    void SetMap(const kwb::CRefCount<const CustomUrlMap>& map);

private:
    const CustomCategoriesConfig config_;
    CStatsCollector& stats_;
    kwb::CShardedRef<const CustomUrlMap> map_;
};

}  // namespace VORNSDK
