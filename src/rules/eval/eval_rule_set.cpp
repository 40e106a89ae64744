/*
 * Holds the rules of one scan mode with their indexes and lists, and weighs the rules of a
 * downloaded set. EvalInstanceRules parses records and adds up the memory that each rule takes,
 * then AddInstance moves the rules into a CEvalRuleInstanceSettings. Downloaded and local rules
 * alike enter through Add, which gives them the position that the indexes and the record of hits
 * rely on, so rules are only ever appended.
 */
#include "rules/eval/eval_rule_set.hpp"

#include <utility>

#include "kwb/base/ascii.hpp"
#include "rules/meta/rule_collection.hpp"

namespace VORNSDK {
namespace {

// Each header name is a string of its own: a list of short names takes ten times the bytes of its record.
size_t HeaderNameBytes(const std::vector<std::string>& names) {
    // Counts the reserved slots, used or not. If a std::string takes 32 bytes, three names of 4
    // bytes in a vector with room for 4 give 4 * 32 + 12 = 140.
    size_t bytes = names.capacity() * sizeof(std::string);
    for (const std::string& name : names) bytes += name.size();
    return bytes;
}

}  // namespace

CEvalRuleInstanceSettings::CEvalRuleInstanceSettings(std::shared_ptr<const CFreemailDomains> freemail,
                                                     std::string_view senderHeaders)
    : freemail_(std::move(freemail)) {
    blackFrom_.SetNames(senderHeaders);
    whiteFrom_.SetNames(senderHeaders);
}

void EvalInstanceRules::ParseRule(const RecordFields& record) {
    // Once the set is refused, later records are not parsed, which saves compiling their patterns.
    if (IsRefused()) return;
    std::optional<EvalRule> rule = ParseEvalRecord(record);
    if (!rule) return;
    // A pattern refused for its size holds nothing, but compiling it took the time to make what it was refused for.
    const size_t compiled =
        rule->pattern ? kBytesBesidesPattern + rule->pattern->CompiledSize() : rule->refusedCompiledSize;
    if (rule->refusedCompiledSize > 0) ++patternsTooLarge_;
    // A name of 10 bytes adds 30, as it is held three times, while the other texts count once.
    const size_t texts = kNameCopies * rule->name.size() + rule->handlerName.size() + rule->firstArgument.size() +
                         rule->secondArgument.size();
    const uint64_t heldBytes = sizeof(EvalRule) + sizeof(secondengine::Rule) + kBytesBesidesRule + texts + compiled +
                               HeaderNameBytes(rule->headerNames);
    // The weight is complete before the move, which takes the texts and the pattern out of the
    // rule.
    Keep(std::move(*rule), heldBytes);
}

bool CEvalRuleInstanceSettings::ParseRule(const RecordFields& record) {
    std::optional<EvalRule> rule = ParseEvalRecord(record);
    if (!rule) return false;
    AddDownloaded(std::move(*rule));
    return true;
}

void CEvalRuleInstanceSettings::AddInstance(EvalInstanceRules&& instance) {
    std::vector<EvalRule> rules = instance.TakeRules();
    rules_.Reserve(rules.size());
    for (EvalRule& rule : rules) AddDownloaded(std::move(rule));
}

void CEvalRuleInstanceSettings::AddDownloaded(EvalRule rule) {
    // Goes by the handler's name, not its kind, and once true it stays true. Local rules have no
    // handler and so skip this step.
    needsFreemail_ |= kwb::Contains(rule.handlerName, "FREEMAIL");
    Add(std::move(rule));
}

void CEvalRuleInstanceSettings::Add(EvalRule rule) {
    // The size before the rule is added is its index afterwards: the first rule gets 0.
    rule.position = rules_.size();
    // emplace keeps an existing entry, so the earliest rule of a kind is the one that FirstOf
    // returns. Positions stay valid while the list grows. Both indexes read the rule and so must
    // be filled before it is moved.
    if (rule.handler) firstOfKind_.emplace(rule.handler->kind, rule.position);
    if (rule.isLocalExpression) localExpressions_.emplace(rule.name, rule.position);
    rules_.Add(std::move(rule));
}

void CEvalRuleInstanceSettings::CompileLists() {
    blackFrom_.Compile();
    whiteFrom_.Compile();
    blackReceived_.Compress();
    whiteReceived_.Compress();
}

const EvalRule* CEvalRuleInstanceSettings::FirstOf(SAUtility::Kind kind) const {
    const auto found = firstOfKind_.find(kind);
    return found == firstOfKind_.end() ? nullptr : &rules_[found->second];
}

bool CEvalRuleInstanceSettings::MatchesSenderList(const EvalRule& rule, const kwb::CHeaderBlock& headers) const {
    if (rule.list == LineType::BlackFrom) return blackFrom_.Matches(headers);
    // rule.list is an optional, and an empty one equals no LineType, so a rule without a list ends
    // up false here.
    return rule.list == LineType::WhiteFrom && whiteFrom_.Matches(headers);
}

bool CEvalRuleInstanceSettings::MatchesReceivedList(const EvalRule& rule,
                                                    std::span<const std::string> addresses) const {
    if (rule.list == LineType::BlackFromRcvd) return blackReceived_.Matches(addresses);
    return rule.list == LineType::WhiteFromRcvd && whiteReceived_.Matches(addresses);
}

}  // namespace VORNSDK
