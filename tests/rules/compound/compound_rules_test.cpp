/*
 * Checks compound rules, whose expressions name other rules, from parsing to their hits. Each test
 * fills the sets of the fixture and then calls Run, which compiles them against the basic rules A
 * and B and runs scan mode 1 over a message that hit only A. Problems found while loading or
 * compiling collect in one shared report.
 */
#include <gtest/gtest.h>

#include "rules/compound/compile_local_rules.hpp"
#include "rules/compound/compound_rule_instance.hpp"
#include "tests/rules/registry.hpp"
#include "tests/support/temp_folder.hpp"

namespace VORNSDK {
namespace {

using Set = CCompoundRuleInstanceSettings;

class CompoundRules : public testing::Test {
protected:
    // Runs scan mode 1 over a message that hit the basic rule A and missed B.
    CCompoundRuleInstance Run() {
        const auto engine = test::RegistryOf({test::BasicRule("A"), test::BasicRule("B")});
        CompileLocalRules(sets, *engine, report);
        hits.emplace(engine).AddMatch(test::BasicRule("A"));
        CCompoundRuleInstance instance(sets[1], *hits);
        instance.Run();
        return instance;
    }

    SetsByScanMode<Set> sets = {{1, std::make_shared<Set>()}, {2, std::make_shared<Set>()}};
    RuleReport report;
    // The instance adds its own hits to this object and tests read them later, so it has to
    // outlive Run.
    std::optional<CSecondEngineInstance> hits;
};

// Z, M and C hit with equal priority, and M wins by its action 4. N needs B, which was missed. S
// lacks its last fields and is not loaded; otherwise its priority 3 would beat M.
TEST_F(CompoundRules, KeepTheStrongestDownloadedHit) {
    for (const char* record :
         {"(A),Z,2,2,0,1", "(A && !B),M,4,2,64,3", "(A),C,3,2,0,1", "(B),N,4,3,0,1", "(A),S,4,3"}) {
        sets[1]->ParseRule(record);
    }
    const CCompoundRuleInstance instance = Run();
    ASSERT_TRUE(instance.Hit());
    EXPECT_EQ(instance.Hit()->name, "M");
    EXPECT_EQ(instance.Hit()->level, 3);
    EXPECT_EQ(instance.Hit()->flagBits, 64u);
    EXPECT_EQ(instance.MatchedRules(), (RuleNames{"C", "M", "Z"}));
    EXPECT_EQ(report.Text(), " ");
}

// EARLY names a later rule and one of another scan mode, and both are found. SELF names itself and
// X and Y name each other, so none of the three compiles. OTHER is not among the matches because
// only mode 1 is run.
TEST_F(CompoundRules, MayNameLaterRulesButNotThemselves) {
    for (const char* record : {"(LATE && OTHER),EARLY", "(SELF),SELF", "(Y),X", "(X),Y", "(A),LATE", "(A &),BAD"}) {
        sets[1]->ParseRule(std::string(record) + ",1,0,0,1");
    }
    sets[2]->ParseRule("(LATE),OTHER,1,0,0,1");
    EXPECT_EQ(Run().MatchedRules(), (RuleNames{"EARLY", "LATE"}));
    EXPECT_EQ(report.Text(),
              " \nFailed to compile SELF\nFailed to compile Y\nFailed to compile X\nFailed to compile BAD");
}

// Each rule names the next one twice. Without remembering results the work would double at each of
// the 50,000 levels, and plain recursion would go as deep as the chain.
TEST_F(CompoundRules, SurviveADeepChainOfDoubledReferences) {
    constexpr int kDepth = 50000;
    const auto name = [](int n) { return n == kDepth ? "A" : "R" + std::to_string(n); };
    sets[1]->ParseRule("(R0),TOP,1,0,0,1");
    for (int n = 0; n < kDepth; ++n) {
        sets[2]->ParseRule("(" + name(n + 1) + " && " + name(n + 1) + ")," + name(n) + ",1,0,0,1");
    }
    EXPECT_EQ(Run().MatchedRules(), RuleNames{"TOP"});
}

TEST_F(CompoundRules, TakeLocalRulesAndScores) {
    sets[1]->ParseRule("(A),CENTER,1,0,0,1");
    const test::TempFolder folder;
    // The local CENTER asks for B and would miss, so its hit below shows that the downloaded rule
    // was kept. It still takes the local score of -3. The bad value x leaves the earlier score of
    // LOCAL at 2.
    const std::string path = folder.Write("rules",
                                          "meta LOCAL (A || B)\nscore LOCAL 2\nscore CENTER -3\nscore OTHER 1\n"
                                          "meta CENTER (B)\nscore LOCAL x\nmeta SHORT\nraw R\n");
    ASSERT_TRUE(Set::LoadLocalViewRules(path, sets, report));
    EXPECT_EQ(report.Text(),
              " \nOverwrite with Local Rule Ignore the local rule CENTER "
              "\nInvalid score value score LOCAL x\nFailed to load meta SHORT");

    const CCompoundRuleInstance instance = Run();
    EXPECT_EQ(instance.MatchedRules(), RuleNames{"CENTER"});
    EXPECT_EQ(instance.MatchedLocalViewRules(), (RuleNames{"CENTER", "LOCAL"}));
    // Stops the test on a mismatch because the next lines rely on these positions.
    ASSERT_EQ(test::HitNames(*hits), "A,CENTER,LOCAL,");
    EXPECT_EQ(hits->HitRules()[1]->localScore, -3);
    EXPECT_EQ(hits->HitRules()[2]->localScore, 2);
}

}  // namespace
}  // namespace VORNSDK
