/*
 * Runs one type of a family's rules against a URL and books the outcome in that type's pair of
 * counters, picked from a table by the type's number.
 */
#include "url/engine/rule_matching.hpp"

namespace VORNSDK {
namespace {

struct RuleCounters {
    StatCounter CStatsCollector::*hits;
    StatCounter CStatsCollector::*misses;
};

// In the order of UrlRuleType, which begins at 1.
constexpr RuleCounters kRuleCounters[] = {
    {&CStatsCollector::webSecCatRulesHits, &CStatsCollector::webSecCatRulesMisses},
    {&CStatsCollector::webSecDBKeyRulesHits, &CStatsCollector::webSecDBKeyRulesMisses},
    {&CStatsCollector::webSecEmbeddedRulesHits, &CStatsCollector::webSecEmbeddedRulesMisses},
};

}  // namespace

std::optional<UrlRuleHit> MatchRules(const CUrlCatParent& family, UrlRuleType type, std::string_view url,
                                     CStatsCollector& stats) {
    if (!family.HasRules(type)) return std::nullopt;
    std::optional<UrlRuleHit> hit = family.Rules()->ExecuteLongestMatch(type, url);
    // DBKey, the second type, has the value 2 and takes the row at index 1. A type added at the
    // end of the enum needs a row too, or this reads past the table.
    const RuleCounters& counters = kRuleCounters[static_cast<size_t>(type) - 1];
    ++(stats.*(hit ? counters.hits : counters.misses));
    return hit;
}

}  // namespace VORNSDK
