#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/base/string_map.hpp"
#include "rules/common/rule_record.hpp"

namespace VORNSDK::secondengine {

// A rule's position in its collection.
using RuleId = uint32_t;

// One step of a meta rule, in postfix order.
struct MetaRuleNode {
    enum class Kind : uint8_t { Operand, Constant, Or, And, Less, Greater, Not, Plus, Minus };

    Kind kind;
    RuleId operand = 0;  // always registered before the rule that names it, so references form no cycle
    float constant = 0;
};

using MetaRuleCommandList = std::vector<MetaRuleNode>;

// A meta rule is computed from its commands; a basic rule has none and is reported by the engine that matches it.
struct Rule : RuleRecord {
    std::optional<MetaRuleCommandList> commands;
    // Set by the collection for a meta rule that never reaches below the values it pushed itself and leaves exactly
    // one, whichever of the meta rules it names are still open: every well-formed expression. Its number does not
    // depend on the values beneath it, and so it may be computed once and kept.
    bool standsAlone = false;
    // Set for every rule that a rule which does not stand alone names, directly or through others: what such a rule
    // leaves in place may change with its outcome.
    bool feedsInPlace = false;
};

// Every rule of every engine, by name.
class RuleCollection {
public:
    // The first rule of a name stays, and a rule without a name is dropped.
    void AddRule(Rule rule);
    // Forgets all but the first `count` rules.
    void Truncate(size_t count);

    std::optional<RuleId> Find(std::string_view name) const;
    const Rule& operator[](RuleId id) const { return rules_[id]; }
    Rule& operator[](RuleId id) { return rules_[id]; }
    size_t size() const { return rules_.size(); }
    // The commands of all meta rules.
    size_t CommandCount() const { return commandCount_; }

    // The rules that have a score or the local-view mark, in name order, each followed by a comma.
    std::string GetHitRuleNames() const;

private:
    bool StandsAlone(const MetaRuleCommandList& commands) const;
    void MarkFeedsInPlace(const MetaRuleCommandList& commands);

    std::vector<Rule> rules_;
    kwb::CStaticHashMap<RuleId> ids_;
    size_t commandCount_ = 0;
};

}  // namespace VORNSDK::secondengine
