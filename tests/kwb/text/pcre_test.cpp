#include "kwb/text/pcre.hpp"

#include <gmock/gmock.h>

#include <thread>

namespace kwb {
namespace {

TEST(Pcre, GivesGroupsAndOffsets) {
    const CPCRE pattern("(?<user>[a-z]+)(x)?@(?<host>[0-9]+)(y)?");
    const CPCREMatch match = pattern.MatchAt("a@1 bob@22 ", 3);
    ASSERT_EQ(match.Code(), 4);
    EXPECT_EQ(match.Begin(), 4u);
    EXPECT_EQ(match.End(), 10u);
    const char* groups[] = {"bob@22", "bob", "", "22", "", ""};
    for (size_t i = 0; i < std::size(groups); ++i) EXPECT_EQ(match.Group(i), groups[i]) << i;

    ASSERT_EQ(pattern.NamedGroups().size(), 2u);
    EXPECT_EQ(pattern.NamedGroups()[0].name, "host");
    EXPECT_EQ(pattern.NamedGroups()[0].number, 3u);
    EXPECT_EQ(pattern.Match({}), CPCRE::kNoMatch);
}

TEST(Pcre, RetriesAnEmptyMatchInPlace) {
    const CPCRE pattern("a*?");
    EXPECT_EQ(pattern.MatchAt("ba", 1).End(), 1u);
    EXPECT_EQ(pattern.MatchAt("ba", 1, CPCRE::Mode::AnchoredNotEmpty).End(), 2u);
    EXPECT_FALSE(pattern.MatchAt("ba", 0, CPCRE::Mode::AnchoredNotEmpty));
}

TEST(Pcre, HoldsNothingAfterABadPattern) {
    CPCRE pattern("a");
    try {
        pattern.Compile("(");
        FAIL();
    } catch (const CPCREException& error) {
        EXPECT_STREQ(error.what(), "CPCRE:CPCRE(sPattern, nOptions):Compilation failed  - PCRE2 error number: 114");
    }
    EXPECT_FALSE(pattern.IsCompiled());
    EXPECT_EQ(pattern.Match("a"), CPCRE::kNoMatch);
    EXPECT_FALSE(pattern.MatchAt("a"));
}

// Patterns of everyday rules, "within N characters" or "within N words", compile to tens or hundreds of kilobytes with
// their machine code. A pattern may take 1 MiB: only those made to be large take more, such as thousands of lazy
// Unicode words in a row, which take 620 bytes of machine code each.
TEST(Pcre, CompilesEverydayRulesAndRefusesOnlyPatternsPastAMebibyte) {
    const auto words = [](int count) {
        std::string pattern = "(*UTF)(*UCP)";
        for (int i = 0; i < count; ++i) pattern += "\\w+?\\W*?(?:x)";
        return pattern;
    };
    const struct {
        std::string pattern;
        const char* subject;
        bool compiles;
    } cases[] = {
        {"(?i)free(?:.|\\n){0,500}money", "FREE\nmoney", true},
        {"(?i)<a\\b(?:(?!</a>).){0,500}viagra", "<a href=x>viagra", true},
        {"(?:\\w+\\W+){0,500}unsubscribe", "to unsubscribe", true},
        {"(*UTF)(*UCP)(?i)(?:\\w+\\W+){0,1000}prize", "Ünïcode prize", true},
        {"^(?:[^,]*,){0,500}\\s*(\\S+)", "a,b, c", true},
        {"(?:ab){5000}", "", true},
        {words(1500), "", true},   // 952 kB
        {words(2000), "", false},  // 1.27 MB
    };
    for (const auto& c : cases) {
        CPCRE pattern("a");
        try {
            pattern.Compile(c.pattern);
            EXPECT_TRUE(c.compiles) << c.pattern.substr(0, 60);
            EXPECT_LE(pattern.CompiledSize(), size_t{1} << 20);
        } catch (const CPCREException& error) {
            EXPECT_FALSE(c.compiles) << c.pattern.substr(0, 60);
            EXPECT_THAT(error.what(), testing::StartsWith("CPCRE:CPCRE(sPattern, nOptions):Compilation failed  - "
                                                          "compiled size: "));
            EXPECT_THAT(error.what(), testing::EndsWith(" bytes, more than 1048576"));
            EXPECT_GT(error.CompiledSize(), size_t{1} << 20);
        }
        EXPECT_EQ(pattern.IsCompiled(), c.compiles) << c.pattern.substr(0, 60);
        if (*c.subject) {
            EXPECT_GT(pattern.Match(c.subject), 0) << c.pattern;
        }
    }
    EXPECT_TRUE(CPCRE(words(2000), 0, CPCRE::kNoCeiling).IsCompiled());
}

// Each fills the stack of compiled code, and the interpreter with its usual limits would find the match after hundreds
// of thousands of steps, or with many groups only after seconds. Compiled code copies its state at each level of a
// recursion and the interpreter does not, so on a deep recursion it is the count of calls, some 300,000, that stops the
// retry; or, where many groups elsewhere make each level of the interpreter large, the heap, after 2,000 calls.
TEST(Pcre, GivesUpSoonOnWhatOverflowsTheStackOfCompiledCode) {
    std::string manyGroups = "(?:(a)";
    std::string deepRecursion = "^(a";
    std::string wideRecursion = "^(a";
    for (int i = 0; i < 50; ++i) {
        manyGroups += "(b)?";
        deepRecursion += "(?:x|y)?";
    }
    for (int i = 0; i < 200; ++i) wideRecursion += "x?y?";
    wideRecursion += "(?1)?)c|";
    for (int i = 0; i < 200; ++i) wideRecursion += "(x)";
    const struct {
        std::string pattern;
        size_t letters;
    } cases[] = {{"^(a|b)*(c)", 100'000},
                 {manyGroups + ")*[cd]", 4'000},
                 {deepRecursion + "(?1)?)c", 3'000},
                 {wideRecursion, 1'000}};
    for (const auto& c : cases) {
        const std::string subject = std::string(c.letters, 'a') + "c";
        EXPECT_LT(CPCRE(c.pattern).Match(subject), CPCRE::kNoMatch) << c.pattern;
        EXPECT_FALSE(CPCRE(c.pattern).MatchAt(subject)) << c.pattern;
    }
}

// Each level of this recursion holds a few dozen backtracking points in compiled code, which fills its stack within a
// thousand levels, but takes the interpreter ten calls and a few hundred bytes of heap: 2,000 letters take it 20,003
// calls, so the retry finds the match two letters short of that and gives up two letters past it.
TEST(Pcre, RetriesWithinTwentyThousandCallsOfTheInterpreter) {
    std::string pattern = "^(a";
    for (int i = 0; i < 80; ++i) pattern += "x*";
    for (int i = 0; i < 4; ++i) pattern += "(?:x|y)?";
    pattern += "(?1)?)c";
    const CPCRE recursion(pattern);
    EXPECT_EQ(recursion.Match(std::string(1'999, 'a') + "c"), 2);                // 19,993 calls
    EXPECT_LT(recursion.Match(std::string(2'001, 'a') + "c"), CPCRE::kNoMatch);  // 20,013 calls
}

TEST(Pcre, GivesUpOnRunawayBacktracking) {
    EXPECT_LT(CPCRE("^(a+)+$").Match(std::string(64, 'a') + "b"), CPCRE::kNoMatch);
}

TEST(Pcre, ServesManyThreadsWithPatternsOfAnySize) {
    std::string manyGroups;
    for (int i = 0; i < 300; ++i) manyGroups += "(x)?";
    const CPCRE small("([0-9]+)");
    const CPCRE large(manyGroups + "(?<last>[0-9]+)");
    ASSERT_EQ(large.NamedGroups().at(0).number, 301u);

    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::string number = std::to_string(t * 1000 + i);
                const CPCREMatch first = small.MatchAt(number);
                ASSERT_EQ(large.MatchAt(number).Group(301), number);
                ASSERT_EQ(first.Group(1), number);
            }
        });
    }
}

}  // namespace
}  // namespace kwb
