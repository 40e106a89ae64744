#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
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
// until an outcome that it was computed from changes. What one that does not leaves depends only on the outcomes it
// read, the values it took from beneath, and how many there were where it ran out of them: so much is kept of a few
// runs of each such rule that no other one enclosed, while those outcomes stand, and a reference that meets the same
// values again takes what was left without running it. The others run in place; past MostInPlaceCommands() for one
// message, which only such rules that each name the next twice, nested fifteen levels deep, reach, each such reference
// is computed as a rule of its own instead, on a stack of its own, and kept too, so that the cost stays linear.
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

    // What one run in place of a rule that does not stand alone did to the stack.
    struct Effect {
        std::vector<float> taken;  // the values beneath it that it read, the top one first
        std::vector<float> left;   // what it left in their place
        // Whether an operator lacked operands: then it depends on how many values there were beneath it.
        bool ranOut = false;
        size_t available = 0;
        uint64_t generation = 0;
    };
    // Runs of one rule with other values beneath it that are kept.
    static constexpr size_t kEffectsPerRule = 4;

    // The outermost run in place under way: what it took from beneath where it began.
    struct Watch {
        bool active = false;
        bool spoiled = false;  // it met the bound on commands in place, and so left another number than in place
        size_t call = 0;
        size_t start = 0;
        size_t lowest = 0;  // the lowest value that it read
        size_t available = 0;
        bool ranOut = false;
        std::vector<float> taken;
    };

    void PushOperand(RuleId id, const RuleCollection& rules, Outcome outcome);
    bool MayRunInPlace(const RuleCollection& rules) const;
    void RunInPlace(RuleId id);
    bool LeaveAsBefore(RuleId id);
    void Read(size_t lowest, bool ranOut);
    void KeepEffect(RuleId id);
    void Apply(MetaRuleNode::Kind op);
    void Return();
    void Remember(RuleId id, float number);
    void Forget(RuleId id);
    void ListReferrers(const RuleCollection& rules);

    std::vector<Call> calls_;
    std::vector<float> values_;
    uint64_t commandsRun_ = 0;
    uint64_t inPlaceCommandsRun_ = 0;

    Watch watch_;
    // By rule id, valid while of the current generation; only for the few rules that reach below their values, so
    // that a message of a large collection does not pay for a table of all its rules.
    std::unordered_map<RuleId, std::vector<Effect>> effects_;
    uint64_t generation_ = 0;  // moves on whenever an outcome that a kept effect may read changes
    bool effectsKept_ = false;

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
