#pragma once

#include <cstdint>
#include <string>

#include "center/session.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

// What sets one rule engine apart in the life cycle that all four share.
struct FamilyTraits {
    RuleFamily family;
    uint32_t RulesExSettings::*mask;  // the Center is asked only when this is not 0

    const char* indexFile;
    const char* dataFileSuffix;
    std::string SecretsConfig::*passPhrase = nullptr;
    const char* spillPrefix = "";

    // For the trace.
    const char* logClass;
    const char* recordLoader = "";
    const char* kindOfInstances;

    // The scanner's files are tables that know their own scan mode. The others' are enciphered lists of records.
    bool IsScanner() const { return family == RuleFamily::Scanner; }
};

inline constexpr FamilyTraits kScannerFamily = {
    .family = RuleFamily::Scanner,
    .mask = &RulesExSettings::ruleSetMask,
    .indexFile = "drav_index.dat",
    .dataFileSuffix = "r.dat",
    .logClass = "rules::ragel::Instances",
    .kindOfInstances = "Instances",
};

inline constexpr FamilyTraits kFixedFamily = {
    .family = RuleFamily::Fixed,
    .mask = &RulesExSettings::fixedRuleSetMask,
    .indexFile = "drav_findex.dat",
    .dataFileSuffix = "f.dat",
    .passPhrase = &SecretsConfig::ruleFileKey,
    .spillPrefix = "fix",
    .logClass = "CFixRuleInstances",
    .recordLoader = "CFixRuleInstanceSettings::LoadInstance()",
    .kindOfInstances = "Fix Instances",
};

inline constexpr FamilyTraits kEvalFamily = {
    .family = RuleFamily::Eval,
    .mask = &RulesExSettings::evalRuleSetMask,
    .indexFile = "drav_eindex.dat",
    .dataFileSuffix = "e.dat",
    .passPhrase = &SecretsConfig::evalRuleFileKey,
    .spillPrefix = "Eval",
    .logClass = "CEvalRuleInstances",
    .recordLoader = "CEvalRuleInstanceSettings::LoadInstance()",
    .kindOfInstances = "Eval Instances",
};

inline constexpr FamilyTraits kCompoundFamily = {
    .family = RuleFamily::Compound,
    .mask = &RulesExSettings::compoundRuleSetMask,
    .indexFile = "drav_cindex.dat",
    .dataFileSuffix = "c.dat",
    .passPhrase = &SecretsConfig::ruleFileKey,
    .spillPrefix = "Compound",
    .logClass = "CCompoundRuleInstances",
    .recordLoader = "CCompoundRuleInstanceSettings::LoadInstance()",
    .kindOfInstances = "Compound Instances",
};

}  // namespace VORNSDK
