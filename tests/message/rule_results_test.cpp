/*
 * Checks that the joined lists of rule names are cut off at 1000 characters.
 */
#include "message/signature/rule_results.hpp"

#include <gtest/gtest.h>

namespace VORNSDK {
namespace {

TEST(RuleResults, TheCenterGetsAtMostAThousandCharactersOfRuleNames) {
    RuleResults results;
    results.zeroScoreRules = std::string(399, 'z') + ',';
    results.customRules = std::string(399, 'c') + ',';
    EXPECT_EQ(results.Joined(), results.zeroScoreRules + results.customRules);

    // The lists now hold 400, 400 and 200 characters, which just fits.
    results.localViewRules = std::string(199, 'v') + ',';
    EXPECT_EQ(results.Joined().size(), 1000u);

    results.localViewRules = std::string(4000, 'v') + ',';
    const std::string joined = results.Joined();
    ASSERT_EQ(joined.size(), 1000u);
    // The first two lists take 800 characters, so 200 of the third remain.
    EXPECT_EQ(joined.substr(800), std::string(200, 'v'));
}

}  // namespace
}  // namespace VORNSDK
