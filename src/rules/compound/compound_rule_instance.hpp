#pragma once

#include <memory>
#include <utility>

#include "rules/compound/compound_rule_set.hpp"
#include "rules/meta/second_engine_instance.hpp"

namespace VORNSDK {

// Evaluates one set of compound rules for one message. Without a set it matches nothing.
class CCompoundRuleInstance {
public:
    CCompoundRuleInstance(std::shared_ptr<const CCompoundRuleInstanceSettings> settings, CSecondEngineInstance& hits)
        : settings_(std::move(settings)), hits_(hits) {}

    // Evaluates the rules in their order; call it once the other engines have reported their hits.
    void Run();

    // The strongest downloaded rule that matched, or null. A purely local rule is never the hit.
    const RuleHit* Hit() const { return hit_; }
    const RuleNames& MatchedRules() const { return matchedRules_; }
    const RuleNames& MatchedLocalViewRules() const { return matchedLocalViewRules_; }

private:
    std::shared_ptr<const CCompoundRuleInstanceSettings> settings_;
    CSecondEngineInstance& hits_;
    const RuleHit* hit_ = nullptr;
    RuleNames matchedRules_;
    RuleNames matchedLocalViewRules_;
};

}  // namespace VORNSDK
