/*
 * Answers a lookup by trying keys derived from one URL against the installed map and merging the
 * categories of those it finds. Lookup parses the URL, takes a reference to the current map and
 * hands both to a short-lived Search. In exact mode one key is tried; otherwise the path and
 * subdomain variants come first and the regular expressions after them. SetMap puts a new map in
 * place while running lookups finish on the one they hold.
 */
#include "url/custom/custom_cache.hpp"

#include <algorithm>

#include "url/custom/category_sets.hpp"
#include "url/key/websec_url_parser.hpp"

namespace VORNSDK {
namespace {

constexpr uint32_t kExactMatchesOnly = 2;  // as an inheritance mode

// `available` may be below zero.
int32_t Deepest(int32_t available, uint32_t limit) {
    // kAll is tested before the cast because it is a marker, not a depth. With 4 tokens and a
    // limit of 2 the walk starts at 2; with -1 it stays at -1 and the caller's loop does not run.
    return limit == KeyDepth::kAll ? available : std::min(available, static_cast<int32_t>(limit));
}

// One URL's way through one map.
class Search {
public:
    Search(const CustomUrlMap& map, const CWebSecUrlParser& url, CStatsCollector& stats)
        : map_(map), url_(url), stats_(stats) {}

    void LookupExact() { TryKey(url_.GetNormalizedUrl()); }
    void LookupHierarchy(const CustomCategoriesConfig& limits);
    void LookupRules();

    Categories TakeCategories() { return std::move(categories_); }

private:
    void TryDepth(KeyDepth depth) { TryKey(FormatKey(url_.BuildKeyVariant(depth))); }
    void TryKey(std::string_view key);

    const CustomUrlMap& map_;
    const CWebSecUrlParser& url_;
    CStatsCollector& stats_;
    Categories categories_;
    bool nextHitIsExact_ = true;
};

void Search::LookupHierarchy(const CustomCategoriesConfig& limits) {
    if (!url_.GetRawQuery().empty()) LookupExact();
    for (int32_t depth = Deepest(url_.GetPathTokenCount(), limits.maxSubPathSegments); depth >= 0; --depth)
        TryDepth({.subDomain = KeyDepth::kAll, .path = depth});

    // From here on the host itself is shortened, so a hit counts as inherited even if it is the
    // first.
    nextHitIsExact_ = false;
    for (int32_t depth = Deepest(url_.GetSubDomainTokenCount() - 1, limits.maxSubDomainSegments); depth >= 0; --depth)
        TryDepth({.subDomain = depth, .path = 0});
}

void Search::LookupRules() {
    // A domain's own expressions are matched against the whole URL. Matches of expressions leave
    // the hit counters alone.
    if (const CustomUrlMap::Entry* const domain = map_.Find(url_.GetFld()))
        domain->expressions.Match(url_.GetRawUrl(), categories_);

    const std::pair<UrlPart, std::string_view> parts[] = {
        {UrlPart::Domain, url_.GetFld()},   {UrlPart::Query, url_.GetRawQuery()}, {UrlPart::Host, url_.GetRawHost()},
        {UrlPart::Path, url_.GetRawPath()}, {UrlPart::FullUrl, url_.GetRawUrl()},
    };
    for (const auto& [part, text] : parts) map_.ExpressionsOf(part).Match(text, categories_);
}

void Search::TryKey(std::string_view key) {
    const CustomUrlMap::Entry* const entry = map_.Find(key);
    if (!entry) return;
    ++(std::exchange(nextHitIsExact_, false) ? stats_.webSecCustomCategoriesCacheTotalExactHits
                                             : stats_.webSecCustomCategoriesCacheTotalInheritedHits);
    MergeCategories(categories_, entry->categories);
}

}  // namespace

CWebSecCustomCache::CWebSecCustomCache(const CustomCategoriesConfig& config, CStatsCollector& stats)
    : config_(config), stats_(stats) {
    SetMap(CreateNewMap());
}

Categories CWebSecCustomCache::Lookup(std::string_view url, const CEffectiveTldService& tlds) const {
    const CWebSecUrlParser parser(url, tlds);
    // This reference keeps the map alive until the lookup ends, even if SetMap replaces it
    // meanwhile; Search itself holds plain references.
    const kwb::CRefCount<const CustomUrlMap> map = GetMap();
    Search search(*map, parser, stats_);
    if (config_.inheritanceMode == kExactMatchesOnly) {
        search.LookupExact();
    } else {
        search.LookupHierarchy(config_);
        search.LookupRules();
    }
    return search.TakeCategories();
}

void CWebSecCustomCache::SetMap(const kwb::CRefCount<const CustomUrlMap>& map) {
    // An empty map is reported as 5, since Count adds the five URL parts.
    stats_.webSecCustomCategoriesCacheSize.Set(map->Count());
    map_.Set(map);
}

}  // namespace VORNSDK
