/*
 * Sends senders and patterns through a fresh engine for each scenario and checks the totals, cache
 * sizes and reports that come back. `Outbound` ties settings, statistics and engine together, and
 * time passes by moving `Clock`, not by waiting. The two caches give up entries by different
 * rules: the longest silence decides for senders, the order of arrival for patterns.
 */
#include "message/outbound/outbound_engine.hpp"

#include <gtest/gtest.h>

#include "core/stats_collector.hpp"
#include "kwb/platform/clock.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {
namespace {

using kwb::Clock;
using kwb::Seconds;

struct Outbound {
    explicit Outbound(const std::string& keys) : engine(*CSettings::Create("ServerAddress=unused;" + keys), stats) {}

    SenderUpdate Send(std::string_view sender, std::optional<uint32_t> recipients = 0) {
        SenderAmounts amounts;
        amounts[SenderCount::Messages] = 1;
        amounts[SenderCount::Recipients] = recipients;
        return engine.Track(sender, amounts, /*wantsReport=*/true);
    }

    // Each letter is a sender or a pattern, and each digit of the result its total after that letter.
    std::string CountSenders(std::string_view letters) {
        std::string totals;
        for (const char& c : letters) totals += std::to_string(Send({&c, 1}).record->totals[SenderCount::Messages]);
        return totals;
    }

    std::string CountPatterns(std::string_view letters) {
        std::string totals;
        for (const char& c : letters) totals += std::to_string(engine.Patterns().CountPattern({&c, 1}, 3));
        return totals;
    }

    // Must stay before `engine`, which is given a reference to it on construction.
    CStatsCollector stats;
    COSVORNEngine engine;
};

TEST(OutboundEngine, ForgetsTheSenderThatWasSilentLongest) {
    // A full cache drops the longest silent sender even when the current one is known, but not the
    // current one itself. So the second `b` of `abb` removes `a` and leaves one entry, while
    // `ababa` loses nobody. With capacity 0 the latest sender is still kept.
    const struct {
        int capacity;
        const char* senders;
        const char* totals;
        uint32_t size;
    } cases[] = {
        {0, "aaAa", "1211", 1},
        {2, "ababa", "11223", 2},
        {3, "abacab", "112131", 3},  // the third "a" finds the cache full, which costs "b" its place
        {2, "abb", "112", 1},
    };
    for (const auto& c : cases) {
        Outbound outbound("OSCacheMaxEntries=" + std::to_string(c.capacity));
        EXPECT_EQ(outbound.CountSenders(c.senders), c.totals) << c.senders;
        EXPECT_EQ(outbound.stats.outBoundSenderIdCacheSize.Value(), c.size) << c.senders;
    }
}

TEST(OutboundEngine, ForgetsThePatternThatCameFirst) {
    Outbound two("OSPatternsCacheMaxEntries=2");
    // `c` pushes out `a`, though `a` was counted just before, because `a` came first; the last `a`
    // starts again at 1.
    EXPECT_EQ(two.CountPatterns("abacba"), "112121");
    EXPECT_EQ(two.stats.outBoundPatternsCacheSize.Value(), 2u);
    EXPECT_EQ(Outbound("OSPatternsCacheMaxEntries=0").CountPatterns("aa"), "00");
}

TEST(OutboundEngine, OnlyPatternsBelowTheThresholdAge) {
    Outbound outbound("OSPatternsWindows=2;OSPatternsWindowSize=1000");
    EXPECT_EQ(outbound.CountPatterns("aaaabc"), "123311");
    Clock::Advance(Seconds(1500));
    EXPECT_EQ(outbound.CountPatterns("b"), "2");
    Clock::Advance(Seconds(1000));
    // At 2500 seconds the first slot has left the window. `a` had reached the threshold of 3 and
    // stays there, `b` keeps its hit from 1500 and gets one more, and `c` starts again.
    EXPECT_EQ(outbound.CountPatterns("abc"), "321");
}

TEST(OutboundEngine, ReportsTheHighestThresholdReachedOnceWithWhatWasCountedSince) {
    Outbound outbound("OSCounters=34;OSRecipientsThreshold1=10;OSRecipientsThreshold2=20;OSRecipientsThreshold3=30");
    const struct {
        const char* sender;
        uint32_t recipients;
        const char* report;
    } messages[] = {
        {"s1", 9, ""},
        {"s1", 1, "s1,65536,0,2,0,0,0,10,0"},
        {"s1", 9, ""},
        {"s1", 2, "s1,131072,0,2,0,0,0,11,0"},
        {"s2", 30, "s2,262144,0,1,0,0,0,30,0"},
        {"s2", 1, ""},
    };
    // The second report for `s1` is due at 10 + 9 + 2 = 21 recipients but gives 11, those since
    // the first report. `s2` passes three thresholds at once and gets one report, for the highest.
    for (const auto& m : messages) EXPECT_EQ(outbound.Send(m.sender, m.recipients).report, m.report);
}

TEST(OutboundEngine, ReportsAgainAfterTheResampleIntervalWhileTheWindowHoldsEnough) {
    Outbound outbound("OSCounters=32;OSRecipientsThreshold1=5;OSWindows=2;OSWindowSize=1000;OSResampleInterval=600");
    const CPtr<CSenderID> first = outbound.Send("s", 5).record;
    EXPECT_EQ(first->threshold, 0x10000);

    Clock::Advance(Seconds(601));
    // Even 0 recipients is an amount, so this message clears the old threshold and a later one may
    // set it again. A message without an amount, as with `nullopt` below, leaves it at 0.
    const CPtr<CSenderID> clearing = outbound.Send("s").record;
    EXPECT_EQ(clearing->threshold, 0);
    EXPECT_EQ(clearing->timer, first->timer);
    EXPECT_EQ(outbound.Send("s", std::nullopt).record->threshold, 0);
    const CPtr<CSenderID> again = outbound.Send("s").record;
    EXPECT_EQ(again->threshold, 0x10000);
    // The earlier record still shows its old timer, so a returned record isn't changed by later
    // messages.
    EXPECT_GT(again->timer, first->timer + 600);

    // Brings the time to 2001 seconds. With two slots of 1000, the slot that held the first five
    // recipients has left, and just the new one counts.
    Clock::Advance(Seconds(1400));
    EXPECT_EQ(outbound.Send("s", 1).record->totals, (PerSenderCount<int32_t>{0, 0, 0, 0, 0, 1, 0}));
}

}  // namespace
}  // namespace VORNSDK
