#include "kwb/net/email_address.hpp"

#include <gtest/gtest.h>

namespace kwb {
namespace {

// Each group as name{...}, each address as (local|domain) or phrase<route|local|domain>, and '!' for a failure.
std::string Describe(const AddressList& list) {
    std::string text;
    for (const auto& group : list.groups) {
        text += group.name + "{";
        for (const auto& a : group.addresses) {
            const std::string mailbox = a.localPart + "|" + a.domain;
            text += a.angle ? a.phrase + "<" + a.route + "|" + mailbox + ">" : "(" + mailbox + ")";
        }
        text += "}";
    }
    return list.ok ? text : text + "!";
}

TEST(AddressList, IsParsedWithItsQuirks) {
    const struct {
        const char* text;
        const char* expected;
        AddressSyntax syntax;
    } cases[] = {
        {"", "!"},
        {"a..b@c.d", "{(a..b|c.d)}"},
        {"John Q. Smith <  j.s@h  > (x)", "{John Q. Smith <|j.s|h>}"},
        {"J. Smith <j@h>", "{J. Smith <|j|h>}"},
        {R"("a \"b\", c" <j@h>)", R"({"a "b", c" <|j|h>})"},
        {"<@a,@b:j@h>", "{<@a,@b|j|h>}"},
        {"j@[1.2\\].4]", "{(j|[1.2\\].4])}"},
        {"a@b, c@d;e@f", "{(a|b)}{( c|d)}{(e|f)}"},
        {"team:a@b,c@d;", "team{(a|b)(c|d)}"},
        {"team: a@b;", "!"},
        {"a@b (x);", "{(a|b )}"},
        {"a@b(x)", "!"},
        {"j(x(y)\\))@d", "{(j(|d)}"},
        {"j(x(y)\\))@d", "{(j(x(y)\\))|d)}", {.dropComments = false}},
        {"j@h>", "!"},
        {"<.j@h>", "!"},
        {"\xe9@h", "{(\xe9|h)}"},
        {"\xe9@h", "!", {.strict = true}},
        {"a \xe9 <j@h>", "!"},
        {"a@b,c@d x", "{(a|b)}!"},
        {"a@b x;c@d", "{(c|d)}"},
        {"a@b,\"never closed", "{(a|b)}"},
    };
    for (const auto& c : cases) EXPECT_EQ(Describe(ParseAddressList(c.text, c.syntax)), c.expected) << c.text;
}

TEST(AddressList, GivesUpOnEndlessNestingOrLength) {
    const auto nested = [](size_t depth) { return std::string(depth, '(') + std::string(depth, ')') + "@h"; };
    EXPECT_TRUE(ParseAddressList(nested(99000)).ok);
    EXPECT_FALSE(ParseAddressList(nested(101000)).ok);
    EXPECT_FALSE(ParseAddressList(std::string(1000000, 'a') + "@h").ok);
}

TEST(AddressList, YieldsItsFirstAddressOnlyWhenItParses) {
    EXPECT_EQ(ParseEmailAddress("Ann <a@b>, c@d").value().domain, "b");
    EXPECT_FALSE(ParseEmailAddress("a@b,c@d x"));
    EXPECT_FALSE(ParseEmailAddress("team:a@b,\"never closed"));
}

}  // namespace
}  // namespace kwb
