#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "rules/meta/rule_collection.hpp"

namespace VORNSDK::secondengine {

// What one message knows about one rule.
enum class Outcome : uint8_t { Open, Missed, Hit };

// The stack machine that computes the meta rules of one message. The number that a reference to an open meta rule
// yields is kept for the whole message, until an outcome that it was computed from changes.
class MetaRuleEvaluator {
public:
    // The number that a meta rule yields. An operand counts 1 when it hit and else 0, except that a meta rule whose
    // outcome is still open contributes its own number. An operator that lacks operands is skipped.
    float Evaluate(RuleId id, const RuleCollection& rules, std::span<const Outcome> outcomes);

    // To be called whenever the outcome of `id` changes from `before` to `after`: forgets the numbers that took
    // another value from it than it now gives.
    void OutcomeChanged(RuleId id, Outcome before, Outcome after, const RuleCollection& rules);

    // The commands run so far, a measure of the message's cost.
    uint64_t CommandsRun() const { return commandsRun_; }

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
    void Remember(RuleId id, float number);
    void Forget(RuleId id);
    void ListReferrers(const RuleCollection& rules);

    std::vector<Call> calls_;
    std::vector<float> values_;
    uint64_t commandsRun_ = 0;

    // Without these, rules that each name the next one, or name it twice, would cost quadratic or exponential time.
    std::vector<float> numbers_;  // by rule id, valid where `known_` is set
    std::vector<bool> known_;
    size_t knownCount_ = 0;

    // Who names each rule: the referrers of rule r are referrers_[referrerStart_[r] .. referrerStart_[r + 1]). They
    // are listed the first time that a known number may have to be forgotten.
    std::vector<uint32_t> referrerStart_;
    std::vector<RuleId> referrers_;
};

}  // namespace VORNSDK::secondengine
