/*
 * Checks lists of keys and values separated by semicolons, read by key, by index and as numbers or
 * booleans. An absent key gives no value at all, which differs from a key whose value is empty.
 */
#include "kwb/text/key_value_list.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

TEST(KeyValueList, FindsTheValueOfTheFirstItemWithTheKey) {
    // The first equals sign or colon ends the key, so later ones belong to the value. Separators
    // inside quotes do not split, and an unclosed quote hides everything after it.
    const struct {
        const char* text;
        std::optional<std::string> value;
    } cases[] = {
        {"KEY=80", "80"},
        {"Key=host:8080", "host:8080"},
        {"a=1;\tKey: x=y ;b", "x=y"},
        {R"(Key = "a;b" ;Next=1)", "a;b"},
        {R"(a="x;key=no";key=yes)", "yes"},
        {R"(key=" padded ")", " padded "},
        {R"(key=closing")", "closing"},
        {R"(key=")", ""},
        {"key;Other=1", ""},
        {"key=1;key=2", "1"},
        {";;key=1;", "1"},
        {"keys=1;ke=2", std::nullopt},
        {R"(a="unclosed;key=1)", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CKeyValueList(c.text).GetString("key"), c.value) << c.text;
}

TEST(KeyValueList, ReadsNumbersInTheirOwnBase) {
    // The prefix sets the base, so 010 is 8. Reading -1 as unsigned wraps to 4294967295, a too
    // large signed value stops at 2147483647, and text without digits gives 0.
    const CKeyValueList list("octal=010;hex=0x1F;minus=-1;huge=99999999999;unit=12ms;word=abc;real=+1.5e1x");
    EXPECT_EQ(list.GetInt("octal"), 8);
    EXPECT_EQ(list.GetUnsigned("hex"), 31u);
    EXPECT_EQ(list.GetUnsigned("minus"), 4294967295u);
    EXPECT_EQ(list.GetInt("huge"), 2147483647);
    EXPECT_EQ(list.GetUnsigned("unit"), 12u);
    EXPECT_EQ(list.GetUnsigned("word"), 0u);
    EXPECT_EQ(list.GetFloat("real"), 15.0f);
    EXPECT_EQ(list.GetUnsigned("missing"), std::nullopt);
}

TEST(KeyValueList, ReadsBooleans) {
    for (const std::string value : {"yes", "True", "1", "7", "0x10"}) {
        EXPECT_EQ(CKeyValueList("b=" + value).GetBool("b"), true) << value;
    }
    // "on" is not a known word and reads as the number 0, hence false. An empty value is false
    // too, not absent.
    for (const std::string value : {"no", "FALSE", "0", "on", ""}) {
        EXPECT_EQ(CKeyValueList("b=" + value).GetBool("b"), false) << value;
    }
}

TEST(KeyValueList, GivesItemsByIndex) {
    const CKeyValueList list(R"(a=1; b = "two words" ;c;)");
    // The final semicolon opens a fourth, empty item. An index past the end also gives an empty
    // string.
    EXPECT_EQ(list.CountParams(), 4u);
    EXPECT_EQ(list.GetItemAt(1), R"(b = "two words")");
    EXPECT_EQ(list.GetParamAt(1), "b");
    EXPECT_EQ(list.GetValueAt(1), "two words");
    EXPECT_EQ(list.GetValueAt(2), "");
    EXPECT_EQ(list.GetItemAt(4), "");
    EXPECT_EQ(CKeyValueList(" \t").CountParams(), 0u);
}

TEST(KeyValueList, SplitsTabbedLinesWithoutCuttingAtKeys) {
    // The empty third argument leaves no character that ends a key, so the address keeps its
    // equals sign. The run of tabs counts as one separator.
    const CHeaderParam line("url\t\t http://h/?a=1 \t5", '\t', "");
    EXPECT_EQ(line.GetParamAt(1), "http://h/?a=1");
    EXPECT_EQ(line.GetParamAt(2), "5");
}

}  // namespace
}  // namespace kwb
