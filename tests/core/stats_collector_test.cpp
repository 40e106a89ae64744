#include "core/stats_collector.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace VORNSDK {
namespace {

TEST(StatCounter, LosesNothingWithMoreThreadsThanStripesAndWraps) {
    StatCounter counter;
    counter += 0xFFFFFFFF;
    {
        std::vector<std::jthread> threads(40);
        for (auto& thread : threads) {
            thread = std::jthread([&] {
                for (int i = 0; i < 1000; ++i) counter += 3, counter -= 1;
            });
        }
    }
    EXPECT_EQ(counter.Value(), 79999u);
}

TEST(StatsCollector, CountsEachKindOfThresholdOnce) {
    CStatsCollector stats;
    for (const uint32_t bits : {0xEu, 0x82u, 0x200010u, 0xFFC00001u, 0u}) stats.CountOutboundResult(bits);

    EXPECT_EQ(stats.outBoundTotalSuspectedThresholdCrossed.Value(), 2u);
    EXPECT_EQ(stats.outBoundTotalMessagesThresholdCrossed.Value(), 1u);
    EXPECT_EQ(stats.outBoundTotalSpamThresholdCrossed.Value(), 1u);
    EXPECT_EQ(stats.outBoundTotalVirusThresholdCrossed.Value(), 1u);
    EXPECT_EQ(stats.outBoundTotalBulkThresholdCrossed.Value(), 0u);
}

TEST(StatsCollector, SumsTheUrlIpAndMessageTerms) {
    CStatsCollector stats;
    stats.webSecTotalClassifyUrlCenterRequests += 1;
    stats.ipRepTotalClassifyIpCenterRequests += 20;
    stats.vornTotalClassifyMessageCenterRequests += 300;
    stats.webSecCenterCommErrors += 4;
    stats.ipRepCenterCommErrors += 50;
    stats.vornCenterCommErrors += 600;
    stats.webSecCenterRequestTime += 7;
    stats.ipRepCenterRequestTime += 80;
    stats.vornCenterRequestTime += 0xFFFFFFFF;

    EXPECT_EQ(stats.TotalCenterRequests(), 321u);
    EXPECT_EQ(stats.TotalCommErrors(), 654u);
    EXPECT_EQ(stats.TotalCenterRequestTime(), 86u);
}

}  // namespace
}  // namespace VORNSDK
