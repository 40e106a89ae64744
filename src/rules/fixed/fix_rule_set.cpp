/*
 * Turns records of the Center, fetch headers and local rule lines into fixed-string rules. Every
 * way into a CFixRuleInstanceSettings ends in Add, which extends the pattern list and the rule
 * list together, so that a pattern's index finds its rule. FixedInstanceRules reads records aside,
 * with a count of the memory they hold, and AddInstance then moves them over. Nothing here
 * compiles the patterns: the caller does so after the last rule.
 */
#include "rules/fixed/fix_rule_set.hpp"

#include <optional>
#include <utility>

#include "kwb/base/ascii.hpp"
#include "kwb/base/numbers.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "rules/common/body_markers.hpp"
#include "rules/common/local_file.hpp"
#include "rules/common/local_line.hpp"
#include "rules/common/scan_modes.hpp"

namespace VORNSDK {
namespace {

constexpr size_t kFetchFieldCount = 4;
constexpr LoaderNames kLoaderNames = {.reading = "CCFixRuleInstanceSettings::LoadLocalViewRules()",
                                      .unknownError = "CCFixRuleInstanceSettings::LoadInstance()"};

// The search knows plain strings only, so a leading ^ and a trailing $ become the marker texts for
// the body's begin and end.
std::string AnchorsToMarkers(std::string pattern) {
    if (pattern.starts_with('^')) pattern.replace(0, 1, kBeginBodyMarker);
    if (pattern.ends_with('$')) pattern.replace(pattern.size() - 1, 1, kEndBodyMarker);
    return pattern;
}

// The rule of a record of the Center, or none when the record is too short.
std::optional<CRuleInfo> ReadDownloadedRule(const RecordFields& record) {
    if (record.Count() < 1 + kRuleFieldCount) return std::nullopt;
    const std::vector<std::string> fields = FirstFields(record, 1 + kRuleFieldCount);
    // Field 0 is the pattern; the name and the rest start at field 1, hence the subspan.
    return CRuleInfo{MakeDownloadedRule(std::span(fields).subspan(1)), fields[0], std::nullopt};
}

bool IsSearchable(const CRuleInfo& rule) { return !rule.pattern.empty() && !kwb::Contains(rule.pattern, '\n'); }

}  // namespace

void FixedInstanceRules::ParseRule(const RecordFields& record) {
    if (IsRefused()) return;
    std::optional<CRuleInfo> rule = ReadDownloadedRule(record);
    if (!rule || !IsSearchable(*rule)) return;
    // The name is kept once more among the names, and the pattern in the text that the automaton is built from.
    const uint64_t heldBytes = sizeof(CRuleInfo) + kBytesBesidesRule + 2 * (rule->name.size() + rule->pattern.size());
    // The size is worked out before this move, which empties the rule's texts. A name of 10 bytes
    // and a pattern of 30 count as 80 bytes on top of the two fixed parts.
    Keep(std::move(*rule), heldBytes);
}

void CFixRuleInstanceSettings::AddInstance(FixedInstanceRules&& instance) {
    std::vector<CRuleInfo> rules = instance.TakeRules();
    rules_.Reserve(rules.size());
    for (CRuleInfo& rule : rules) Add(std::move(rule));
}

// The searcher takes one pattern per line: an empty line would switch it off, and an extra one shift the indexes.
bool CFixRuleInstanceSettings::Add(CRuleInfo rule) {
    if (!IsSearchable(rule)) return false;
    // The pattern is handed over before the rule is moved away. Adding to one list without the
    // other would make later matches name the wrong rule.
    patterns_.AddPattern(rule.pattern);
    rules_.Add(std::move(rule));
    return true;
}

// The length test must stay the same as in ReadDownloadedRule, so that a record skipped there
// counts as 0 bytes here.
size_t CFixRuleInstanceSettings::FieldBytes(const RecordFields& record) {
    return record.Count() < 1 + kRuleFieldCount ? 0 : BytesOfFields(record, 0, 1 + kRuleFieldCount);
}

bool CFixRuleInstanceSettings::ParseRule(const RecordFields& record) {
    std::optional<CRuleInfo> rule = ReadDownloadedRule(record);
    return rule && Add(std::move(*rule));
}

bool CFixRuleInstanceSettings::AddFetchRule(std::string_view record) {
    std::vector<std::string> fields = kwb::SplitEscapedList(record);
    // Resizing fills in missing fields as empty and drops surplus ones, so the four indexes below
    // are valid for a record of any length.
    fields.resize(kFetchFieldCount);
    CRuleInfo rule;
    rule.pattern = fields[0];
    rule.name = fields[1];
    rule.downloaded = true;
    rule.capture = CaptureLimits{.maxLength = kwb::ParseInt32(fields[3])};
    // A field "x;" stops the capture at ';'. A field of one character stops it at a zero byte, and
    // an empty one leaves only the length limit.
    if (const std::string& stop = fields[2]; !stop.empty())
        rule.capture->stopCharacter = stop.size() > 1 ? stop[1] : '\0';
    return Add(std::move(rule));
}

void CFixRuleInstanceSettings::LoadFetchRules(std::string_view kind, const kwb::CHeaderBlock& settings) {
    for (const std::string& record : settings.GetValues(kind)) AddFetchRule(record);
}

bool CFixRuleInstanceSettings::LV(const RuleLine& line, RuleReport& report) {
    const LocalLine local("CFixRuleInstanceSettings", line, report);
    if (!local.CheckComplete()) return false;
    CRuleInfo* known = rules_.Find(local.Name());
    // Scores are handled before the value is looked at, since the checks below are for lines that
    // bring a pattern.
    if (line.type == LineType::Score) return local.ApplyScore(known);
    if (line.type != LineType::Raw && line.type != LineType::HeaderBody) return false;
    // An expression is no fixed string, so such a line leaves this set unchanged.
    if (local.Value().empty() || IsRegexText(local.Value())) return false;
    if (known) return local.Refuse("Overwrite with Local Rule " + local.Name() + " - Ignore the Local rule ");

    std::string pattern = UnescapeLiteral(local.Value());
    // In a raw line ^ and $ stay ordinary characters; only header_body lines give them a meaning.
    if (line.type == LineType::HeaderBody) pattern = AnchorsToMarkers(std::move(pattern));
    if (!Add({MakeLocalRule(local.Name()), std::move(pattern), std::nullopt})) return false;
    local.TraceAdded(local.Name());
    return true;
}

bool CFixRuleInstanceSettings::LoadLocalViewRules(const std::string& path,
                                                  const SetsByScanMode<CFixRuleInstanceSettings>& sets,
                                                  RuleReport& report) {
    const auto apply = [&](const RuleLine& line) {
        if (line.type == LineType::Raw) {
            sets.at(scan_mode::kRawMessage)->LV(line, report);
        } else if (line.type == LineType::HeaderBody) {
            sets.at(scan_mode::kDecodedText)->LV(line, report);
        } else if (line.type == LineType::Score) {
            // A score line names a rule but not its set, so each set is asked to apply it.
            for (const auto& [scanMode, set] : sets) set->LV(line, report);
        }
    };
    // Only a failed read gives false. Lines that a set turns down do not affect the result, as
    // what LV returns is not used here.
    return ReadLocalRuleFile(path, kLoaderNames, apply) != LocalFileResult::Failed;
}

}  // namespace VORNSDK
