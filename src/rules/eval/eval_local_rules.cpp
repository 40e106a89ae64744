// The part of CEvalRuleInstanceSettings that reads the administrator's rule files.
#include <algorithm>
#include <utility>

#include "kwb/base/ascii.hpp"
#include "kwb/base/trace.hpp"
#include "rules/common/local_file.hpp"
#include "rules/common/local_line.hpp"
#include "rules/eval/eval_rule_set.hpp"

namespace VORNSDK {
namespace {

constexpr char kOwner[] = "CEvalRuleInstanceSettings";
constexpr LocalFileTraceNames kTraceNames = {.reading = "CEvalRuleInstanceSettings::LoadLocalViewRules()",
                                             .unknownError = "CEvalRuleInstanceSettings::LoadInstance()"};
constexpr int32_t kHeaderScanMode = 0;
constexpr size_t kMaxExpressionNameLength = 32;

struct ListRule {
    const char* name;
    RuleAction action;
    LineType list;
};

// White comes last, and beats black.
constexpr ListRule kListRules[] = {
    {"BLACK_FROM", RuleAction::Confirmed, LineType::BlackFrom},
    {"BLACK_FROM_RCVD", RuleAction::Confirmed, LineType::BlackFromRcvd},
    {"WHITE_FROM", RuleAction::NonSpam, LineType::WhiteFrom},
    {"WHITE_FROM_RCVD", RuleAction::NonSpam, LineType::WhiteFromRcvd},
};

bool IsListLine(LineType type) { return type >= LineType::BlackFrom; }
bool IsPatternLine(LineType type) { return type <= LineType::Uri; }

// The language allows an expression the names that PCRE2 allows a group.
bool IsExpressionName(std::string_view name) {
    return name.size() <= kMaxExpressionNameLength && !kwb::IsDigit(name.front()) &&
           std::ranges::all_of(name, [](char c) { return kwb::IsAlnum(c) || c == '_'; });
}

// An expression has to match at least one byte.
bool SetExpression(EvalRule& rule, const std::string& expression) {
    rule.isLocalExpression = true;
    return expression.empty() || (IsExpressionName(rule.name) && rule.SetPattern("(*NOTEMPTY)" + expression));
}

// `words` begin with the keyword, the name and a third word.
bool ReadPattern(EvalRule& rule, LineType type, const std::vector<std::string>& words) {
    if (type == LineType::Uri) return rule.SetPattern(words[2]);
    if (type != LineType::Header) return SetExpression(rule, words[2]);
    rule.SetHeaderNames(words[2]);
    return words.size() > 3 && rule.SetPattern(words[3]);
}

EvalRule MakeLocalEvalRule(std::string name) {
    EvalRule rule;
    static_cast<RuleRecord&>(rule) = MakeLocalRule(std::move(name));
    return rule;
}

bool FailToLoad(const RuleLine& line, RuleReport& report) {
    return LocalLine(kOwner, line, report).Refuse("Failed to load " + line.text);
}

}  // namespace

bool CEvalRuleInstanceSettings::LoadLocalViewRules(const std::string& path,
                                                   const SetsByScanMode<CEvalRuleInstanceSettings>& sets,
                                                   RuleReport& report) {
    const LocalFileResult result = ReadLocalRuleFile(path, kTraceNames, [&](const RuleLine& line) {
        if (IsPatternLine(line.type)) {
            sets.at(static_cast<int32_t>(line.type))->LV(line, report);
        } else if (IsListLine(line.type)) {
            sets.at(kHeaderScanMode)->LV(line, report);
        } else if (line.type == LineType::Score || line.type == LineType::Action) {
            for (const auto& [scanMode, set] : sets) set->LV(line, report);
        } else if (line.type == LineType::Unknown) {
            report.AddLine("file: " + path + " line: " + line.text + "  - wrong syntax \n");
        }
    });
    if (result == LocalFileResult::Failed) return false;
    if (result == LocalFileResult::WrongFormat) report.AddLine(path + "  - wrong file format, stop processing \n");
    sets.at(kHeaderScanMode)->AddFromListRules();
    return true;
}

bool CEvalRuleInstanceSettings::LV(const RuleLine& line, RuleReport& report) {
    if (IsListLine(line.type)) return AddListLine(line, report);
    const LocalLine local(kOwner, line, report);
    if (!local.CheckComplete()) return false;
    if (IsPatternLine(line.type)) return AddPatternLine(line, report);
    if (line.type == LineType::Score) return local.ApplyScore(rules_.Find(local.Name()));
    report.AddLine("Unknown rule type,failed to load " + line.text);
    return false;
}

void CEvalRuleInstanceSettings::AddFromListRules() {
    if (std::exchange(hasListRules_, true)) return;
    for (const ListRule& listRule : kListRules) {
        EvalRule rule = MakeLocalEvalRule(listRule.name);
        rule.action = listRule.action;
        rule.list = listRule.list;
        Add(std::move(rule));
    }
}

bool CEvalRuleInstanceSettings::AddListEntry(LineType list, std::string_view entry) {
    if (list == LineType::BlackFromRcvd) return blackReceived_.AddEntries(entry);
    if (list == LineType::WhiteFromRcvd) return whiteReceived_.AddEntries(entry);
    if (list == LineType::BlackFrom) blackFrom_.AddEntry(entry);
    if (list == LineType::WhiteFrom) whiteFrom_.AddEntry(entry);
    return true;
}

bool CEvalRuleInstanceSettings::AddListLine(const RuleLine& line, RuleReport& report) {
    if (line.tokens.size() < 2) return FailToLoad(line, report);
    bool allAdded = true;
    for (const std::string& entry : std::span(line.tokens).subspan(1)) allAdded &= AddListEntry(line.type, entry);
    if (!allAdded) return FailToLoad(line, report);
    // Every list line counts as a rule without a name. Hosts know the complaint that this earns all but the first.
    return AddLocalRule(MakeLocalEvalRule(""), line, report);
}

bool CEvalRuleInstanceSettings::AddPatternLine(const RuleLine& line, RuleReport& report) {
    const bool mayBeFixedString = line.type == LineType::HeaderBody || line.type == LineType::Raw;
    if (mayBeFixedString && !IsRegexText(line.tokens[2])) return false;
    EvalRule rule = MakeLocalEvalRule(line.tokens[1]);
    if (!ReadPattern(rule, line.type, line.tokens)) return FailToLoad(line, report);
    return AddLocalRule(std::move(rule), line, report);
}

bool CEvalRuleInstanceSettings::AddLocalRule(EvalRule rule, const RuleLine& line, RuleReport& report) {
    if (rules_.Find(rule.name)) {
        report.AddLine("The Local rule expression could not be replaced. Ignoring the local rule. " + line.text);
    } else {
        kwb::KwbTrace("%s::LV() Add new Local Rule %s ", kOwner, rule.name.c_str());
        Add(std::move(rule));
    }
    return true;
}

}  // namespace VORNSDK
