// The part of CEvalRuleInstanceSettings that reads the administrator's rule files.
#include <algorithm>
#include <utility>

#include "kwb/base/ascii.hpp"
#include "rules/common/local_file.hpp"
#include "rules/common/scan_modes.hpp"
#include "rules/eval/eval_rule_set.hpp"

namespace VORNSDK {
namespace {

constexpr LoaderNames kLoaderNames = {.reading = "CEvalRuleInstanceSettings::LoadLocalViewRules()",
                                      .unknownError = "CEvalRuleInstanceSettings::LoadInstance()"};
constexpr size_t kMaxExpressionNameLength = 32;

// A rule that stands for one list, so that a match in the list is recorded like a hit of any other
// rule.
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

// The language allows an expression the names that PCRE2 allows a group.
bool IsExpressionName(std::string_view name) {
    // front() needs a name that is not empty. "rule_1" passes, while "1rule" and "my-rule" do not.
    return name.size() <= kMaxExpressionNameLength && !kwb::IsDigit(name.front()) &&
           std::ranges::all_of(name, [](char c) { return kwb::IsAlnum(c) || c == '_'; });
}

// An expression has to match at least one byte.
bool SetExpression(EvalRule& rule, const std::string& expression) {
    rule.isLocalExpression = true;
    // PCRE2 reads (*NOTEMPTY) only at the very start of a pattern. With it "a*" hits where there
    // is an "a" and nowhere else. An empty expression is accepted before its name is checked, and
    // leaves a rule that never hits.
    return expression.empty() || (IsExpressionName(rule.name) && rule.SetPattern("(*NOTEMPTY)" + expression));
}

// `words` begin with the keyword, the name and a third word.
bool ReadPattern(EvalRule& rule, LineType type, const std::vector<std::string>& words) {
    if (type == LineType::Uri) return rule.SetPattern(words[2]);
    if (type != LineType::Header) return SetExpression(rule, words[2]);
    // A header line has one word more than the others: the header names come third and the pattern
    // fourth, so a line of three words fails.
    rule.SetHeaderNames(words[2]);
    return words.size() > 3 && rule.SetPattern(words[3]);
}

EvalRule MakeLocalEvalRule(std::string name) {
    EvalRule rule;
    // Assigns the RuleRecord part only. The rest keeps its defaults, so the rule has no handler,
    // pattern or list until the caller sets one.
    static_cast<RuleRecord&>(rule) = MakeLocalRule(std::move(name));
    return rule;
}

}  // namespace

bool CEvalRuleInstanceSettings::LoadLocalViewRules(const std::string& path,
                                                   const SetsByScanMode<CEvalRuleInstanceSettings>& sets,
                                                   RuleReport& report) {
    const LocalFileResult result = ReadLocalRuleFile(path, kLoaderNames, [&](const RuleLine& line) {
        if (IsPatternLine(line.type)) {
            // The scan modes have the same numbers as these line types, so the cast gives the key
            // of the set.
            sets.at(static_cast<int32_t>(line.type))->LV(line, report);
        } else if (IsListLine(line.type)) {
            // The list rules and their entries live in the header set alone.
            sets.at(scan_mode::kEvalHeader)->LV(line, report);
        } else if (line.type == LineType::Score || line.type == LineType::Action) {
            // Such a line names a rule but not its scan mode, so each set receives it and looks
            // among its own rules.
            for (const auto& [scanMode, set] : sets) set->LV(line, report);
        } else if (line.type == LineType::Unknown) {
            report.AddLine("file: " + path + " line: " + line.text + "  - wrong syntax \n");
        }
    });
    // Only a file that cannot be read ends the load here. A wrong format is reported, but the list
    // rules are still added and the result is true.
    if (result == LocalFileResult::Failed) return false;
    if (result == LocalFileResult::WrongFormat) report.AddLine(path + "  - wrong file format, stop processing \n");
    sets.at(scan_mode::kEvalHeader)->AddFromListRules();
    return true;
}

// List lines branch off before CheckComplete, because they hold entries instead of a rule name and
// have their own test for length. Whatever is neither a list, a pattern nor a score, such as an
// action line, ends in RefuseType.
bool CEvalRuleInstanceSettings::LV(const RuleLine& line, RuleReport& report) {
    const LocalLine local("CEvalRuleInstanceSettings", line, report);
    if (IsListLine(line.type)) return AddListLine(local);
    if (!local.CheckComplete()) return false;
    if (IsPatternLine(line.type)) return AddPatternLine(local);
    return line.type == LineType::Score ? local.ApplyScore(rules_.Find(local.Name())) : local.RefuseType();
}

void CEvalRuleInstanceSettings::AddFromListRules() {
    // Runs once for each rule file, while the list rules may enter the set only once.
    if (std::exchange(hasListRules_, true)) return;
    for (const ListRule& listRule : kListRules) {
        EvalRule rule = MakeLocalEvalRule(listRule.name);
        rule.action = listRule.action;
        rule.list = listRule.list;
        Add(std::move(rule));
    }
}

bool CEvalRuleInstanceSettings::AddListEntries(std::span<const std::string> entries, LineType list) {
    bool allAdded = true;
    for (const std::string& entry : entries) {
        if (list == LineType::BlackFrom) blackFrom_.AddEntry(entry);
        if (list == LineType::WhiteFrom) whiteFrom_.AddEntry(entry);
        // The call on the right of &= runs even when allAdded is already false, where && would
        // skip the remaining entries. Only the relay lists can make the result false.
        if (list == LineType::BlackFromRcvd) allAdded &= blackReceived_.AddEntries(entry);
        if (list == LineType::WhiteFromRcvd) allAdded &= whiteReceived_.AddEntries(entry);
    }
    return allAdded;
}

bool CEvalRuleInstanceSettings::AddListLine(const LocalLine& local) {
    const RuleLine& line = local.Line();
    // Token 0 is the keyword, so a line needs at least two tokens to hold an entry. If one entry
    // is refused the line fails and adds no rule, but the entries that were accepted stay in their
    // list.
    if (line.tokens.size() < 2 || !AddListEntries(std::span(line.tokens).subspan(1), line.type))
        return local.FailToLoad();
    // Every list line counts as a rule without a name. Hosts know the complaint that this earns all but the first.
    AddLocalRule(MakeLocalEvalRule(""), local);
    return true;
}

bool CEvalRuleInstanceSettings::AddPatternLine(const LocalLine& local) {
    const RuleLine& line = local.Line();
    const bool mayBeFixedString = line.type == LineType::HeaderBody || line.type == LineType::Raw;
    // A value that is not a regular expression adds no rule here, and nothing is reported for it.
    if (mayBeFixedString && !IsRegexText(local.Value())) return false;
    EvalRule rule = MakeLocalEvalRule(local.Name());
    // The pattern is compiled before the name is looked up, so a bad pattern fails the line even
    // if its name is already taken.
    if (!ReadPattern(rule, line.type, line.tokens)) return local.FailToLoad();
    AddLocalRule(std::move(rule), local);
    return true;
}

void CEvalRuleInstanceSettings::AddLocalRule(EvalRule rule, const LocalLine& local) {
    // Only the names of this set count: the same name may stand in the set of another scan mode.
    if (rules_.Find(rule.name)) {
        local.Report("The Local rule expression could not be replaced. Ignoring the local rule. " + local.Line().text);
    } else {
        // Has to come before the move, which takes the name away.
        local.TraceAdded(rule.name);
        Add(std::move(rule));
    }
}

}  // namespace VORNSDK
