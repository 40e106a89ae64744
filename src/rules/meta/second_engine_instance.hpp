#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "rules/meta/meta_rule_evaluator.hpp"
#include "rules/meta/second_engine.hpp"

namespace VORNSDK {

// Which rules hit one message, and their running totals. Every per-message rule instance reports here, so it must
// outlive them all. Used by one thread. Names that the registry does not hold are ignored.
class CSecondEngineInstance {
public:
    // `engine` is never null: an empty registry stands for "no rules".
    explicit CSecondEngineInstance(std::shared_ptr<const CSecondEngine> engine);
    CSecondEngineInstance(const CSecondEngineInstance&) = delete;
    CSecondEngineInstance& operator=(const CSecondEngineInstance&) = delete;

    struct Counting {
        bool score;
        bool localScore;
    };

    // Records a hit. Only a rule's first hit adds its registered scores; one that counts for neither total is ignored.
    void AddMatch(std::string_view name, Counting counting);
    void AddMatch(const RuleRecord& rule) { AddMatch(rule.name, {rule.downloaded, rule.localView}); }

    // Computes and records the outcome of a meta rule, adding nothing to the totals. True when the named rule, meta or
    // basic, has hit.
    bool EvaluateRule(std::string_view name);

    // The registered values of the rules that hit, meta rules included, in name order.
    std::vector<const RuleRecord*> HitRules() const;

    float ScoreTotal() const { return scoreTotal_; }
    float LocalScoreTotal() const { return localScoreTotal_; }
    // The commands of meta rules run for this message so far.
    uint64_t MetaCommandsRun() const { return evaluator_.CommandsRun(); }

private:
    void Record(secondengine::RuleId id, secondengine::Outcome outcome);

    std::shared_ptr<const CSecondEngine> engine_;
    std::vector<secondengine::Outcome> outcomes_;  // by rule id
    std::vector<secondengine::RuleId> decided_;    // the rules whose outcome is no longer open
    secondengine::MetaRuleEvaluator evaluator_;
    float scoreTotal_ = 0;
    float localScoreTotal_ = 0;
};

}  // namespace VORNSDK
