/*
 * Drives the codec with pairs of base64 text and raw bytes: well-formed ones in both directions,
 * malformed ones through decoding alone, and finally an alphabet of just ten characters.
 */
#include "kwb/base/base64.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

struct Case {
    std::string_view text;
    std::string_view bytes;
};

TEST(Base64, MatchesThePublishedVectorsBothWays) {
    const Case cases[] = {{"", ""},
                          {"Zg==", "f"},
                          {"Zm8=", "fo"},
                          {"Zm9v", "foo"},
                          {"Zm9vYg==", "foob"},
                          {"Zm9vYmFy", "foobar"},
                          {"+/+/AA==", {"\xfb\xff\xbf\0", 4}}};
    for (const Case& c : cases) {
        EXPECT_EQ(Base64Encode(c.bytes), c.text);
        EXPECT_EQ(kStandardBase64.Decode(c.text), c.bytes);
    }
}

TEST(Base64, DecodesEachGroupOnItsOwn) {
    const Case cases[] = {{"TQ=x", "M"},
                          {"TQ=\n", "M"},
                          {"QQ==QQ==", "AA"},
                          {"T===", "???"},
                          {"=AAA", "???"},
                          {"TW*u", "???"},
                          {"TWF\xc3TWFu", "???Man"},
                          {"TWF", ""},
                          {"TWFu\r\nTWFu", "Man???"}};
    for (const Case& c : cases) EXPECT_EQ(kStandardBase64.Decode(c.text), c.bytes) << c.text;
}

TEST(Base64, AShortAlphabetPadsWithQuestionMarks) {
    const CBase64Codec codec("0123456789");
    // 0x04 is 000001 00 in bits, which gives the indices 1 and 0, hence "10" before the padding.
    EXPECT_EQ(codec.Encode("\x04"), "10??");
    EXPECT_EQ(codec.Decode("10??"), "\x04");
}

}  // namespace
}  // namespace kwb
