#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The first `count` fields of a record, unescaped and trimmed, or all of them when it has fewer. A record that ends in
// ';' runs on into the records after it, so reading no further than needed keeps a file of them linear.
std::vector<std::string> LeadingFields(std::string_view record, size_t count);

RuleRecord MakeLocalRule(std::string name);

// The decimal number that `text` starts with, or 0. Words such as "inf" and hexadecimal numbers give 0.
float ParseScore(std::string_view text);

}  // namespace VORNSDK
