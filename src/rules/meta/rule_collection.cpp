#include "rules/meta/rule_collection.hpp"

namespace VORNSDK::secondengine {

void RuleCollection::AddRule(Rule rule) {
    if (rule.name.empty() || !ids_.emplace(rule.name, static_cast<RuleId>(rules_.size())).second) return;
    if (rule.commands) {
        rule.standsAlone = StandsAlone(*rule.commands);
        if (!rule.standsAlone) MarkFeedsInPlace(*rule.commands);
        commandCount_ += rule.commands->size();
    }
    rules_.push_back(std::move(rule));
}

void RuleCollection::Truncate(size_t count) {
    for (; rules_.size() > count; rules_.pop_back()) {
        ids_.erase(rules_.back().name);
        if (rules_.back().commands) commandCount_ -= rules_.back().commands->size();
    }
}

// A meta rule that names one that does not stand alone may, while that one is open, see its values below its own.
bool RuleCollection::StandsAlone(const MetaRuleCommandList& commands) const {
    size_t depth = 0;
    for (const MetaRuleNode& node : commands) {
        if (node.kind == MetaRuleNode::Kind::Operand) {
            const Rule& operand = rules_[node.operand];
            if (operand.commands && !operand.standsAlone) return false;
            ++depth;
        } else if (node.kind == MetaRuleNode::Kind::Constant) {
            ++depth;
        } else if (node.kind == MetaRuleNode::Kind::Not) {
            if (depth < 1) return false;
        } else {
            if (depth < 2) return false;
            --depth;
        }
    }
    return depth == 1;
}

// A rule marked already has its operands marked, so that each rule is marked once. The marks of rules that are
// truncated stay on the rules they named, which only makes a message forget what it kept a little more often.
void RuleCollection::MarkFeedsInPlace(const MetaRuleCommandList& commands) {
    std::vector<RuleId> unmarked;
    const auto markOperands = [&](const MetaRuleCommandList& list) {
        for (const MetaRuleNode& node : list) {
            if (node.kind != MetaRuleNode::Kind::Operand || rules_[node.operand].feedsInPlace) continue;
            rules_[node.operand].feedsInPlace = true;
            unmarked.push_back(node.operand);
        }
    };
    markOperands(commands);
    while (!unmarked.empty()) {
        const Rule& rule = rules_[unmarked.back()];
        unmarked.pop_back();
        if (rule.commands) markOperands(*rule.commands);
    }
}

std::optional<RuleId> RuleCollection::Find(std::string_view name) const {
    const auto found = ids_.find(name);
    if (found == ids_.end()) return std::nullopt;
    return found->second;
}

std::string RuleCollection::GetHitRuleNames() const {
    RuleNames names;
    for (const Rule& rule : rules_) {
        if (rule.localView || rule.score != 0) names.insert(rule.name);
    }
    std::string text;
    for (const std::string_view name : names) (text += name) += ',';
    return text;
}

}  // namespace VORNSDK::secondengine
