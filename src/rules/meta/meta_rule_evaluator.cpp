#include "rules/meta/meta_rule_evaluator.hpp"

#include <bit>

namespace VORNSDK::secondengine {
namespace {

using Kind = MetaRuleNode::Kind;

float Compute(Kind op, float a, float b) {
    switch (op) {
        case Kind::Or:
            return a != 0 || b != 0;
        case Kind::And:
            return a != 0 && b != 0;
        case Kind::Less:
            return a < b;
        case Kind::Greater:
            return a > b;
        case Kind::Plus:
            return a + b;
        default:
            return a - b;
    }
}

}  // namespace

float MetaRuleEvaluator::Evaluate(RuleId id, const RuleCollection& rules, std::span<const Outcome> outcomes) {
    values_.clear();
    watch_.active = false;
    calls_.assign(1, {.id = id, .nextCommand = 0, .firstValue = 0, .inPlace = false});
    while (!calls_.empty()) {
        Call& call = calls_.back();
        const MetaRuleCommandList& commands = *rules[call.id].commands;
        if (call.nextCommand == commands.size()) {
            Return();
            continue;
        }
        const MetaRuleNode& node = commands[call.nextCommand++];
        ++commandsRun_;
        if (call.inPlace) ++inPlaceCommandsRun_;
        if (node.kind == Kind::Operand) {
            PushOperand(node.operand, rules, outcomes[node.operand]);
        } else if (node.kind == Kind::Constant) {
            values_.push_back(node.constant);
        } else {
            Apply(node.kind);
        }
    }
    return values_.back();
}

void MetaRuleEvaluator::PushOperand(RuleId id, const RuleCollection& rules, Outcome outcome) {
    const Rule& rule = rules[id];
    if (outcome != Outcome::Open || !rule.commands) {
        values_.push_back(outcome == Outcome::Hit);
    } else if (!rule.standsAlone && MayRunInPlace(rules)) {
        if (!LeaveAsBefore(id)) RunInPlace(id);
    } else if (id < known_.size() && known_[id]) {
        values_.push_back(numbers_[id]);
    } else {
        calls_.push_back({.id = id, .nextCommand = 0, .firstValue = values_.size(), .inPlace = false});
    }
    if (!rule.standsAlone && outcome == Outcome::Open && rule.commands && !MayRunInPlace(rules)) watch_.spoiled = true;
}

// A rule that stands alone names only rules that do too, so whatever runs in place runs beneath no kept number.
bool MetaRuleEvaluator::MayRunInPlace(const RuleCollection& rules) const {
    return inPlaceCommandsRun_ < MostInPlaceCommands(rules);
}

void MetaRuleEvaluator::RunInPlace(RuleId id) {
    const size_t floor = calls_.back().firstValue;
    if (!watch_.active) {
        watch_.active = true;
        watch_.spoiled = false;
        watch_.call = calls_.size();
        watch_.start = watch_.lowest = values_.size();
        watch_.available = values_.size() - floor;
        watch_.ranOut = false;
        watch_.taken.clear();
    }
    calls_.push_back({.id = id, .nextCommand = 0, .firstValue = floor, .inPlace = true});
}

// Values are told apart by their bits, so that a NaN meets itself again. Each value compared and left counts as a
// command run in place, so that looking costs no more than running.
bool MetaRuleEvaluator::LeaveAsBefore(RuleId id) {
    const auto kept = effects_.find(id);
    if (kept == effects_.end() || kept->second.empty() || kept->second.front().generation != generation_) return false;
    const size_t available = values_.size() - calls_.back().firstValue;
    uint64_t work = 1;
    const Effect* found = nullptr;
    for (const Effect& effect : kept->second) {
        if (effect.ranOut ? effect.available != available : effect.taken.size() > available) continue;
        size_t same = 0;
        while (same < effect.taken.size() && std::bit_cast<uint32_t>(values_[values_.size() - 1 - same]) ==
                                                 std::bit_cast<uint32_t>(effect.taken[same])) {
            ++same;
        }
        work += same;
        if (same == effect.taken.size()) {
            found = &effect;
            break;
        }
    }
    if (found) {
        Read(values_.size() - found->taken.size(), found->ranOut);
        values_.resize(values_.size() - found->taken.size());
        values_.insert(values_.end(), found->left.begin(), found->left.end());
        work += found->left.size();
    }
    commandsRun_ += work;
    inPlaceCommandsRun_ += work;
    return found != nullptr;
}

// A value beneath the run that it reads for the first time is still the one it found there.
void MetaRuleEvaluator::Read(size_t lowest, bool ranOut) {
    if (!watch_.active) return;
    watch_.ranOut |= ranOut;
    while (watch_.lowest > lowest) watch_.taken.push_back(values_[--watch_.lowest]);
}

void MetaRuleEvaluator::KeepEffect(RuleId id) {
    watch_.active = false;
    if (watch_.spoiled) return;
    std::vector<Effect>& kept = effects_[id];
    if (!kept.empty() && kept.front().generation != generation_) kept.clear();
    if (kept.size() == kEffectsPerRule) return;
    const auto left = values_.begin() + static_cast<std::ptrdiff_t>(watch_.lowest);
    kept.push_back({.taken = std::move(watch_.taken),
                    .left = {left, values_.end()},
                    .ranOut = watch_.ranOut,
                    .available = watch_.available,
                    .generation = generation_});
    watch_.taken = {};
    effectsKept_ = true;
}

void MetaRuleEvaluator::Apply(Kind op) {
    const size_t available = values_.size() - calls_.back().firstValue;
    if (calls_.back().inPlace) {
        const size_t needed = op == Kind::Not ? 1 : 2;
        if (available < needed) return Read(values_.size(), true);
        Read(values_.size() - needed, false);
    }
    if (op == Kind::Not) {
        if (available >= 1) values_.back() = values_.back() == 0;
    } else if (available >= 2) {
        const float right = values_.back();
        values_.pop_back();
        values_.back() = Compute(op, values_.back(), right);
    }
}

void MetaRuleEvaluator::Return() {
    const Call call = calls_.back();
    calls_.pop_back();
    if (call.inPlace) {
        if (watch_.active && watch_.call == calls_.size()) KeepEffect(call.id);
        return;
    }
    const float result = values_.size() > call.firstValue ? values_.back() : 0;
    values_.resize(call.firstValue);
    values_.push_back(result);
    if (!calls_.empty()) Remember(call.id, result);
}

void MetaRuleEvaluator::Remember(RuleId id, float number) {
    if (id >= known_.size()) {
        known_.resize(id + 1);
        numbers_.resize(id + 1);
    }
    numbers_[id] = number;
    if (!known_[id]) ++knownCount_;
    known_[id] = true;
}

void MetaRuleEvaluator::OutcomeChanged(RuleId id, Outcome before, Outcome after, const RuleCollection& rules) {
    if (effectsKept_ && rules[id].feedsInPlace) {
        ++generation_;
        effectsKept_ = false;
    }
    if (knownCount_ == 0) return;
    // Once decided, a meta rule gives 0 or 1 in place of its number. Most meta rules compare or combine, so their
    // number already was that, and the numbers above them still hold: rules that each name the next would otherwise be
    // computed again, all the way up, each time one below them is decided. An open rule whose number is not known gave
    // it to no number that is.
    const bool open = before == Outcome::Open && rules[id].commands;
    const bool wasKnown = open && id < known_.size() && known_[id];
    const float gave = wasKnown ? numbers_[id] : before == Outcome::Hit;
    if (wasKnown) Forget(id);
    if (gave == (after == Outcome::Hit) || (open && !wasKnown)) return;

    if (referrerStart_.empty()) ListReferrers(rules);
    // A number is known only while the numbers of the open meta rules it took are known, so the walk may stop at
    // every rule whose number is not.
    std::vector<RuleId> changed = {id};
    while (!changed.empty()) {
        const RuleId rule = changed.back();
        changed.pop_back();
        for (uint32_t i = referrerStart_[rule]; i < referrerStart_[rule + 1]; ++i) {
            const RuleId referrer = referrers_[i];
            if (referrer >= known_.size() || !known_[referrer]) continue;
            Forget(referrer);
            changed.push_back(referrer);
        }
    }
}

void MetaRuleEvaluator::Forget(RuleId id) {
    known_[id] = false;
    --knownCount_;
}

void MetaRuleEvaluator::ListReferrers(const RuleCollection& rules) {
    referrerStart_.assign(rules.size() + 2, 0);
    const auto eachReference = [&](auto&& onReference) {
        for (RuleId id = 0; id < rules.size(); ++id) {
            if (!rules[id].commands) continue;
            for (const MetaRuleNode& node : *rules[id].commands) {
                if (node.kind == Kind::Operand) onReference(node.operand, id);
            }
        }
    };
    eachReference([&](RuleId operand, RuleId) { ++referrerStart_[operand + 2]; });
    for (size_t i = 2; i < referrerStart_.size(); ++i) referrerStart_[i] += referrerStart_[i - 1];
    referrers_.resize(referrerStart_.back());
    eachReference([&](RuleId operand, RuleId referrer) { referrers_[referrerStart_[operand + 1]++] = referrer; });
    referrerStart_.pop_back();
}

}  // namespace VORNSDK::secondengine
