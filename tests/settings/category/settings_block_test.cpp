#include "settings/category/settings_block.hpp"

#include <gmock/gmock.h>

#include "wire/protocol_stream.hpp"
#include "wire/reqio_exception.hpp"

namespace VORNSDK {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::Property;

// On the wire 'A' is 0A, 'B' 12, 'a' 0B, 'b' 13, 'n' 73 and '2' 91.
const std::string kBasicOnly =
    "\x00\x01"
    "\x01\x00\x00"s;
const std::string kLastTwo =
    "\x00\x01"
    "\x03\x00\x01\x00\x01\x91"s;
const std::string kNoInterpolation = "\x00\x00"s;
const std::string kParentDomains =
    "\x00\x01"
    "\x02\x00\x00"s;

std::string Int32(int8_t value) { return std::string(3, value < 0 ? '\xFF' : '\0') + static_cast<char>(value); }

// Two records named "n": one from the second subject character on, and one at `secondStart` without a minimum.
std::string SubjectBody(int8_t secondStart = -1, int8_t secondCount = 3) {
    std::string table(256, '\0');
    table[0xE9] = 2;
    const std::string name = "\x00\x01\x73"s;
    return table + "|" + "\x00\x02"s + name + Int32(1) + Int32(2) + Int32(3) + "\x00\x02"s + Int32(-1) + Int32(5) +
           Int32(2) + name + Int32(secondStart) + Int32(0) + Int32(secondCount) + "\x00\x02"s + Int32(5) + Int32(0) +
           Int32(0);
}

std::string Block(const std::string& domainList = kParentDomains, const std::string& subjectBody = SubjectBody()) {
    const std::string url = domainList + "\x00\x02"s;
    const std::string prefixes =
        "\x00\x03"
        "\x00\x02\x00\x0B\x13"
        "\x00\x01\x00\x0A"
        "\x00\x01\x00\x12"s;
    return kBasicOnly + kNoInterpolation + domainList + kBasicOnly + subjectBody + kLastTwo + url + prefixes;
}

CSettingsBlock Read(const std::string& bytes, uint32_t hashMask = 0) {
    CProtocolStream stream(bytes);
    CSettingsBlock block(hashMask);
    block.Read(stream);
    return block;
}

std::string Written(const CSettingsBlock& block) {
    CProtocolStream stream;
    block.Write(stream);
    return std::string(stream.Unread());
}

std::string OnTheWire(const CCategorySettings& category, const CFeatureTextSet& values) {
    CProtocolStream stream;
    category.WriteValues(stream, values);
    return std::string(stream.Unread());
}

template <class... Texts>
auto HasTexts(Texts... texts) {
    return ElementsAre(Property(&CFeatureText::GetText, texts)...);
}

CFeatureTextSet ValuesOf(const CCategorySettings& category, std::initializer_list<const char*> texts) {
    CFeatureTextSet values;
    for (const char* text : texts) category.AddValue(text, values);
    return values;
}

TEST(SettingsBlock, IsWrittenBackAsItWasRead) {
    EXPECT_EQ(Written(Read(Block())), Block());
    EXPECT_EQ(Written(Read(Block(kLastTwo))), Block()) << "domains and URLs ignore the Center's interpolations";
}

TEST(SettingsBlock, EveryTruncationFailsCleanly) {
    const std::string bytes = Block();
    for (size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_THAT([&] { Read(bytes.substr(0, length)); },
                    testing::Throws<reqio_exception>(Property(&reqio_exception::Code, 1026)))
            << length;
    }
}

TEST(SettingsBlock, AnUnknownInterpolationFailsEvenWhereItWouldBeIgnored) {
    EXPECT_THAT([] { Read(Block("\x00\x01\x04\x00\x00"s)); },
                testing::ThrowsMessage<reqio_exception>(testing::StrEq("Failed to allocate interpolation, nID=0")));
}

TEST(SettingsBlock, EachKindCleansAndInterpolatesItsOwnWay) {
    const CSettingsBlock block = Read(Block());
    EXPECT_THAT(ValuesOf(block.subject, {"A\u00A0b\x01\x7F\u0085é\u3002c\x02", "\x01\t"}), HasTexts("a bé.c."));
    EXPECT_THAT(ValuesOf(block.senderIp, {"10.0.0.1"}), HasTexts());
    EXPECT_THAT(ValuesOf(block.apxSubject, {"abc"}), HasTexts("bc"));
    EXPECT_THAT(ValuesOf(block.domain, {"a.b.c", "d.b.c"}), HasTexts("a.b.c", "b.c", "d.b.c"));
    EXPECT_THAT(ValuesOf(block.url, {"x.y", "a.b.c", "d.e"}), HasTexts("x.y", "a.b.c", "b.c"));
}

TEST(SettingsBlock, TheHashMaskChoosesHowEachKindTravels) {
    CFeatureTextSet values;
    values.Add(CFeatureText("abc", 5));
    const std::string open =
        "\x00\x01"
        "\x00\x03\x00\x0B\x13\x1B"s;
    const std::string hashed =
        "\x00\x01"
        "\x00\x18\x01\x00\x05"
        "kAFQmDzST7DWlj99KOF/cg=="s;
    for (const char kind : {1, 2, 4, 5, 6, 7, 8}) {
        const uint32_t bit = 1U << (kind - 1);
        EXPECT_EQ(OnTheWire(CSettingsBlock(bit).ForKind(FeatureKind(kind)), values), kind + hashed);
        EXPECT_EQ(OnTheWire(CSettingsBlock(~bit).ForKind(FeatureKind(kind)), values), kind + open);
    }
    EXPECT_TRUE(CSettingsBlock(0x4000).attachment.hashed);
    EXPECT_FALSE(CSettingsBlock(0xBFFF).attachment.hashed);
}

TEST(SettingsBlock, ImageFingerprintsCarryTheirOrigin) {
    const std::string fingerprints[] = {"xxAB", "yyAB"};
    CFeatureTextSet values;
    CImageSettings::AddImageValues({.listKind = 2, .index = 3, .variant = true, .variantMode = 2, .imageFlag = true},
                                   fingerprints, values);
    CImageSettings::AddImageValues({.listKind = 1, .index = 1, .variantMode = 1, .imageMode = 2}, fingerprints, values);
    EXPECT_EQ(OnTheWire(CSettingsBlock(0).ForKind(FeatureKind::Image), values),
              "\x03\x00\x02"
              "\x00\x04\x01\x00\x09"
              "63AB"
              "\x00\x04\x01\x00\x02"
              "11AB"s);
}

TEST(SettingsBlock, SubjectAndBodyValuesFollowTheirRecords) {
    const CSettingsBlock block = Read(Block());
    const CSubjectBodySettings& settings = block.subjectBody;
    EXPECT_TRUE(settings.IsCounted('\xE9'));
    EXPECT_FALSE(settings.IsCounted('e'));
    EXPECT_THAT(settings.SamplePositions(),
                ElementsAre(FieldsAre(0, 1), FieldsAre(5, 0), FieldsAre(5, 1), FieldsAre(0xFFFFFFFF, 0)));

    const auto compose = [](const CSubjectBodySettings& records, std::u16string_view subject,
                            const std::vector<std::string>& samples) {
        CFeatureTextSet values;
        records.ComposeValues(subject, samples, values);
        return values;
    };
    // The second record starts before the subject, and so never gives a value.
    EXPECT_THAT(compose(settings, u"aÉcde", {"xy", "z"}), HasTexts("n|Écd|xy"));
    EXPECT_THAT(compose(settings, u"abc", {"xy"}), HasTexts("n|bc|xy"));
    EXPECT_THAT(compose(settings, u"ab", {"xy", "z"}), HasTexts());
    EXPECT_THAT(compose(settings, u"", {"xy", "z"}), HasTexts());
    EXPECT_THAT(compose(settings, u"abcde", {"x", "z"}), HasTexts());

    // A count read as unsigned takes the rest of the subject.
    const CSettingsBlock wholeSubject = Read(Block(kParentDomains, SubjectBody(0, -1)));
    EXPECT_THAT(compose(wholeSubject.subjectBody, u"aÉcde", {"x", "z"}), HasTexts("n|aÉcde|z"));
}

TEST(SettingsBlock, TheLongestSubjectPrefixMatchesInAnyCase) {
    const CSettingsBlock block = Read(Block());
    const std::pair<std::u16string_view, size_t> cases[] = {{u"ABC", 2}, {u"a", 1}, {u"b!", 1}, {u"Ł", 0}, {u"", 0}};
    for (const auto& [subject, length] : cases) EXPECT_EQ(block.subjectPrefixes.Match(subject), length);
}

}  // namespace
}  // namespace VORNSDK
