#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "rules/meta/rule_collection.hpp"

namespace VORNSDK::secondengine {

// What one message knows about one rule.
enum class Outcome : uint8_t { Open, Missed, Hit };

// The stack machine that computes meta rules. It keeps its stacks between calls, only to spare allocations.
class MetaRuleEvaluator {
public:
    // The number that a meta rule yields. An operand counts 1 when it hit and else 0, except that a meta rule whose
    // outcome is still open contributes its own number. An operator that lacks operands is skipped.
    float Evaluate(RuleId id, const RuleCollection& rules, std::span<const Outcome> outcomes);

private:
    // References nest as deep as rule data likes, so they do not use the thread's stack.
    struct Call {
        RuleId id;
        size_t nextCommand;
        size_t firstValue;
    };

    void PushOperand(RuleId id, const Rule& rule, Outcome outcome);
    void Apply(MetaRuleNode::Kind op);
    void Return();

    std::vector<Call> calls_;
    std::vector<float> values_;
    // Without it, rules that each name the next one twice would take exponential time.
    std::unordered_map<RuleId, float> computed_;
};

}  // namespace VORNSDK::secondengine
