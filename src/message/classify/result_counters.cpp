/*
 * Adds one result to the statistics: its class and threat level pick counters from two tables, and
 * further counters record cache use and the internal kind of the message.
 */
#include "message/classify/result_counters.hpp"

#include <span>

#include "core/stats_collector.hpp"
#include "message/model/class_result.hpp"

namespace VORNSDK {
namespace {

using Stats = CStatsCollector;
using Counter = StatCounter Stats::*;

// Both by number.
constexpr Counter kClassCounters[] = {&Stats::vornTotalNonSpam, &Stats::vornTotalUnknown,   &Stats::vornTotalSuspected,
                                      &Stats::vornTotalBulk,    &Stats::vornTotalConfirmed, &Stats::vornTotalValidBulk};
// The order has to follow the numbers of VodLevel, because CounterFor uses the number as the
// index.
constexpr Counter kLevelCounters[] = {&Stats::vornTotalVodUnknown, &Stats::vornTotalVodMedium, &Stats::vornTotalVodHigh,
                                      &Stats::vornTotalVodVirus, &Stats::vornTotalVodNonVirus};

template <class Code>
Counter CounterFor(Code code, std::span<const Counter> counters) {
    // A number outside the table is counted as Unknown: 9 is no index into six counters. A
    // negative one becomes huge in the cast and ends there too.
    const auto index = static_cast<size_t>(code);
    return counters[index < counters.size() ? index : static_cast<size_t>(Code::Unknown)];
}

}  // namespace

void CountClassification(const CClass& result, CStatsCollector& stats) {
    ++(stats.*CounterFor(result.GetClass(), kClassCounters));
    ++(stats.*CounterFor(result.GetVirusThreatLevel(), kLevelCounters));
    ++(result.fromCache ? stats.vornCacheTotalHits : stats.vornCacheTotalMisses);

    // At most one of these is counted, and the flag goes first, whatever the class is.
    if (result.GetFlags() & CClass::kValidBulkFlag) {
        ++stats.vornTotalValidBulkInternal;
    } else if (result.IsValidNonBulk()) {
        ++stats.vornTotalValidNonBulkInternal;
    } else if (result.GetClass() == SpamClass::Unknown) {
        ++stats.vornTotalUnknownInternal;
    }
}

}  // namespace VORNSDK
