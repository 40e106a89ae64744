/*
 * Drives a counter through scripted times and checks its sliding total after each step. The window
 * is a row of slots counted from the start at 1000: with three of 60 seconds, the first covers
 * 1000 to 1059 and leaves at 1180, which takes the total from 7 to 6.
 */
#include "message/outbound/counter.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace VORNSDK {
namespace {

TEST(Counter, TotalsWhatWasAddedWithinTheWindow) {
    struct Step {
        int64_t now;
        uint32_t amount;
        uint32_t total;
    };
    const struct {
        const char* name;
        CounterWindow window;
        std::vector<Step> steps;
    } cases[] = {
        {"slots leave one by one", {3, 60}, {{1059, 1, 1}, {1060, 2, 3}, {1179, 4, 7}, {1180, 0, 6}, {1240, 0, 4}}},
        {"a late look does not move the slots", {2, 60}, {{1119, 1, 1}, {1179, 0, 1}, {1180, 0, 0}}},
        {"several slots at once", {3, 60}, {{1000, 1, 1}, {1060, 2, 3}, {1180, 4, 6}, {INT64_MAX, 8, 8}}},
        {"the clock goes back", {2, 60}, {{1000, 1, 1}, {100, 2, 3}, {219, 0, 3}, {220, 0, 0}}},
        {"no width", {2, 0}, {{1000, 1, 1}, {9000, 1, 2}}},
        {"no slots", {0, 60}, {{1000, 1, 1}, {1059, 1, 2}, {1060, 1, 1}}},
        {"a full slot", {2, 60}, {{1000, 40000, 40000}, {1000, 40000, 65535}, {1060, 70000, 131070}}},
    };
    for (const auto& [name, window, steps] : cases) {
        CCounter counter(window.slots, 1000);
        uint32_t added = 0;
        for (const Step& step : steps) {
            // Must come before the amount is added, or it would land in a slot that is already
            // over.
            counter.Advance(window.slotSeconds, step.now);
            counter.Add(step.amount);
            added += step.amount;
            EXPECT_EQ(counter.GetTotal(), step.total) << name << " at " << step.now;
        }
        // The running total ignores the window and the limit of 65535 per slot: the last case
        // gives 150000.
        EXPECT_EQ(counter.TakeRunningTotal(), added) << name;
    }
}

}  // namespace
}  // namespace VORNSDK
