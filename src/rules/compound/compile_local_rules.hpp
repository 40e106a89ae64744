#pragma once

#include "rules/compound/compound_rule_set.hpp"
#include "rules/meta/second_engine.hpp"

namespace VORNSDK {

// Registers every compound rule as a meta rule; call it after the basic rules are in. A rule may name compound rules
// that stand later or in another set. One that does not compile, or depends on itself, is reported and left out.
void CompileLocalRules(const SetsByScanMode<CCompoundRuleInstanceSettings>& sets, CSecondEngine& engine,
                       RuleReport& report);

}  // namespace VORNSDK
