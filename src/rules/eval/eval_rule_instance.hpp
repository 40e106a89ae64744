#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kwb/text/header_block.hpp"
#include "rules/eval/handler_state.hpp"
#include "rules/meta/second_engine_instance.hpp"

namespace VORNSDK {

class CEvalRuleInstanceSettings;
struct EvalRule;

// In bytes.
struct MessageSizes {
    uint32_t message = 0;
    uint32_t largestPart = 0;
    uint32_t text = 0;
};

// Runs the eval rules of one scan mode over one message; without a set it matches nothing. Each call is one pass over
// the rules, and every hit is reported to the second engine. Used by one thread.
class CEvalRuleInstance {
public:
    CEvalRuleInstance(std::shared_ptr<const CEvalRuleInstanceSettings> settings, CSecondEngineInstance& hits)
        : settings_(std::move(settings)), hits_(hits) {}

    // The header rules and the sender lists.
    void ExecuteFromLists(const kwb::CHeaderBlock& headers);
    // The lists of relays. `addresses` are normalised.
    void ExecuteRcvdLists(std::span<const std::string> addresses);

    // The regular expressions, over a chunk of text or a URL. No match spans two calls.
    void Execute(std::string_view text);

    // Once for the message and for each part, then once with `isFinal`.
    void ExecuteContentType(bool isFinal, std::string_view type, std::string_view subtype);

    // Remembers the From and Reply-To domains of `headers`, in the place of those of any earlier block.
    void ExecuteFreemailDiffHeaderBody(const kwb::CHeaderBlock& headers);
    // Compares an e-mail domain of the body with the remembered ones.
    void ExecuteFreemailDomainBody(std::string_view bodyDomain);

    void ExecuteMsgSizeRules(const MessageSizes& sizes);

    // The strongest rule that hit, local ones included, or null.
    const RuleHit* Hit() const { return hit_; }
    const RuleNames& MatchedRules() const { return matchedRules_; }
    const RuleNames& MatchedLocalViewRules() const { return matchedLocalViewRules_; }
    bool IsWhiteListed() const { return whiteListed_; }
    bool IsBlackListed() const { return blackListed_; }

private:
    // Records the rule if `test()` holds. `pass` begins the trace line for a test that throws.
    template <class Test>
    void Evaluate(const EvalRule& rule, const char* pass, Test&& test);
    bool CanChangeResult(const EvalRule& rule) const;
    void AddMatchedRule(const EvalRule& rule);

    std::shared_ptr<const CEvalRuleInstanceSettings> settings_;
    CSecondEngineInstance& hits_;
    const RuleHit* hit_ = nullptr;
    std::vector<bool> recorded_;  // by position; empty until the first hit
    RuleNames matchedRules_;
    RuleNames matchedLocalViewRules_;
    bool whiteListed_ = false;
    bool blackListed_ = false;
    SAUtility::PartCounts parts_;
    SAUtility::SenderDomains senderDomains_;
};

}  // namespace VORNSDK
