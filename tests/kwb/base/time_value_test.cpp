/*
 * Checks the conversion between seconds since 1970 and date text in both directions, and the
 * strptime-like parser, which returns the number of characters it consumed.
 */
#include "kwb/base/time_value.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

TEST(TimeValue, FormatsInUtc) {
    EXPECT_EQ(FormatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    EXPECT_EQ(CTimeValue(4102444800).Format("%Y-%m-%d %X"), "2100-01-01 00:00:00");
    // The year would not fit a tm, so the result is empty.
    EXPECT_EQ(FormatHttpDate(INT64_MAX), "");
}

// Day and month names match in either case but GMT does not, and text after it is ignored.
// 4294967302 is 2^32 + 6 and must not wrap to day 6.
TEST(TimeValue, ParsesOnlyTheOneHttpDateForm) {
    const struct {
        const char* text;
        std::optional<int64_t> seconds;
    } cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"sun, 6 NOV 1994 0008:49:37 GMT; length=1", 784111777},
        {"Fri, 01 Jan 2100 00:00:00 GMT", 4102444800},
        {"Sunday, 06-Nov-94 08:49:37 GMT", {}},
        {"Sun Nov  6 08:49:37 1994", {}},
        {"Sun, 06 Nov 1994 08:49:37 gmt", {}},
        {"Sun, 06 Nov 1994 08:49:37", {}},
        {"Sun, 06 Nov 1994 24:49:37 GMT", {}},
        {"Sun, +6 Nov 1994 08:49:37 GMT", {}},
        {"Sun, 4294967302 Nov 1994 08:49:37 GMT", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseHttpDate(c.text), c.seconds) << c.text;
}

TEST(TimeValue, ReadsTheOtherDirectives) {
    std::tm time{};
    // A two-digit year turns at 69: 68 is read as 2068 and 69 as 1969. The unmatched "x" is not
    // counted.
    EXPECT_EQ(StrPTime("68 \t12%x", "%y%n%m%%", time), 7u);
    EXPECT_EQ(time.tm_year, 168);
    EXPECT_EQ(time.tm_mon, 11);
    // Three letters of the month are read, so "ch" is left over.
    EXPECT_EQ(StrPTime("69March", "%y%B", time), 5u);
    EXPECT_EQ(time.tm_year, 69);
    EXPECT_EQ(time.tm_mon, 2);
    EXPECT_FALSE(StrPTime("12", "%j", time));
    EXPECT_FALSE(StrPTime("12", "%", time));
}

}  // namespace
}  // namespace kwb
