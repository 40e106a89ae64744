/*
 * Checks how a number is put into a host name pattern and how a list of such patterns expands into
 * hosts with a common ending.
 */
#include "kwb/text/host_numbers.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

TEST(HostNumbers, FillsOneIntegerConversionAndNothingElse) {
    // Only the first %d or %u is filled, %% becomes one percent sign, and other conversions stay
    // as text.
    const struct {
        const char* pattern;
        const char* host;
    } cases[] = {
        {"c%d.test", "c3.test"}, {"c%02d.test", "c03.test"}, {"%u-%d", "3-%d"},
        {"%%d%d", "%d3"},        {"%s%n%d%", "%s%n3%"},      {"%99999999999d", "%99999999999d"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatHostNumber(c.pattern, 3), c.host);
}

TEST(HostNumbers, PadsToTheLongestHostNameAndNoFurther) {
    // A width of 255 pads, while 256 leaves the whole pattern as it was.
    EXPECT_EQ(FormatHostNumber("%255d", 3), std::string(254, ' ') + "3");
    EXPECT_EQ(FormatHostNumber("h%0255d", 3), "h" + std::string(254, '0') + "3");
    EXPECT_EQ(FormatHostNumber("%256d", 3), "%256d");
    EXPECT_EQ(FormatHostNumber("h%04096d", 3), "h%04096d");
}

TEST(HostNumbers, ExpandsListsAndLeavesUrlEscapesAlone) {
    // The item with %d becomes five hosts, numbered 0 to 4. The ending is added after that, so its
    // own %d survives.
    const std::vector<std::string> expected = {"a/%2d%s/%d",   "h0/%20%n0/%d", "h1/%20%n1/%d", "h2/%20%n2/%d",
                                               "h3/%20%n3/%d", "h4/%20%n4/%d", "b,c/%d"};
    EXPECT_EQ(SplitTrimmedList(R"( a/%2d%s , h%d/%20%n%d,b\,c)", "/%d"), expected);
}

}  // namespace
}  // namespace kwb
