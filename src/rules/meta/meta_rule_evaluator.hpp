#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "rules/meta/rule_collection.hpp"

namespace VORNSDK::secondengine {

// What one message knows about one rule.
enum class Outcome : uint8_t { Open, Missed, Hit };

// The stack machine that computes the meta rules of one message, on one stack of values. An operand counts 1 when it
// hit and else 0, except that a meta rule whose outcome is still open runs its own commands there, in place: they may
// take values that the rule naming it pushed, and leave any number of values. An operator that lacks operands is
// skipped.
//
// A rule that stands alone leaves one number whatever lies beneath it, so that number is kept for the whole message,
// until an outcome that it was computed from changes. The others are run again at every reference; past
// MostInPlaceCommands() for one message, which only rules nested on purpose reach, each such reference is computed as
// a rule of its own instead, on a stack of its own, and kept too, so that the cost stays linear.
class MetaRuleEvaluator {
public:
    // Commands that rules which do not stand alone may run in place for one message: so many for each command of the
    // collection, and this many besides.
    static constexpr uint64_t kInPlaceCommandsPerCommand = 4;
    static constexpr uint64_t kInPlaceCommandAllowance = 65'536;
    static uint64_t MostInPlaceCommands(const RuleCollection& rules) {
        return kInPlaceCommandsPerCommand * rules.CommandCount() + kInPlaceCommandAllowance;
    }

    // The number that a meta rule yields: the top of the stack once its commands have run, or 0 when it is empty.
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
        size_t firstValue;  // the lowest value that its operators may take
        bool inPlace;       // its values stay where it leaves them, and are not kept
    };

    void PushOperand(RuleId id, const RuleCollection& rules, Outcome outcome);
    bool MayRunInPlace(const RuleCollection& rules) const;
    void Apply(MetaRuleNode::Kind op);
    void Return();
    void Remember(RuleId id, float number);
    void Forget(RuleId id);
    void ListReferrers(const RuleCollection& rules);

    std::vector<Call> calls_;
    std::vector<float> values_;
    uint64_t commandsRun_ = 0;
    uint64_t inPlaceCommandsRun_ = 0;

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
