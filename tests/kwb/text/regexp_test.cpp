/*
 * Compiles patterns and compares the exact bytes of the result, so a change in node layout shows
 * even where matching would still work. A program is a lead byte and then nodes: an opcode, a
 * two-byte distance with the low byte first, and for some a zero-ended text. Later tests cover the
 * hints drawn from a program and what a failed compile leaves.
 */
#include "kwb/text/regexp.hpp"

#include <gtest/gtest.h>

#include "kwb/base/exceptions.hpp"

namespace kwb {
namespace {

CRegExp Compiled(const char* pattern, bool ignoreCase = false) {
    CRegExp regExp;
    regExp.Compile(pattern, ignoreCase);
    return regExp;
}

TEST(RegExp, EmitsItsProgram) {
    const struct {
        const char* pattern;
        // Distances start at the node itself, with bytes counted after the lead byte: in `a\.b*`
        // node 8 at byte 3 has distance 6, so the next is at 9. Node 7 points backwards: in `(.)*`
        // it goes from 18 to 18 - 15 = 3.
        std::vector<int> nodes;
    } cases[] = {
        // clang-format off
        {"", {6,6,0, 9,3,0, 0,0,0}},
        {"a\\.b*", {6,17,0, 8,6,0,'a','.',0, 10,8,0, 8,0,0,'b',0, 0,0,0}},
        {"^\\<|\\>$", {6,9,0, 1,3,0, 12,12,0, 6,9,0, 13,3,0, 2,3,0, 0,0,0}},
        {"[^]a-c-]+", {6,15,0, 11,12,0, 5,0,0,']','a','b','c','-',0, 0,0,0}},
        {".?", {6,15,0, 6,6,0, 3,6,0, 6,3,0, 9,3,0, 0,0,0}},
        {"(.)*", {6,27,0, 6,18,0, 21,3,0, 6,6,0, 3,3,0, 31,3,0, 7,15,0, 6,3,0, 9,3,0, 0,0,0}},
        {"(.)+", {6,27,0, 21,3,0, 6,6,0, 3,3,0, 31,3,0, 6,6,0, 7,15,0, 6,3,0, 9,3,0, 0,0,0}},
        // clang-format on
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Compiled(c.pattern).Program(), "\x9c" + std::string(c.nodes.begin(), c.nodes.end())) << c.pattern;
    }
    EXPECT_EQ(Compiled("ab[cd]e", true).Program(), Compiled("[Aa][Bb][cd][Ee]").Program());
    // 1 lead byte, 3 for the branch, 3 + 32755 + 1 for the text and 3 for the end make 32766, and
    // one letter more is refused.
    EXPECT_EQ(Compiled(std::string(32755, 'a').c_str()).Program().size(), 32766u);
}

TEST(RegExp, FindsHintsForAMatcher) {
    EXPECT_EQ(Compiled("ab").FirstCharacter(), 'a');
    EXPECT_EQ(Compiled("ab|ac").FirstCharacter(), '\0');
    EXPECT_TRUE(Compiled("^a").IsAnchored());
    // `one` and `two` are equally long, so the later one wins.
    EXPECT_EQ(Compiled(".*one.two.x").Must(), "two");
    EXPECT_EQ(Compiled(".one").Must(), "");
}

TEST(RegExp, RaisesNumberedErrors) {
    const std::string tooBig(32756, 'a');
    const struct {
        const char* pattern;
        int code;
        const char* message;
    } cases[] = {
        {nullptr, 10, "NULL argument to regcomp"},
        {tooBig.c_str(), 11, "regexp too big"},
        {"()()()()()()()()()()", 12, "too many ()"},
        {"()()()()()()()()(a", 13, "unterminated ()"},
        {"a)", 14, "unmatched ()"},
        {"(a*)*", 16, "*+ operand could be empty"},
        {"a**", 17, "nested *?+"},
        {"[b-a]", 18, "invalid [] range"},
        {"[abc-", 19, "unmatched []"},
        {"*a", 21, "?+* follows nothing"},
        {"a\\", 22, "trailing \\"},
    };
    for (const auto& c : cases) {
        // Starts with a good program, so that the last check proves a failed compile clears it.
        CRegExp regExp = Compiled("a");
        try {
            regExp.Compile(c.pattern);
            ADD_FAILURE() << c.message;
        } catch (const KWBAppExcep& error) {
            EXPECT_EQ(error.Code(), c.code);
            EXPECT_STREQ(error.what(), c.message);
            EXPECT_EQ(regExp.Program(), "");
        }
    }
}

}  // namespace
}  // namespace kwb
