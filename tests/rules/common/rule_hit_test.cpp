/*
 * Checks how two rule hits are ranked and how a series of hits is folded into one verdict.
 * Priority decides first, and the action counts only when the priorities are equal.
 */
#include "rules/common/rule_hit.hpp"

#include <gtest/gtest.h>

namespace VORNSDK {
namespace {

RuleHit HitOf(int action, int priority) { return {.action = static_cast<RuleAction>(action), .priority = priority}; }

TEST(RuleHit, RanksByPriorityThenByAction) {
    // A row per new action 0 to 5, a column per current action 0 to 5.
    const char* winsAtEqualPriority[] = {"yyyyyy", "------", "-yy--y", "-yyy-y", "-yyyyy", "------"};
    for (int action = 0; action <= 5; ++action) {
        // Without a current hit any hit wins, even one of priority -1.
        EXPECT_TRUE(IsStronger(HitOf(action, -1), nullptr));
        for (int currentAction = 0; currentAction <= 5; ++currentAction) {
            SCOPED_TRACE(testing::Message() << action << " against " << currentAction);
            const RuleHit current = HitOf(currentAction, 0);
            // Row 3 of the table reads -yyy-y: at equal priority action 3 replaces 1, 2, 3 and 5,
            // but not 0 or 4. Action 0 replaces all, even itself.
            EXPECT_EQ(IsStronger(HitOf(action, 0), &current), winsAtEqualPriority[action][currentAction] == 'y');
            EXPECT_TRUE(IsStronger(HitOf(action, 1), &current));
            EXPECT_FALSE(IsStronger(HitOf(action, -1), &current));
        }
    }
}

TEST(RuleHit, AnUnknownHitTakesTheVerdictButNotItsName) {
    const RuleHit bulk = {"B", RuleAction::Bulk, 1, 2, 0x10};
    const RuleHit weaker = {"S", RuleAction::Suspected, 1, 2, 0x20};
    const RuleHit unknown = {"U", RuleAction::Unknown, 3, 4, 0x40};
    std::optional<RuleHit> verdict;
    MergeIntoVerdict(verdict, nullptr);
    EXPECT_FALSE(verdict);
    // The second hit loses at equal priority. The third has priority 3 and replaces everything but
    // the name.
    for (const RuleHit* hit : {&bulk, &weaker, &unknown}) MergeIntoVerdict(verdict, hit);
    EXPECT_EQ(verdict->name, "B");
    EXPECT_EQ(verdict->action, RuleAction::Unknown);
    EXPECT_EQ(std::tuple(verdict->priority, verdict->level, verdict->flagBits), std::tuple(3, 4, 0x40u));
}

}  // namespace
}  // namespace VORNSDK
