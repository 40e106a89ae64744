/*
 * Checks a comma-separated list in which a backslash escapes commas, backslashes and line ends.
 * The same text is read through the list's iterators, through SplitEscapedList and through lookups
 * by key, and lists built field by field are read back to show that writing and reading agree.
 */
#include "kwb/text/escaped_token_list.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

using Fields = std::vector<std::string>;

Fields FieldsOf(const CEscapedTokenList& list) {
    Fields fields;
    for (const auto& field : list) fields.push_back(field.GetString());
    return fields;
}

TEST(EscapedTokenList, SplitsAtUnescapedCommas) {
    // Empty text has no fields, but a lone comma separates two empty ones. An escaped backslash is
    // consumed as a pair, so the comma after it still splits. An unknown escape such as \x loses
    // its backslash, and blanks at the ends of a field are trimmed even when escaped.
    const struct {
        const char* text;
        Fields fields;
    } cases[] = {
        {"", {}},
        {",", {"", ""}},
        {"a,,b,", {"a", "", "b", ""}},
        {"  a  ,b\t", {"a", "b"}},
        {R"(a\,b)", {"a,b"}},
        {R"(a\\,b)", {"a\\", "b"}},
        {R"(1\n2\r\x,\ a\ )", {"1\n2\rx", "a"}},
        {R"(a,b\)", {"a", "b"}},
    };
    for (const auto& c : cases) {
        const CEscapedTokenList list(c.text);
        EXPECT_EQ(FieldsOf(list), c.fields) << c.text;
        EXPECT_EQ(list.Count(), c.fields.size()) << c.text;
        EXPECT_EQ(SplitEscapedList(c.text), c.fields) << c.text;
    }
    // An empty field is stored as one blank, which reading trims away again.
    EXPECT_EQ(CEscapedTokenList(R"(,a\,,,)").Text(), R"( ,a\,, , )");
}

TEST(EscapedTokenList, ReadsNumbers) {
    // Numbers are decimal even with a leading zero and end at the first other character. The
    // unsigned reader gives 0 for any sign and wraps, so 4294967297 becomes 1, while the signed
    // one stops at 2147483647.
    const struct {
        const char* field;
        uint32_t asUnsigned;
        int32_t asSigned;
    } cases[] = {{" 42x", 42, 42}, {"-1", 0, -1}, {"+5", 0, 5}, {"010", 10, 10}, {"4294967297", 1, 2147483647}};
    for (const auto& c : cases) {
        EXPECT_EQ(CEscapedTokenIterator(c.field).GetUInt(), c.asUnsigned) << c.field;
        EXPECT_EQ(CEscapedTokenIterator(c.field).GetInt(), c.asSigned) << c.field;
    }
}

TEST(EscapedTokenList, WritesWhatItReads) {
    CEscapedTokenList list;
    // Without the blank written for it, a list holding just this empty field would read back as
    // having no fields.
    list.AddString("");
    list.AddString("a,b\\c\r\nd");
    list.AppendInt(4294967295);
    list.AddNameValue("k", "x,y");
    list.AddNameInt("n", -3);
    EXPECT_EQ(list.Text(), R"( ,a\,b\\c\r\nd,4294967295,k=x\,y,n=-3)");
    EXPECT_EQ(list.Count(), 5u);
    EXPECT_EQ(FieldsOf(list), (Fields{"", "a,b\\c\r\nd", "4294967295", "k=x,y", "n=-3"}));
}

TEST(EscapedTokenList, FindsValuesByTheStartOfAField) {
    // A key matches the beginning of a field, and the first such field wins: big_w finds Big_Width
    // with 7 before Big_W with 8. The blank before Hidden is part of the comparison, so that key
    // is not found.
    const CEscapedTokenList list(R"(Big_Width= 7px ,Big_W=8, Hidden=1,ratio=0.25,flag,text=a\,b=c,neg=-5)");
    EXPECT_EQ(list.GetUIntValue("big_w"), 7u);
    EXPECT_EQ(list.GetUIntValue("Hidden"), std::nullopt);
    EXPECT_EQ(list.GetUIntValue("neg"), 0u);
    EXPECT_EQ(list.GetDoubleValue("ratio"), 0.25);
    EXPECT_EQ(FindKeyValue(list.Text(), "flag"), "");
    EXPECT_EQ(FindKeyValue(list.Text(), "text"), "a,b=c");
    EXPECT_EQ(FindKeyValueInt(list.Text(), "neg"), -5);
}

TEST(EscapedTokenList, TrimsTheValueOfAPairButNotItsName) {
    // The first equals sign divides the pair, so the second one stays in the value. The blank
    // before the name is dropped, the one after it is kept.
    const NameValue pair = CEscapedTokenIterator(" Width = 1=2 ,next").GetNameValue();
    EXPECT_EQ(pair.name, "Width ");
    EXPECT_EQ(pair.value, "1=2");
}

}  // namespace
}  // namespace kwb
