#include "rules/meta/second_engine_instance.hpp"

#include <algorithm>
#include <utility>

namespace VORNSDK {

using secondengine::Outcome;
using secondengine::RuleId;

CSecondEngineInstance::CSecondEngineInstance(std::shared_ptr<const CSecondEngine> engine)
    : engine_(std::move(engine)), outcomes_(engine_->Rules().size()) {}

void CSecondEngineInstance::AddMatch(std::string_view name, Counting counting) {
    const auto id = engine_->Rules().Find(name);
    if (!id || !(counting.score || counting.localScore)) return;
    if (outcomes_[*id] == Outcome::Open) {
        const RuleRecord& rule = engine_->Rules()[*id];
        if (counting.score) scoreTotal_ += rule.score;
        if (counting.localScore) localScoreTotal_ += rule.localScore;
    }
    Record(*id, Outcome::Hit);
}

bool CSecondEngineInstance::EvaluateRule(std::string_view name) {
    const auto& rules = engine_->Rules();
    const auto id = rules.Find(name);
    if (!id) return false;
    if (rules[*id].commands) {
        Record(*id, evaluator_.Evaluate(*id, rules, outcomes_) != 0 ? Outcome::Hit : Outcome::Missed);
    }
    return outcomes_[*id] == Outcome::Hit;
}

std::vector<const RuleRecord*> CSecondEngineInstance::HitRules() const {
    std::vector<const RuleRecord*> hits;
    for (const RuleId id : decided_) {
        if (outcomes_[id] == Outcome::Hit) hits.push_back(&engine_->Rules()[id]);
    }
    std::ranges::sort(hits, {}, &RuleRecord::name);
    return hits;
}

void CSecondEngineInstance::Record(RuleId id, Outcome outcome) {
    const Outcome before = outcomes_[id];
    if (before == outcome) return;
    if (before == Outcome::Open) decided_.push_back(id);
    outcomes_[id] = outcome;
    evaluator_.OutcomeChanged(id, before, outcome, engine_->Rules());
}

}  // namespace VORNSDK
