#pragma once

#include <string>
#include <string_view>

#include "rules/common/record_fields.hpp"
#include "rules/common/rule_line.hpp"
#include "rules/common/rule_list.hpp"
#include "rules/common/rule_record.hpp"
#include "rules/common/rule_report.hpp"

namespace VORNSDK {

struct CompoundRule : RuleRecord {
    std::string expression;
};

// The compound rules of one scan mode. Filled on one thread, then shared read-only.
class CCompoundRuleInstanceSettings {
public:
    // Adds a rule of the Center: expression, name, action, priority, flag bits, score. A shorter record is skipped.
    bool ParseRule(const RecordFields& record);
    bool ParseRule(std::string_view record) { return ParseRule(RecordFields(record)); }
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
