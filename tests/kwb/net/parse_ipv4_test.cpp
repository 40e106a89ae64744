#include "kwb/net/parse_ipv4.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

TEST(ParseIPv4, KeepsWhatItReadEvenFromAnInvalidText) {
    const struct {
        const char* text;
        uint32_t value;
        bool valid;
    } cases[] = {
        {"192.168.001.010", 0xC0A8010A, true},
        {" 1. 2 .3x.4. ", 0x01020304, true},
        {"1..3.4", 0x01000304, true},
        {"256.1.1.1", 0x00010101, true},
        {"0.0.0.4294967297", 0x7FFFFFFF, true},
        {"1.2.3", 0x010203, false},
        {"1.2.3.4.5", 0x01020304, false},
        {"0.0.0.0", 0, false},
        {"", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseIPv4(c.text).value, c.value) << c.text;
        EXPECT_EQ(ParseIPv4(c.text).valid, c.valid) << c.text;
    }
}

}  // namespace
}  // namespace kwb
