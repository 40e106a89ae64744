/*
 * Fills a compound rule set from the Center's records and from local lines. Records go either
 * straight in through ParseRule, or first into a CompoundInstanceRules, which weighs them and
 * hands them over through AddInstance. Local lines have to come after the records they concern,
 * since LV looks names up among the rules already there, to score a known rule or add a new one.
 */
#include "rules/compound/compound_rule_set.hpp"

#include <optional>
#include <utility>

#include "rules/common/local_file.hpp"
#include "rules/common/local_line.hpp"
#include "rules/common/scan_modes.hpp"
#include "rules/meta/expression_compiler.hpp"
#include "rules/meta/rule_collection.hpp"

namespace VORNSDK {
namespace {

constexpr LoaderNames kLoaderNames = {.reading = "CCompoundRuleInstances::LoadLocalViewRules()",
                                      .unknownError = "CCompoundRuleInstances::LoadInstance()"};

// The rule of a record of the Center, or none when the record is too short.
std::optional<CompoundRule> ReadDownloadedRule(const RecordFields& record) {
    if (record.Count() < 1 + kRuleFieldCount) return std::nullopt;
    const std::vector<std::string> fields = FirstFields(record, 1 + kRuleFieldCount);
    // Field 0 is the expression, so the five fields that MakeDownloadedRule reads start at field
    // 1.
    return CompoundRule{MakeDownloadedRule(std::span(fields).subspan(1)), fields[0]};
}

// The rule is kept in its set and again compiled, each time with its name once more among the names; its program has
// a command for each operator and word of its expression.
uint64_t WeightOf(const CompoundRule& rule) {
    return sizeof(CompoundRule) + sizeof(secondengine::Rule) + CompoundInstanceRules::kBytesBesidesRule +
           4 * rule.name.size() + rule.expression.size() +
           sizeof(secondengine::MetaRuleNode) * secondengine::CountCommands(rule.expression);
}

}  // namespace

void CompoundInstanceRules::ParseRule(const RecordFields& record) {
    if (IsRefused()) return;
    std::optional<CompoundRule> rule = ReadDownloadedRule(record);
    if (!rule) return;
    // Weighed before the move, which may empty the strings that WeightOf measures.
    const uint64_t heldBytes = WeightOf(*rule);
    Keep(std::move(*rule), heldBytes);
}

void CCompoundRuleInstanceSettings::AddInstance(CompoundInstanceRules&& instance) {
    // A refused set has dropped its rules, so nothing is added for it.
    std::vector<CompoundRule> rules = instance.TakeRules();
    rules_.Reserve(rules.size());
    for (CompoundRule& rule : rules) rules_.Add(std::move(rule));
}

size_t CCompoundRuleInstanceSettings::FieldBytes(const RecordFields& record) {
    // Zero for a record that ParseRule skips; otherwise the raw length of six fields, with their
    // escapes, blanks and the five commas between them.
    return record.Count() < 1 + kRuleFieldCount ? 0 : BytesOfFields(record, 0, 1 + kRuleFieldCount);
}

bool CCompoundRuleInstanceSettings::ParseRule(const RecordFields& record) {
    std::optional<CompoundRule> rule = ReadDownloadedRule(record);
    if (!rule) return false;
    rules_.Add(std::move(*rule));
    return true;
}

bool CCompoundRuleInstanceSettings::LV(const RuleLine& line, RuleReport& report) {
    const LocalLine local("CCompoundRuleInstanceSettings", line, report);
    // Name() and Value() read tokens 1 and 2, so they may be used only after this check.
    if (!local.CheckComplete()) return false;
    CompoundRule* known = rules_.Find(local.Name());
    if (line.type == LineType::Score) return local.ApplyScore(known);
    if (line.type != LineType::Meta) return local.RefuseType();
    // A name already in the set keeps its rule, whether that came from the Center or from an
    // earlier local line.
    if (known) return local.Refuse("Overwrite with Local Rule Ignore the local rule " + local.Name() + ' ');
    rules_.Add({MakeLocalRule(local.Name()), local.Value()});
    local.TraceAdded(local.Name());
    return true;
}

bool CCompoundRuleInstanceSettings::LoadLocalViewRules(const std::string& path,
                                                       const SetsByScanMode<CCompoundRuleInstanceSettings>& sets,
                                                       RuleReport& report) {
    const auto apply = [&](const RuleLine& line) {
        // Other line types are passed over here without a complaint, whereas LV would refuse them.
        if (line.type == LineType::Meta || line.type == LineType::Score)
            sets.at(scan_mode::kCompoundBefore)->LV(line, report);
    };
    // A line that LV refuses does not make the load fail, as its result is not looked at.
    return ReadLocalRuleFile(path, kLoaderNames, apply) != LocalFileResult::Failed;
}

}  // namespace VORNSDK
