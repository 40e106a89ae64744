#include "rules/meta/meta_rule_evaluator.hpp"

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
    if (!computed_.empty()) computed_.clear();
    calls_.assign(1, {id, 0, 0});
    while (!calls_.empty()) {
        Call& call = calls_.back();
        const MetaRuleCommandList& commands = *rules[call.id].commands;
        if (call.nextCommand == commands.size()) {
            Return();
            continue;
        }
        const MetaRuleNode& node = commands[call.nextCommand++];
        if (node.kind == Kind::Operand) {
            PushOperand(node.operand, rules[node.operand], outcomes[node.operand]);
        } else if (node.kind == Kind::Constant) {
            values_.push_back(node.constant);
        } else {
            Apply(node.kind);
        }
    }
    return values_.back();
}

void MetaRuleEvaluator::PushOperand(RuleId id, const Rule& rule, Outcome outcome) {
    if (outcome != Outcome::Open || !rule.commands) {
        values_.push_back(outcome == Outcome::Hit);
    } else if (const auto known = computed_.find(id); known != computed_.end()) {
        values_.push_back(known->second);
    } else {
        calls_.push_back({id, 0, values_.size()});
    }
}

void MetaRuleEvaluator::Apply(Kind op) {
    const size_t available = values_.size() - calls_.back().firstValue;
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
    const float result = values_.size() > call.firstValue ? values_.back() : 0;
    values_.resize(call.firstValue);
    values_.push_back(result);
    if (!calls_.empty()) computed_.emplace(call.id, result);
}

}  // namespace VORNSDK::secondengine
