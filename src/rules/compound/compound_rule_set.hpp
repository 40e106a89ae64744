#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rules/common/record_fields.hpp"
#include "rules/common/rule_line.hpp"
#include "rules/common/rule_list.hpp"
#include "rules/common/rule_record.hpp"
#include "rules/common/rule_report.hpp"
#include "rules/common/weighed_rules.hpp"

namespace VORNSDK {

struct CompoundRule : RuleRecord {
    std::string expression;
};

// The rules of one compound set of the Center, each weighed as a rule of its set and compiled among the rules of all
// engines. The rule of a short record takes about five hundred bytes, so that a set of 300,000 ordinary rules (15 MB)
// takes about thirteen times its size.
class CompoundInstanceRules : public WeighedRules<CompoundRule, 16> {
public:
    using WeighedRules::WeighedRules;

    // What a rule takes besides itself, its compiled form and its texts: its entries among the names of its set and of
    // the compiled rules, and its place in the work of compiling.
    static constexpr size_t kBytesBesidesRule = 240;

    // Reads a record as CCompoundRuleInstanceSettings::ParseRule does.
    void ParseRule(const RecordFields& record);
};

// The compound rules of one scan mode. Filled on one thread, then shared read-only.
class CCompoundRuleInstanceSettings {
public:
    // Adds a rule of the Center: expression, name, action, priority, flag bits, score. A shorter record is skipped.
    bool ParseRule(const RecordFields& record);
    bool ParseRule(std::string_view record) { return ParseRule(RecordFields(record)); }
    // Adds the rules of a set read aside, in their order.
    void AddInstance(CompoundInstanceRules&& instance);
    // The bytes of the record that ParseRule reads.
    static size_t FieldBytes(const RecordFields& record);

    // Applies a local "meta" or "score" line. True when it changed the set.
    bool LV(const RuleLine& line, RuleReport& report);

    // Applies a local rule file to the set that is run, which must exist. False when the file cannot be read.
    static bool LoadLocalViewRules(const std::string& path, const SetsByScanMode<CCompoundRuleInstanceSettings>& sets,
                                   RuleReport& report);

    const RuleList<CompoundRule>& Rules() const { return rules_; }

private:
    RuleList<CompoundRule> rules_;
};

}  // namespace VORNSDK
