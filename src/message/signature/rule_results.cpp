/*
 * Sorts the rules that hit into three lists, sums the scores of two of them, and joins the lists
 * for the Center.
 */
#include "message/signature/rule_results.hpp"

#include "rules/meta/second_engine_instance.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kMaxJoinedLength = 1000;

}  // namespace

std::string RuleResults::Joined() const {
    // The cut can split a name, and takes from localViewRules first: after 990 bytes of the other
    // lists, only 10 of it remain.
    return (zeroScoreRules + customRules + localViewRules).substr(0, kMaxJoinedLength);
}

RuleResults CollectRuleResults(const CSecondEngineInstance& hits) {
    RuleResults results;
    for (const RuleRecord* rule : hits.HitRules()) {
        // Tested first, so a rule scored locally counts with localScore only, even when its own
        // score is not 0.
        if (rule->localView) {
            results.customRules += rule->name + ',';
            results.customScore += rule->localScore;
        } else if (rule->score != 0) {
            results.localViewRules += rule->name + ',';
            results.localScore += rule->score;
        } else {
            results.zeroScoreRules += rule->name + ',';
        }
    }
    return results;
}

}  // namespace VORNSDK
