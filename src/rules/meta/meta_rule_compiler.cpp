#include "rules/meta/meta_rule_compiler.hpp"

#include <utility>

#include "kwb/base/ascii.hpp"
#include "rules/common/rule_line.hpp"
#include "rules/meta/expression_compiler.hpp"

namespace VORNSDK::secondengine {
namespace {

constexpr std::pair<std::string_view, RuleAction> kActionWords[] = {
    {"None", RuleAction::NonSpam}, {"Unknown", RuleAction::Unknown},     {"Suspected", RuleAction::Suspected},
    {"Bulk", RuleAction::Bulk},    {"Confirmed", RuleAction::Confirmed},
};

}  // namespace

bool MetaRuleCompiler::CompileLine(std::string_view text, MissingNames& missing) {
    text = kwb::UpToNul(text);
    for (bool compiled = true; compiled;) {
        switch (ParseKeyword(text)) {
            case LineType::Meta:
                compiled = CompileExpression(text, rules_, missing);
                break;
            case LineType::Score:
                compiled = CompileScore(text);
                break;
            case LineType::Action:
            case LineType::Header:
                compiled = CompileAction(text);
                break;
            case LineType::Comment:
            case LineType::Unknown:
                return true;
            default:
                return false;
        }
    }
    return false;
}

Rule* MetaRuleCompiler::TakeRule(std::string_view& text) {
    const auto name = TakeWord(text);
    const auto id = name ? rules_.Find(*name) : std::nullopt;
    return id ? &rules_[*id] : nullptr;
}

bool MetaRuleCompiler::CompileScore(std::string_view& text) {
    Rule* rule = TakeRule(text);
    const auto value = TakeWord(text);
    if (!rule || !value) return false;
    rule->score = ParseScore(*value);
    return true;
}

bool MetaRuleCompiler::CompileAction(std::string_view& text) {
    Rule* rule = TakeRule(text);
    const auto word = TakeWord(text);
    if (!rule || !word) return false;
    for (const auto& [name, action] : kActionWords) {
        if (name != *word) continue;
        rule->action = action;
        return true;
    }
    return false;
}

}  // namespace VORNSDK::secondengine
