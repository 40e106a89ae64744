#include "rules/compound/compound_rule_set.hpp"

#include "rules/common/local_file.hpp"
#include "rules/common/local_line.hpp"
#include "rules/common/scan_modes.hpp"

namespace VORNSDK {
namespace {

constexpr LoaderNames kLoaderNames = {.reading = "CCompoundRuleInstances::LoadLocalViewRules()",
                                      .unknownError = "CCompoundRuleInstances::LoadInstance()"};

}  // namespace

size_t CCompoundRuleInstanceSettings::FieldBytes(const RecordFields& record) {
    return record.Count() < 1 + kRuleFieldCount ? 0 : BytesOfFields(record, 0, 1 + kRuleFieldCount);
}

bool CCompoundRuleInstanceSettings::ParseRule(const RecordFields& record) {
    if (record.Count() < 1 + kRuleFieldCount) return false;
    const std::vector<std::string> fields = FirstFields(record, 1 + kRuleFieldCount);
    rules_.Add({MakeDownloadedRule(std::span(fields).subspan(1)), fields[0]});
    return true;
}

bool CCompoundRuleInstanceSettings::LV(const RuleLine& line, RuleReport& report) {
    const LocalLine local("CCompoundRuleInstanceSettings", line, report);
    if (!local.CheckComplete()) return false;
    CompoundRule* known = rules_.Find(local.Name());
    if (line.type == LineType::Score) return local.ApplyScore(known);
    if (line.type != LineType::Meta) return local.RefuseType();
    if (known) return local.Refuse("Overwrite with Local Rule Ignore the local rule " + local.Name() + ' ');
    rules_.Add({MakeLocalRule(local.Name()), local.Value()});
    local.TraceAdded(local.Name());
    return true;
}

bool CCompoundRuleInstanceSettings::LoadLocalViewRules(const std::string& path,
                                                       const SetsByScanMode<CCompoundRuleInstanceSettings>& sets,
                                                       RuleReport& report) {
    const auto apply = [&](const RuleLine& line) {
        if (line.type == LineType::Meta || line.type == LineType::Score)
            sets.at(scan_mode::kCompoundBefore)->LV(line, report);
    };
    return ReadLocalRuleFile(path, kLoaderNames, apply) != LocalFileResult::Failed;
}

}  // namespace VORNSDK
