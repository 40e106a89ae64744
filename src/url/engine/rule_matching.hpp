#pragma once

#include <optional>
#include <string_view>

#include "core/stats_collector.hpp"
#include "url/model/url_parent.hpp"

namespace VORNSDK {

// The family's best rule of that type for the URL. Counts a hit or a miss, unless the family has no such rules.
std::optional<UrlRuleHit> MatchRules(const CUrlCatParent& family, UrlRuleType type, std::string_view url,
                                     CStatsCollector& stats);

}  // namespace VORNSDK
