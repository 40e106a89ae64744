/*
 * Runs a shared, read-only rule set over one message and collects the hits. Each Execute method
 * picks the rules that it can test and hands them to Evaluate, which skips a rule that could
 * change nothing, runs the test and passes a hit to AddMatchedRule. There the strongest hit, the
 * name sets, the list flags and the second engine are updated. State also carries over between
 * calls: the sender domains have to be read from the headers before the domains of the body are
 * compared with them.
 */
#include "rules/eval/eval_rule_instance.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>

#include "kwb/base/trace.hpp"
#include "rules/eval/eval_rule_set.hpp"

namespace VORNSDK {
namespace {

using SAUtility::Kind;

// How the trace names each pass.
constexpr char kMainPass[] = "[CEvalRuleInstance::Execute()]";
constexpr char kContentTypePass[] = "[CEvalRuleInstance::ExecuteContentType()]";
constexpr char kFreemailHeaderPass[] = "[CEvalRuleInstance::ExecuteFreemailDomainHeader()] ";
constexpr char kFreemailBodyPass[] = "[CEvalRuleInstance::ExecuteFreemailDomainBody()] ";
constexpr char kSizePass[] = "[CEvalRuleInstance::ExecuteMsgSizeRules()] ";

// An empty text is no hit, even for a pattern that could match it. A result of 0 counts as a
// match.
bool Occurs(const kwb::CPCRE& pattern, std::string_view text) { return !text.empty() && pattern.Match(text) >= 0; }

// Many rules look at the same few headers, which are found and unfolded once.
class HeaderSearch {
public:
    explicit HeaderSearch(const kwb::CHeaderBlock& headers) : headers_(headers) {}

    // The rule must have a pattern. Each header value is searched by itself, so a match cannot run
    // from one header into the next, except in a rule for all headers, which searches the whole
    // text.
    bool Matches(const EvalRule& rule) {
        const auto occurs = [&](std::string_view text) { return Occurs(*rule.pattern, text); };
        if (rule.searchesAllHeaders) return occurs(headers_.Text());
        return std::ranges::any_of(rule.headerNames,
                                   [&](std::string_view name) { return std::ranges::any_of(ValuesOf(name), occurs); });
    }

private:
    const std::vector<std::string>& ValuesOf(std::string_view name) {
        // A header that the message lacks is remembered too, as an empty list, and is not looked
        // up again.
        const auto [entry, isNew] = values_.try_emplace(name);
        if (isNew) entry->second = headers_.GetValues(name);
        return entry->second;
    }

    const kwb::CHeaderBlock& headers_;
    // The keys are views of the names inside the rules, so the rule set has to outlive the search.
    std::map<std::string_view, std::vector<std::string>> values_;
};

// Empty for a rule that does not test a size, which tells it apart from a size of 0.
std::optional<uint32_t> SizeFor(const EvalRule& rule, const MessageSizes& sizes) {
    if (rule.Is(Kind::MessageSize)) return sizes.message;
    if (rule.Is(Kind::TextSize)) return sizes.text;
    if (rule.Is(Kind::LargestPartSize)) return sizes.largestPart;
    return std::nullopt;
}

}  // namespace

// The try covers the whole body, so a test that throws costs only its own rule and the pass goes
// on with the next.
template <class Test>
void CEvalRuleInstance::Evaluate(const EvalRule& rule, const char* pass, Test&& test) try {
    if (CanChangeResult(rule) && test()) AddMatchedRule(rule);
} catch (const std::exception&) {
    kwb::KwbTrace("[%s:%d] %s Rule %s Failed to execute", KWB_HERE, pass, rule.handlerName.c_str());
}

// A rule scores once, but by hitting again it may win back a tie for the strongest hit.
bool CEvalRuleInstance::CanChangeResult(const EvalRule& rule) const {
    // The vector is empty until the first hit, so that is checked before it is indexed. A recorded
    // rule that is already the strongest is not tested again.
    return recorded_.empty() || !recorded_[rule.position] || (hit_ != &rule && IsStronger(rule, hit_));
}

void CEvalRuleInstance::AddMatchedRule(const EvalRule& rule) {
    // Allocates at the first hit. Later calls change nothing, since the set no longer grows.
    recorded_.resize(settings_->Rules().size());
    recorded_[rule.position] = true;
    // Points into the rule set, which settings_ keeps alive for as long as this object holds it.
    if (IsStronger(rule, hit_)) hit_ = &rule;
    if (rule.localView) matchedLocalViewRules_.insert(rule.name);
    if (rule.downloaded) matchedRules_.insert(rule.name);
    // The conditional chooses the flag to set. Both can become true for one message, as neither is
    // ever cleared.
    if (rule.list) (rule.action == RuleAction::NonSpam ? whiteListed_ : blackListed_) = true;
    hits_.AddMatch(rule);
}

void CEvalRuleInstance::ExecuteFromLists(const kwb::CHeaderBlock& headers) {
    if (!settings_) return;
    HeaderSearch search(headers);
    for (const EvalRule& rule : settings_->Rules()) {
        Evaluate(rule, kMainPass, [&] {
            if (rule.pattern) return search.Matches(rule);
            if (rule.handler && rule.handler->testHeaders)
                return rule.handler->testHeaders({headers, rule.Arguments(), settings_->Freemail()});
            // Reached by rules with neither a pattern nor a header test. It is false for those
            // without a sender list, and for the relay lists, which ExecuteRcvdLists tests.
            return settings_->MatchesSenderList(rule, headers);
        });
    }
}

void CEvalRuleInstance::ExecuteRcvdLists(std::span<const std::string> addresses) {
    if (!settings_) return;
    for (const EvalRule& rule : settings_->Rules()) {
        if (rule.list) Evaluate(rule, kMainPass, [&] { return settings_->MatchesReceivedList(rule, addresses); });
    }
}

// Every pattern runs by itself. One alternation of them all would let rules that overlap hide each other, and is
// ten times slower: alone, a compiled pattern skips ahead to its first characters many bytes at a time.
void CEvalRuleInstance::Execute(std::string_view text) {
    if (!settings_) return;
    const auto search = [&](const EvalRule& rule) {
        // Occurs dereferences the pattern, so rules without one, such as those whose pattern was
        // refused, are left out here.
        if (rule.pattern) Evaluate(rule, kMainPass, [&] { return Occurs(*rule.pattern, text); });
    };
    for (const EvalRule& rule : settings_->Rules()) {
        if (!rule.isLocalExpression) search(rule);
        if (rule.handler && rule.handler->testHeaders)
            kwb::KwbTrace("[%s:%d] [Execute()] Eval::Execute-should not get here", KWB_HERE);
    }
    // The local expressions run after all the others and in the order of their names, because the
    // map is sorted by name.
    for (const auto& [name, position] : settings_->LocalExpressions()) search(settings_->Rules()[position]);
}

void CEvalRuleInstance::ExecuteContentType(bool isFinal, std::string_view type, std::string_view subtype) {
    const EvalRule* rule = settings_ ? settings_->FirstOf(Kind::ContentType) : nullptr;
    // parts_ keeps its counts from one call to the next, so the answer for the whole message can
    // rest on the parts seen before.
    if (rule) Evaluate(*rule, kContentTypePass, [&] { return SAUtility::IsHtmlOnly(parts_, isFinal, type, subtype); });
}

void CEvalRuleInstance::ExecuteFreemailDiffHeaderBody(const kwb::CHeaderBlock& headers) {
    const EvalRule* rule = settings_ ? settings_->FirstOf(Kind::FreemailBody) : nullptr;
    if (!rule) return;
    // Uses Evaluate for its handling of exceptions. The test returns false, so reading the domains
    // is never recorded as a hit. Without a rule that compares them, the headers are not read at
    // all.
    Evaluate(*rule, kFreemailHeaderPass, [&] {
        senderDomains_ = SAUtility::ReadSenderDomains(headers);
        return false;
    });
}

void CEvalRuleInstance::ExecuteFreemailDomainBody(std::string_view bodyDomain) {
    const EvalRule* rule = settings_ ? settings_->FirstOf(Kind::FreemailBody) : nullptr;
    if (!rule) return;
    Evaluate(*rule, kFreemailBodyPass,
             [&] { return SAUtility::IsOtherFreemail(bodyDomain, senderDomains_, settings_->Freemail()); });
}

void CEvalRuleInstance::ExecuteMsgSizeRules(const MessageSizes& sizes) {
    if (!settings_) return;
    for (const EvalRule& rule : settings_->Rules()) {
        // Tests whether there is a size, not its value, so a size of 0 is still compared.
        if (const auto size = SizeFor(rule, sizes))
            Evaluate(rule, kSizePass, [&] { return SAUtility::CompareSize(*size, rule.Arguments()); });
    }
}

}  // namespace VORNSDK
