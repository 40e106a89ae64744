/*
 * Applies a local score to a rule, and reports and traces lines that are refused.
 */
#include "rules/common/local_line.hpp"

#include "kwb/base/trace.hpp"

namespace VORNSDK {

bool LocalLine::ApplyScore(RuleRecord* rule) const {
    // Checked before the rule, so a bad score is reported even when the rule is unknown; a null
    // rule alone fails silently.
    if (!IsScoreText(Value())) return Refuse("Invalid score value " + line_.text);
    if (!rule) return false;
    kwb::KwbTrace("%s::LV() Adding score for rule %s ", owner_, Name().c_str());
    rule->localScore = ParseScore(Value());
    // Makes CollectRuleResults count the rule as custom, by localScore.
    rule->localView = true;
    return true;
}

bool LocalLine::Refuse(const std::string& message) const {
    Report(message);
    kwb::KwbTrace("%s::LV() %s", owner_, message.c_str());
    return false;
}

bool LocalLine::RefuseType() const {
    Report("Unknown rule type,failed to load " + line_.text);
    return false;
}

void LocalLine::TraceAdded(const std::string& name) const {
    kwb::KwbTrace("%s::LV() Add new Local Rule %s ", owner_, name.c_str());
}

}  // namespace VORNSDK
