/*
 * Runs tables of character set names and byte strings through ConvertCharsetToWide and
 * FindCharset. Two names count as one character set when FindCharset gives the same pointer for
 * both, so the tests compare pointers and not decoded text. Samples pin what the converters
 * decode, and pairs of names pin which of them share a converter. The failure path has two forms:
 * a known name with invalid bytes still yields text, while an unknown name yields none.
 */
#include "kwb/text/charset.hpp"

#include <gtest/gtest.h>

#include <set>

#include "kwb/base/wide.hpp"

namespace kwb {
namespace {

TEST(Charset, EveryConverterReadsAKnownSample) {
    const struct {
        const char* name;
        // The bytes are a C string, so a sample can hold no zero byte. The utf16 sample fits that
        // limit and is big-endian: 20 AC gives U+20AC and 04 16 gives U+0416.
        const char* bytes;
        const char16_t* text;
    } samples[] = {
        // clang-format off
        {"us-ascii", "\xe9", u"é"}, {"latin2", "\xb1", u"ą"},
        {"l3", "\xb1", u"ħ"}, {"iso-ir-111", "\xa2", u"ĸ"},
        {"cyrillic", "\xb6", u"Ж"}, {"ASMO-708", "\xd4", u"\u0634"},
        {"greek", "\xb6", u"Ά"}, {"ISO-8859-8 Visual", "\xdf", u"‗"},
        {"Windows-1254", "\xf0\x80", u"ğ\u0080"}, {"latin6", "\xbf", u"ŋ"},
        {"8859_13", "\xa5", u"„"}, {"8859_14", "\xf0", u"ŵ"},
        {"8859_15", "\xa4\xb4", u"€Ž"}, {"8859_16", "\xba", u"ș"},
        {"baltic", "\xf8", u"ų"}, {"big5", "\xa4\xa4\xa4\xe5", u"中文"},
        {"cp037", "\xc1\xba", u"A["}, {"cp424", "\x41", u"\u05D0"},
        {"cp437", "\x9d", u"¥"}, {"cp500", "\xc1\x4a", u"A["},
        {"cp737", "\x97", u"Ω"}, {"cp775", "\x83", u"ā"},
        {"cp850", "\xd1", u"Ð"}, {"cp852", "\x85", u"ů"},
        {"cp855", "\x80", u"ђ"}, {"cp856", "\x80\xa9", u"\u05D0®"},
        {"cp857", "\xa7", u"ğ"}, {"cp860", "\x84", u"ã"},
        {"cp861", "\x95", u"þ"}, {"cp862", "\x80\xa0", u"\u05D0á"},
        {"cp863", "\x86", u"¶"}, {"cp864", "\x80", u"°"},
        {"cp865", "\x9b\xaf", u"ø¤"}, {"cp866", "\x86", u"Ж"},
        {"cp869", "\x86", u"Ά"}, {"iso-8859-11", "\xa1\x80", u"ก€"},
        {"cp875", "\x67", u"Ω"}, {"cp932", "\x87\x40", u"①"},
        {"cp936", "\x81\x40", u"丂"}, {"cp949", "\x81\x41", u"갂"},
        {"cp950", "\xa4\xa4\xa3\xe1", u"中€"}, {"cp1006", "\x61\xa1", u"a\u06F0"},
        {"cp1026", "\xd0", u"ğ"}, {"cp1250", "\x9c", u"ś"},
        {"koi8-r", "\xc6", u"Ж"}, {"l1", "\x80\xf0", u"€ð"},
        {"cp1253", "\xa2", u"Ά"}, {"cp1254", "\x80\xf0", u"€ğ"},
        {"logical", "\xf9\xd1", u"\u05E9\u05C1"}, {"cp1256", "\x81", u"\u067E"},
        {"cp1257", "\x80\xf8", u"€ų"}, {"cp1258", "\x61\xec\xf5", u"a\u0301ơ"},
        {"ebcdic", "\xc1\xba", u"A["}, {"euc-jp", "\xc6\xfc\x8e\xb1\x8f\xb0\xa1", u"日ｱ丂"},
        {"UtF-8", "\xe2\x82\xac", u"€"}, {"utf8_utf16", "\xf0\x9f\x98\x80", u"\U0001F600"},
        {"euc_0208", "\x61\xc6\xfc", u"a日"}, {"gb12345", "\x61\xb9\xfa", u"a國"},
        {"GBK", "\xb9\xfa", u"国"}, {"iceland", "\xdf", u"þ"},
        {"jis0201", "\x61\x5c\x7e\xb1", u"a¥‾ｱ"}, {"jis_0208", "\x46\x7c", u"日"},
        {"csEUCKR", "\xc7\xd1", u"한"}, {"one_one", "\xff", u"ÿ"},
        {"roman", "\xde", u"ﬁ"}, {"iso-2022-jp", "\x1b\x24\x42\x46\x7c\x1b\x28\x42", u"日"},
        {"iso-2022-jp", "\x93\xfa", u"日"}, {"shift_jis", "\x5c\x7e\x93\xfa", u"\\~日"},
        {"sjis_0208", "\x61\x93\xfa", u"a日"}, {"turkish", "\xdb", u"ğ"},
        {"utf16", "\x20\xac\x04\x16", u"€Ж"},
        // clang-format on
    };
    // The set drops repeated pointers, so its final size is the number of distinct converters that
    // the samples reached.
    std::set<const CConvertCharset*> converters;
    for (const auto& sample : samples) {
        const ConvertedText converted = ConvertCharsetToWide(sample.name, sample.bytes);
        EXPECT_TRUE(converted.ok) << sample.name;
        EXPECT_EQ(converted.text, sample.text) << sample.name;
        converters.insert(FindCharset(sample.name));
    }
    // The table has 71 rows, but iso-2022-jp stands in it twice, once with escape sequences and
    // once with Shift-JIS bytes. A new row raises this number only if its name leads to a
    // converter that no other row uses.
    EXPECT_EQ(converters.size(), 70u);
}

// Names that another character set would claim elsewhere; subject signatures depend on where they lead here.
TEST(Charset, BorrowedNamesLeadToTheirOwnTables) {
    // The effect shows in the samples above: koi8-r decodes C6 as Ж, which is its place in cp1251,
    // where true KOI8-R has another letter.
    const std::pair<const char*, const char*> sameConverter[] = {
        {"koi", "cp1251"},         {"koi8-ru", "cp1251"},         {"csKOI8R", "cp1251"},
        {"Windows-1254", "l5"},    {"visual", "iso-8859-8"},      {"logical", "windows-1255"},
        {"GBK", "gb2312"},         {"iso-8859-11", "cp874"},      {"x-ms-cp932", "sjis"},
        {"csISOLatin1", "cp1252"}, {"l1", "windows-1252"},        {"iso-ir-111", "latin4"},
        {"us", "latin1"},          {"iso-ir-6", "iso-8859-1"},    {"euc-kr", "ks_c_5601-1987"},
        {"csEUCKR", "korean"},     {"csISOLatin2", "latin2"},     {"iso-ir-101", "iso-8859-2"},
        {"x-euc", "euc-jp"},       {"csWindows31J", "shift_jis"}, {"ISO_8859-4:1988", "l4"},
    };
    for (const auto& [name, other] : sameConverter) {
        // Two unknown names would both give null and compare as equal, so null has to be ruled out
        // before the pointers are compared.
        ASSERT_NE(FindCharset(name), nullptr) << name;
        EXPECT_EQ(FindCharset(name), FindCharset(other)) << name;
    }
    // These pairs look like synonyms but must stay apart. Byte 80 is the euro sign through cp1254
    // and U+0080 through Windows-1254, so merging the two would change decoded text.
    const std::pair<const char*, const char*> ownConverters[] = {
        {"cp1254", "Windows-1254"}, {"cp932", "sjis"},       {"utf8_utf16", "utf-8"},
        {"ebcdic", "ibm037"},       {"iso8859-1", "cp1252"},
    };
    for (const auto& [name, other] : ownConverters) EXPECT_NE(FindCharset(name), FindCharset(other)) << name;
}

TEST(Charset, InvalidBytesFallBackToLatin1) {
    // Several inputs are valid in a neighbouring set: 87 40 is ① in cp932 but refused by
    // sjis_0208, and 8E B1 is a half-width letter in euc-jp but refused by euc_0208. Others stop
    // after a lead byte, such as A4 in big5.
    const std::pair<const char*, const char*> cases[] = {
        {"big5", "a\xff\xff"}, {"big5", "a\xa4"},        {"cp1252", "\x81"},       {"cp1255", "a\xff"},
        {"jis", "\x81"},       {"utf8_utf16", "\x80"},   {"gb12345", "\xb9"},      {"gb12345", "\xfe\xfe"},
        {"jis0201", "\xe0"},   {"jis_0208", "\xc6\xfc"}, {"euc_0208", "\x8e\xb1"}, {"sjis_0208", "\x87\x40"},
    };
    for (const auto& [name, bytes] : cases) {
        const ConvertedText converted = ConvertCharsetToWide(name, bytes);
        EXPECT_FALSE(converted.ok) << name;
        // The fallback covers the whole input and not just the bad bytes, so nothing decoded
        // before the error is kept.
        EXPECT_EQ(converted.text, Latin1ToWide(bytes)) << name;
    }
}

TEST(Charset, KnowsOnlyItsOwnNames) {
    // Case is ignored, as UtF-8 in the samples shows, but a leading blank or a suffix makes a name
    // unknown.
    for (const char* name : {"", " utf-8", "UTF-7", "UTF-8//IGNORE"}) {
        const ConvertedText converted = ConvertCharsetToWide(name, "a");
        EXPECT_FALSE(converted.ok) << name;
        EXPECT_EQ(converted.text, u"") << name;
    }
}

TEST(Charset, ConvertsToUtf8AndLeavesUtf8Alone) {
    EXPECT_EQ(FindCharset("cp1252")->ToUtf8("\x80"), "€");
    // U+1F600 does not fit in one char16_t, so its four bytes would come back damaged if a step on
    // the way lost half of a surrogate pair.
    EXPECT_EQ(FindCharset("utf-8")->ToUtf8("\U0001F600"), "\U0001F600");
}

}  // namespace
}  // namespace kwb
