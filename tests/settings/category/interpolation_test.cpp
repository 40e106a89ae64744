#include <gtest/gtest.h>

#include "settings/category/parent_domains_interpolation.hpp"
#include "settings/category/text_interpolations.hpp"

namespace VORNSDK {
namespace {

using Texts = std::vector<std::string>;

Texts ValuesOf(const CInterpolation& interpolation, std::u16string_view text) {
    CFeatureTextSet values;
    interpolation.Apply(text, values);
    Texts texts;
    for (const CFeatureText& value : values) texts.push_back(value.GetText());
    return texts;
}

struct PieceCase {
    CInterpolation::Params params;
    std::u16string_view text;
    Texts expected;
};

TEST(Interpolation, TheBasicOneKeepsTheUntrimmedLength) {
    CFeatureTextSet values;
    for (const char16_t* text : {u" ABC", u"abc\t", u"abc", u"   ", u"É"}) CBasicInterpolation({}).Apply(text, values);
    ASSERT_EQ(values.size(), 4U);
    EXPECT_EQ(values[0].GetHash(), "kAFQmDzST7DWlj99KOF/cg==");  // RFC 1321: MD5("abc")
    EXPECT_EQ(values[0].GetLength(), 4U);
    EXPECT_EQ(values[1].GetLength(), 3U);
    EXPECT_EQ(values[2], CFeatureText("", 3));
    EXPECT_EQ(values[3], CFeatureText("É", 2));
}

TEST(Interpolation, TheRightOneTakesTheLastUnits) {
    const PieceCase cases[] = {
        {{"3", "0", " "}, u"Big Sale Now ", {"now"}},
        {{"5", "0", " "}, u"Big Sale Now", {"e now"}},
        {{"4", "0", " "}, u"Big Sale Now", {"now"}},
        {{"4", "0", "-"}, u"aa--bb", {"a-bb"}},
        {{"9", "0", "-+"}, u"+a+-b++", {"a-b-"}},
        {{"2"}, u"a--", {"--"}},
        {{"3", "3"}, u"abcdef", {}},
        {{"2", "3"}, u"éé", {}},
        {{"2", "2"}, u"éé", {"éé"}},
        {{"0", "-1"}, u"abc", {}},
        {{"-5", "-1"}, u"abc", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValuesOf(CRightStringInterpolation(c.params), c.text), c.expected) << "case " << &c - cases;
    }
}

TEST(Interpolation, TheMiddleOneTakesUnitsFromItsStart) {
    const PieceCase cases[] = {
        {{"0", "4", "0", " "}, u"  A B", {"a b"}},
        {{"0", "2", "0", " "}, u"a bc", {"a b"}},
        {{"2", "3"}, u"abcdefg", {"cde"}},
        {{"0", "3", "0", "-"}, u"aĭb", {"aĭb"}},  // U+012D is no '-'.
        {{"0", "3", "0", "\xB7"}, u"a··b", {"a·b"}},
        {{"3", "1", "-1"}, u"abc", {}},
        {{"-2", "5", "-1"}, u"abc", {}},
        {{}, u"abc", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValuesOf(CMidStringInterpolation(c.params), c.text), c.expected) << "case " << &c - cases;
    }
}

TEST(Interpolation, AnEndlessHostGivesOnlyParentsThatCouldBeDomains) {
    std::u16string host;
    while (host.size() < 10000) host += u"a.";
    const Texts values = ValuesOf(CParentDomainsInterpolation(), host + u"com");
    ASSERT_EQ(values.size(), 127U);
    EXPECT_EQ(values[0].size(), 10003U);
    EXPECT_EQ(values[1].size(), 255U);
    EXPECT_EQ(values.back(), "a.com");
}

TEST(Interpolation, AHostGivesItsParentDomains) {
    const std::pair<std::u16string_view, Texts> cases[] = {
        {u" A.b.Example.com", {"a.b.example.com", "b.example.com", "example.com"}},
        {u"a..b.c", {"a..b.c", "b.c"}},
        {u"a.com.", {"a.com.", "com."}},
        {u"localhost", {"localhost"}},
        {u"10.0.0.1", {"10.0.0.1"}},
        {u"0x0A000001", {"10.0.0.1", "0x0a000001"}},
        {u"a.b.com/x.y.z", {"a.b.com/x.y.z"}},
        {u":8080:a.b.com", {"8080.a.b.com", "a.b.com", "b.com"}},
        {u":a.b/c.d", {"a.b/c.d", "b/c.d"}},
        {u" \t", {}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ValuesOf(CParentDomainsInterpolation(), text), expected);
}

}  // namespace
}  // namespace VORNSDK
