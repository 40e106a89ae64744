#include "kwb/platform/clock.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

TEST(TimeZone, CountsDaylightSavingAllYearAndCutsTowardZero) {
    const struct {
        const char* zone;
        int hours;
    } cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0", 2},
        {"AEST-10AEDT,M10.1.0,M4.1.0", 11},
        {"NST3:30NDT,M3.2.0,M11.1.0", -2},
        {"IST-5:30", 5},
        {"UTC0", 0},
    };
    for (const auto& c : cases) {
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(SummerTimeZoneHours(), c.hours) << c.zone;
    }
}

}  // namespace
}  // namespace kwb
