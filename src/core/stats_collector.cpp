/*
 * Derives figures from the raw counters: one method turns a mask of crossed thresholds into
 * increments by way of a table, and the others add up the counters of several services or lookups.
 * The sums read their terms one after another, so they may mix slightly different moments while
 * other threads count.
 */
#include "core/stats_collector.hpp"

#include "vornsdk/zsdk.h"

namespace VORNSDK {
namespace {

struct ThresholdKind {
    uint32_t bits;
    // A pointer to member, so that one constant table serves every collector.
    StatCounter CStatsCollector::*crossed;
};

constexpr ThresholdKind kThresholdKinds[] = {
    {ZSDK_THRESHOLD_SUSPECTED, &CStatsCollector::outBoundTotalSuspectedThresholdCrossed},
    {ZSDK_THRESHOLD_MESSAGES, &CStatsCollector::outBoundTotalMessagesThresholdCrossed},
    {ZSDK_THRESHOLD_SPAM, &CStatsCollector::outBoundTotalSpamThresholdCrossed},
    {ZSDK_THRESHOLD_BULK, &CStatsCollector::outBoundTotalBulkThresholdCrossed},
    {ZSDK_THRESHOLD_CONFIRMED, &CStatsCollector::outBoundTotalConfirmedThresholdCrossed},
    {ZSDK_THRESHOLD_RECIPIENTS, &CStatsCollector::outBoundTotalRecipientsThresholdCrossed},
    {ZSDK_THRESHOLD_VIRUS, &CStatsCollector::outBoundTotalVirusThresholdCrossed},
};

}  // namespace

void CStatsCollector::CountOutboundResult(uint32_t changedBits) {
    for (const auto& [bits, crossed] : kThresholdKinds) {
        // One shared bit is enough: a mask with the spam and bulk bits raises both counters, and 0
        // raises none.
        if (changedBits & bits) ++(this->*crossed);
    }
}

uint32_t CStatsCollector::TotalCenterRequests() const {
    return webSecTotalClassifyUrlCenterRequests.Value() + ipRepTotalClassifyIpCenterRequests.Value() +
           vornTotalClassifyMessageCenterRequests.Value();
}

uint32_t CStatsCollector::TotalCommErrors() const {
    return webSecCenterCommErrors.Value() + ipRepCenterCommErrors.Value() + vornCenterCommErrors.Value();
}

uint32_t CStatsCollector::TotalCenterRequestTime() const {
    return webSecCenterRequestTime.Value() + ipRepCenterRequestTime.Value() + vornCenterRequestTime.Value();
}

uint32_t CStatsCollector::WebSecCacheTotalHits() const {
    return webSecCacheParentHits.Value() + webSecCacheSubParentHits.Value() + webSecCacheChildHits.Value();
}

}  // namespace VORNSDK
