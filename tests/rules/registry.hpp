/*
 * Builders for tests that need a rule registry without loading any rule set, and a reader that
 * turns the hits of an engine instance into one string to compare.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "rules/meta/second_engine_instance.hpp"

namespace test {

inline VORNSDK::RuleRecord BasicRule(std::string name, float score = 0, float localScore = 0) {
    // A local score of 0 counts as none: the last flag is set only for another value.
    return {{.name = std::move(name)}, score, localScore, true, localScore != 0};
}

template <class Rules = std::initializer_list<VORNSDK::RuleRecord>>
std::shared_ptr<VORNSDK::CSecondEngine> RegistryOf(const Rules& rules) {
    auto engine = std::make_shared<VORNSDK::CSecondEngine>();
    for (const VORNSDK::RuleRecord& rule : rules) engine->AddBasicRule(rule);
    return engine;
}

// Each name is followed by a comma.
inline std::string HitNames(const VORNSDK::CSecondEngineInstance& hits) {
    std::string names;
    for (const VORNSDK::RuleRecord* rule : hits.HitRules()) names += rule->name + ',';
    return names;
}

}  // namespace test
