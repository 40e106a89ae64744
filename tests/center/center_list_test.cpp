/*
 * Checks the numbers behind the choice of a centre: the average of recent pings and the lead that
 * a faster centre needs before the current one is left.
 */
#include "center/center_list.hpp"

#include <gmock/gmock.h>

namespace VORNSDK {
namespace {

TEST(PingHistory, AveragesTheLastSamplesOfItsWindow) {
    const struct {
        uint32_t window;
        uint32_t average;
    } cases[] = {{0, 41}, {1, 41}, {3, 30}, {9, 25}};
    // The average is cut to a whole number: window 3 gives (20 + 30 + 41) / 3 = 30, window 9 has
    // four samples and gives 101 / 4 = 25. Window 0 acts like 1.
    for (const auto& c : cases) {
        CCenterPingInfoHolder history(c.window);
        for (const uint32_t sample : {10, 20, 30, 41}) history.AddPing(sample);
        EXPECT_EQ(history.GetAverage(), c.average) << c.window;
    }
}

TEST(CenterList, SortsStablyAndSwitchesOnlyBeyondTheThreshold) {
    CCenterList list;
    for (const auto& [name, ping] : {std::pair{"slow", 90U}, {"b", 40U}, {"a", 40U}}) {
        list.Add(name, 1);
        list[list.Count() - 1].target.address = name;
        list[list.Count() - 1].pingHistory.AddPing(ping);
    }
    list.SetCurrent(0);
    list.SortByPing();

    EXPECT_THAT(list.HostNames(), testing::ElementsAre("b", "a", "slow"));
    EXPECT_EQ(list.Current(), 2);
    // The lead is 90 - 40 = 50 and must exceed the threshold. The result is the index of the
    // outpaced centre.
    EXPECT_EQ(list.FindOutpaced({"slow", "slow"}, 49), 2);
    EXPECT_EQ(list.FindOutpaced({"slow", "slow"}, 50), CCenterList::kNone);
    // A sum of 40 and this threshold would wrap to 39 in 32 bits and wrongly report slow as
    // outpaced.
    EXPECT_EQ(list.FindOutpaced({"slow", "slow"}, 0xFFFFFFFF), CCenterList::kNone);
    EXPECT_EQ(list.FindOutpaced({"b", "b"}, 0), CCenterList::kNone);
    EXPECT_EQ(list.FindOutpaced({"moved", "slow"}, 0), CCenterList::kNone);
}

}  // namespace
}  // namespace VORNSDK
