/*
 * Pins how text is read as integers and floating-point numbers, with tables that hold a text
 * beside the value expected for it. Most of the entries are malformed, out of range or cut off by
 * other characters.
 */
#include "kwb/base/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kwb {
namespace {

// 4294975376 is 2^32 + 8080 and must clamp, not wrap to 8080. In the unsigned reading a minus sign
// does wrap, so "-1" gives 4294967295, but a magnitude beyond 32 bits gives UINT32_MAX whatever
// its sign.
TEST(Numbers, IntegersAreReadLenientlyAndClampedTo32Bits) {
    const struct {
        const char* text;
        int base;
        int32_t asSigned;
        uint32_t asUnsigned;
    } cases[] = {
        {" \t+42px", 10, 42, 42},
        {"-1", 10, -1, 4294967295},
        {"010", 10, 10, 10},
        {"010", kDetectBase, 8, 8},
        {"09", kDetectBase, 0, 0},
        {"0X1f", kDetectBase, 31, 31},
        {"0x1f", 10, 0, 0},
        {"0xg", 16, 0, 0},
        {"--1", 10, 0, 0},
        {"", 10, 0, 0},
        {"2147483648", 10, INT32_MAX, 2147483648},
        {"-2147483648", 10, INT32_MIN, 2147483648},
        {"4294975376", 10, INT32_MAX, UINT32_MAX},
        {"-99999999999999999999999", 10, INT32_MIN, UINT32_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseInt32(c.text, c.base), c.asSigned) << c.text;
        EXPECT_EQ(ParseUInt32(c.text, c.base), c.asUnsigned) << c.text;
    }
}

// The length tells how far the scan got, with 0 for no number: "0x10" stops after its zero, while
// "1e999" is consumed whole although its value overflows.
TEST(Numbers, OnlyDecimalNotationIsAFloat) {
    const struct {
        const char* text;
        double value;
        size_t length;
    } cases[] = {{" +2.5x", 2.5, 5}, {"-.5e1", -5, 5}, {"1,5", 1, 1},          {"0x10", 0, 1},  {"INFO", 0, 0},
                 {"nan", 0, 0},      {".", 0, 0},      {"1e999", HUGE_VAL, 5}, {"1e-999", 0, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(ScanDouble(c.text).value, c.value) << c.text;
        EXPECT_EQ(ScanDouble(c.text).length, c.length) << c.text;
    }
    EXPECT_EQ(FormatFixed(-8.5, 3), "-8.500");
}

TEST(Numbers, ASignedIntegerMayHaveBlanksAround) {
    for (const char* text : {"0", " -12\t", "007 "}) EXPECT_TRUE(IsSignedInteger(text)) << text;
    // "+1" is refused here, although ParseInt32 accepts a plus sign.
    for (const char* text : {"", " ", "-", "+1", "1 2", "1x"}) EXPECT_FALSE(IsSignedInteger(text)) << text;
}

}  // namespace
}  // namespace kwb
