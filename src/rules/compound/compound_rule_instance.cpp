/*
 * Evaluates the compound rules by name through CSecondEngineInstance; the hit and the names it
 * keeps point into the settings, which settings_ keeps alive.
 */
#include "rules/compound/compound_rule_instance.hpp"

namespace VORNSDK {

void CCompoundRuleInstance::Run() {
    if (!settings_) return;
    for (const CompoundRule& rule : settings_->Rules()) {
        if (!hits_.EvaluateRule(rule.name)) continue;
        if (rule.downloaded) {
            if (IsStronger(rule, hit_)) hit_ = &rule;
            matchedRules_.insert(rule.name);
        }
        if (rule.localView) matchedLocalViewRules_.insert(rule.name);
    }
}

}  // namespace VORNSDK
