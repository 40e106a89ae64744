#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "rules/common/rule_hit.hpp"

namespace VORNSDK {

// What every rule has, whichever engine matches it. A Center rule with a local "score" line carries both marks.
struct RuleRecord : RuleHit {
    float score = 0;
    float localScore = 0;
    bool downloaded = false;  // came from the Center: counts toward the score
    bool localView = false;   // was added or scored by a local file: counts toward the local score
};

// The Center describes a rule by five consecutive fields: name, action, priority, flag bits, score.
inline constexpr size_t kRuleFieldCount = 5;

// Reads the first kRuleFieldCount fields, which must exist.
RuleRecord MakeDownloadedRule(std::span<const std::string> fields);

RuleRecord MakeLocalRule(std::string name);

// The decimal number that `text` starts with, or 0. Words such as "inf" and hexadecimal numbers give 0.
float ParseScore(std::string_view text);

}  // namespace VORNSDK
