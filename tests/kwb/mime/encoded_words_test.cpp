/*
 * Checks what becomes of encoded words in header values: sound ones are decoded, unfinished ones
 * dropped, and those that cannot be decoded copied.
 */
#include "kwb/mime/encoded_words.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

TEST(EncodedWords, AreDecodedDroppedOrCopied) {
    using namespace std::literals;
    // A word with an unusable charset or encoding letter clears ok and ends the decoding: a before
    // it stays decoded, but the sound word c behind it is copied too, with its Q as q.
    const struct {
        std::string_view value;
        std::u16string text;
        bool ok;
    } cases[] = {
        {"caf\xe9 = ?\0 cut"sv, u"café = ?", true},
        {"Re: =?iso-8859-1?q?caf=E9_why?\?= =?UTF-8?B?w6k=?=!", u"Re: café why? é!", true},
        {"=?us?Q?a=\r\nb=_=G=4G=4?==?us?Q?=?=", u"ab_Gÿ", true},
        {"=?us?b?QUJD*UJDQQAAQU?=", u"ABC???A", true},
        {"=?big5?q?=FF=FF?==?utf-8?q?\?=", u"ÿÿ", true},
        {"a=?us?qXb=?us?q?c?=", u"abc", true},
        {"a=?us?q?never closed", u"a", true},
        {"a=?x", u"a", true},
        {"=?us?q?a?= =?nope?Q?b?= =?us?Q?c?=", u"a =?nope?q?b?= =?us?q?c?=", false},
        {"=?us?X?a?=", u"=?us?x?a?=", false},
    };
    for (const auto& c : cases) {
        const ConvertedText decoded = DecodeMimeEncodedWords(c.value);
        EXPECT_EQ(decoded.text, c.text) << c.value;
        EXPECT_EQ(decoded.ok, c.ok) << c.value;
    }
    // One failed word makes this call give back the whole value undecoded, even the sound first
    // word, with Q kept and the byte E9 read as é.
    EXPECT_EQ(DecodeHeaderText("=?us?Q?a?= =?nope?Q?\xe9?="), u"=?us?Q?a?= =?nope?Q?é?=");
}

}  // namespace
}  // namespace kwb
