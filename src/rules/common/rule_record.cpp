/*
 * Builds rule records for the two sources, the Center's text fields and a local name, and sets the
 * mark that tells them apart. Members not set here keep their defaults, so a new local rule has
 * score 0 and action Unknown.
 */
#include "rules/common/rule_record.hpp"

#include <utility>

#include "kwb/base/numbers.hpp"

namespace VORNSDK {
namespace {

// Priorities 1 to 3 stand for Suspected, Bulk and Confirmed, whose class numbers are one higher.
int32_t LevelOfPriority(int32_t priority) { return priority >= 1 && priority <= 3 ? priority + 1 : 0; }

}  // namespace

RuleRecord MakeDownloadedRule(std::span<const std::string> fields) {
    RuleRecord rule;
    rule.name = fields[0];
    rule.action = static_cast<RuleAction>(kwb::ParseInt32(fields[1]));
    rule.priority = kwb::ParseInt32(fields[2]);
    // Priority 3 gives level 4, the number of Confirmed; priority 0 or 4 gives level 0.
    rule.level = LevelOfPriority(rule.priority);
    rule.flagBits = kwb::ParseUInt32(fields[3]);
    rule.score = ParseScore(fields[4]);
    rule.downloaded = true;
    return rule;
}

RuleRecord MakeLocalRule(std::string name) {
    RuleRecord rule;
    rule.name = std::move(name);
    rule.localView = true;
    return rule;
}

float ParseScore(std::string_view text) { return static_cast<float>(kwb::ParseDouble(text)); }

}  // namespace VORNSDK
