#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/text/fgrep.hpp"
#include "kwb/text/header_block.hpp"
#include "rules/common/record_fields.hpp"
#include "rules/common/rule_line.hpp"
#include "rules/common/rule_list.hpp"
#include "rules/common/rule_record.hpp"
#include "rules/common/rule_report.hpp"
#include "rules/common/weighed_rules.hpp"

namespace VORNSDK {

// How much of the text after its pattern a fetch rule sends to the Center.
struct CaptureLimits {
    std::optional<char> stopCharacter;  // ends the capture and is not part of it
    int32_t maxLength = 0;              // anything below 1 counts as 1
};

struct CRuleInfo : RuleRecord {
    std::string pattern;
    std::optional<CaptureLimits> capture;  // only fetch rules have one
};

// The rules of one fixed-string set of the Center. A rule takes about two hundred bytes besides its texts, so that a
// set of the shortest records takes about ten times its size, and one of 600,000 ordinary strings (37 MB) less.
class FixedInstanceRules : public WeighedRules<CRuleInfo, 24> {
public:
    using WeighedRules::WeighedRules;

    // What a rule takes besides itself and its texts: its entry among the names of its scan mode, and what its pattern
    // takes while the automaton is built.
    static constexpr size_t kBytesBesidesRule = 96;

    // Reads a record as CFixRuleInstanceSettings::ParseRule does.
    void ParseRule(const RecordFields& record);
};

// The fixed-string rules of one scan mode or fetch kind. Filled and compiled on one thread, then shared read-only.
// Patterns match without regard to ASCII case. A rule whose pattern is empty or holds a line feed is skipped.
class CFixRuleInstanceSettings {
public:
    static constexpr uint32_t kNoScanLimit = 0;

    explicit CFixRuleInstanceSettings(uint32_t maxScan) : maxScan_(maxScan) {}

    // Adds a rule of the Center: pattern, name, action, priority, flag bits, score. A shorter record is skipped.
    bool ParseRule(const RecordFields& record);
    bool ParseRule(std::string_view record) { return ParseRule(RecordFields(record)); }
    // Adds the rules of a set read aside, in their order.
    void AddInstance(FixedInstanceRules&& instance);
    // The bytes of the record that ParseRule reads.
    static size_t FieldBytes(const RecordFields& record);

    // Adds a fetch rule: pattern, name, a field whose second character stops the capture, the longest capture.
    // Missing fields count as empty.
    bool AddFetchRule(std::string_view record);
    // Adds one for each header named `kind` in the Center's settings.
    void LoadFetchRules(std::string_view kind, const kwb::CHeaderBlock& settings);

    // Applies a local "raw", "header_body" or "score" line. True when it changed the set.
    bool LV(const RuleLine& line, RuleReport& report);

    // Applies a local rule file to the sets, among which those of the decoded text and the raw message must be.
    // False when the file cannot be read. It compiles nothing.
    static bool LoadLocalViewRules(const std::string& path, const SetsByScanMode<CFixRuleInstanceSettings>& sets,
                                   RuleReport& report);

    // Rules match only once they are compiled: call this after the last one was added.
    void CompileOwnText() { patterns_.CompileOwnText(); }

    uint32_t MaxScan() const { return maxScan_; }
    // A pattern's index is the position of its rule.
    const kwb::CFgrepCompiler& Patterns() const { return patterns_; }
    const RuleList<CRuleInfo>& Rules() const { return rules_; }

private:
    bool Add(CRuleInfo rule);

    uint32_t maxScan_;
    kwb::CFgrepCompiler patterns_;
    RuleList<CRuleInfo> rules_;
};

}  // namespace VORNSDK
