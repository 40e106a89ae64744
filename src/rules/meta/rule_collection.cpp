#include "rules/meta/rule_collection.hpp"

namespace VORNSDK::secondengine {

void RuleCollection::AddRule(Rule rule) {
    if (rule.name.empty() || !ids_.emplace(rule.name, static_cast<RuleId>(rules_.size())).second) return;
    rules_.push_back(std::move(rule));
}

void RuleCollection::Truncate(size_t count) {
    for (; rules_.size() > count; rules_.pop_back()) ids_.erase(rules_.back().name);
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
