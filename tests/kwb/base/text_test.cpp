/*
 * Covers the text helpers that work on bytes and 16-bit units: case folding, conversion between
 * encodings, printf-style formatting and the read buffer.
 */
#include <gtest/gtest.h>

#include "kwb/base/ascii.hpp"
#include "kwb/base/buffer.hpp"
#include "kwb/base/format.hpp"
#include "kwb/base/wide.hpp"

namespace kwb {
namespace {

TEST(Ascii, FoldsOnlyAsciiLettersAndOrdersBytesUnsigned) {
    EXPECT_EQ(ToLower("@AZ[\xC4"), "@az[\xC4");
    EXPECT_EQ(FindNoCase("xaABc", "abC"), 2u);
    EXPECT_EQ(FindNoCase("ab", "abc"), std::string_view::npos);
    EXPECT_TRUE(LessNoCase()("a", "B"));
    // As a signed char 0xE4 would be negative and sort before "z".
    EXPECT_TRUE(LessNoCase()("z", "\xE4"));
}

// Bits are combined unchecked and cut to 16: U+1F600 becomes 0xF600, and C3 41 gives 3 << 6 | 1 =
// 0xC1. A sequence that the end of the text cuts off is dropped.
TEST(Wide, DecodesUtf8WithoutValidating) {
    const struct {
        std::string bytes;
        std::u16string wide;
    } cases[] = {
        {"a\xC3\xA9\xE2\x82\xAC", u"aé€"},
        {"\xF0\x9F\x98\x80", {0xF600}},
        {"\x80\xFF", {0x00, 0x7F}},
        {"\xC3\x41", {0xC1}},
        {"a\xC3", u"a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToWide(c.bytes), c.wide) << c.bytes;
}

TEST(Wide, EncodesEachUnitByItself) {
    EXPECT_EQ(WideToUtf8(u"aé€\xD83D"), "a\xC3\xA9\xE2\x82\xAC\xED\xA0\xBD");
    EXPECT_EQ(WideToNarrowClamped(u"Aé€"), "A\xE9\xFF");
    EXPECT_EQ(Latin1ToWide("A\xE9\xFF"), u"Aéÿ");
}

TEST(Format, CutsLongOutputAndMayReadItsOwnTarget) {
    std::string text = "x";
    // The argument points into the target, so formatting must finish before the target changes.
    FormatStringTo(text, "<%s>", text.c_str());
    EXPECT_EQ(text, "<x>");
    EXPECT_EQ(AppendFormat(text, "%s", std::string(30000, 'a').c_str()).size(), 3u + 20479);
}

TEST(Buffer, KeepsUnreadBytesWhenItReusesItsRoom) {
    KWBBufferEx buffer;
    buffer.Append("abcdef");
    EXPECT_EQ(buffer.Consume(4), "abcd");
    buffer.Append("gh");
    // Asking for more than is left returns what there is.
    EXPECT_EQ(buffer.Consume(99), "efgh");
    EXPECT_TRUE(buffer.Empty());
}

}  // namespace
}  // namespace kwb
