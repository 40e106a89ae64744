/*
 * Compiles rules, matches them against a subject and turns the best match into a text. Loading
 * turns a refused rule into a null reference, so one bad rule need not stop the others. A family's
 * lookup runs its acts of one type in order, and each match passes through BuildResult before it
 * can become the hit.
 */
#include "url/model/url_rules.hpp"

#include "kwb/base/ascii.hpp"
#include "kwb/base/trace.hpp"

namespace VORNSDK {
namespace {

// PCRE returns one more than the highest group set, so 1 means that the whole pattern matched
// without any group and 2 that group 1 took part.
constexpr int kMatchWithGroups = 2;

void TraceMatchError(int code) {
    // A plain no-match is ordinary and stays out of the trace; the codes below it are errors.
    if (code < kwb::CPCRE::kNoMatch) kwb::KwbTrace("CPCRERuleInstance::Execute Error: %d", code);
}

// One digit is taken, so "$12" gives group 1 followed by "2". A "$" at the end or before anything
// else stays as it is.
std::string FillTemplate(std::string_view text, const kwb::CPCREMatch& match) {
    std::string filled;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && kwb::IsDigit(text[i + 1])) {
            filled += match.Group(text[++i] - '0');
        } else {
            filled += text[i];
        }
    }
    return filled;
}

}  // namespace

CPCRERuleAct::CPCRERuleAct(UrlRule rule) : rule_(std::move(rule)) {
    if (rule_.type < UrlRuleType::Category || rule_.type > UrlRuleType::Substitution) {
        throw kwb::CPCREException("Illegal rule type");
    }
    // With its text cleared, a category rule builds an empty string, which still counts as a hit.
    if (rule_.type == UrlRuleType::Category) rule_.text.clear();
    // An empty pattern given to PCRE would match every subject, so it gets the default object
    // instead.
    compiled_ = rule_.pattern.empty() ? kwb::MakeRef<kwb::CPCRE>() : kwb::MakeRef<kwb::CPCRE>(rule_.pattern);
}

kwb::CRefCount<const CPCRERuleAct> CPCRERuleAct::Load(const UrlRule& rule, bool* isTooLarge) try {
    return kwb::MakeRef<CPCRERuleAct>(rule);
} catch (const kwb::CPCREException& error) {
    // A compiled size in the exception marks a pattern that did compile but came out too large;
    // for a syntax error or an illegal type the flag becomes false.
    if (isTooLarge) *isTooLarge = error.CompiledSize() > 0;
    kwb::KwbTrace("CPCRERuleInstance::LoadRule() dropped: %s", rule.pattern.c_str());
    return nullptr;
}

kwb::CRefCount<const CPCRERuleAct> CPCRERuleAct::WithValues(Categories values) const {
    // The change goes into a fresh copy, since other holders may be reading this act at the same
    // moment.
    const auto copy = kwb::MakeRef<CPCRERuleAct>(*this);
    copy->rule_.values = std::move(values);
    return copy;
}

uint64_t CPCRERuleAct::RecordSizeOf(const UrlRule& rule) {
    return sizeof(CPCRERuleAct) + sizeof(kwb::CPCRE) + rule.pattern.size() + rule.text.size() +
           rule.values.size() * sizeof(CategoryId);
}

bool CPCRERuleAct::Matches(std::string_view subject) const {
    const int code = compiled_->Match(subject);
    TraceMatchError(code);
    return code > 0;
}

kwb::CPCREMatch CPCRERuleAct::Match(std::string_view subject) const {
    kwb::CPCREMatch match = compiled_->MatchAt(subject);
    TraceMatchError(match.Code());
    return match;
}

std::optional<std::string> CPCRERuleAct::BuildResult(const kwb::CPCREMatch& match) const {
    if (rule_.type != UrlRuleType::Category && match.Code() < kMatchWithGroups) return std::nullopt;
    return FillTemplate(rule_.text, match);
}

void CPCRERuleInstance::AddRuleAct(kwb::CRefCount<const CPCRERuleAct> act) {
    typesSeen_ |= Bit(act->GetType());
    memorySize_ += act->GetMemorySize();
    acts_.push_back(std::move(act));
}

void CPCRERuleInstance::RemoveRuleAct(std::string_view pattern) {
    const auto found = std::ranges::find_if(acts_, [&](const auto& act) { return act->GetPattern() == pattern; });
    if (found == acts_.end()) return;
    // Must come before the erase, which may release the act.
    memorySize_ -= (*found)->GetMemorySize();
    acts_.erase(found);
}

std::optional<UrlRuleHit> CPCRERuleInstance::ExecuteLongestMatch(UrlRuleType type, std::string_view subject) const {
    std::optional<UrlRuleHit> hit;
    size_t longest = 0;
    for (const auto& act : acts_) {
        if (act->GetType() != type) continue;
        const kwb::CPCREMatch match = act->Match(subject);
        // Strictly longer is required, so the earlier rule wins a tie and an empty match never
        // wins.
        if (!match || match.Group(0).size() <= longest) continue;
        longest = match.Group(0).size();
        // The length was raised first, whether or not a text results. If matches of 5, 12 and 9
        // bytes come in that order and the second has no text, the first remains the hit.
        if (auto text = act->BuildResult(match)) hit = {act.Get(), std::move(*text)};
    }
    return hit;
}

}  // namespace VORNSDK
