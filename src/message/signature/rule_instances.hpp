#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/mime/mime_entity.hpp"
#include "rules/compound/compound_rule_instance.hpp"
#include "rules/eval/eval_rule_instance.hpp"
#include "rules/fixed/fix_rule_instance.hpp"
#include "rules/scanner/instance.hpp"
#include "rules/store/rule_snapshot.hpp"
#include "settings/common/text_set.hpp"

namespace VORNSDK {

class CSettings;

// The groups in which the signature's text lists the rules that hit.
enum class RuleGroup {
    RawScanners,
    TextScanners,
    RawFixed,
    TextFixed,
    RawEval,
    Eval,
    UrlEval,
    CompoundBefore,
    CompoundAfter,  // never run
};
enum class RuleOrigin { Downloaded, LocalView };

// All rule engines at work on one message, and the verdict that they come to. Each rule set's scan mode says which
// view of the message it gets. Of two equally strong hits the one merged later wins, so the order of all that happens
// here is part of the verdict.
class RuleInstances {
public:
    // Without `proactive`, only the fetch rules take part unless the host has rules of its own.
    RuleInstances(kwb::CRefCount<const RuleSnapshot> snapshot, const CSettings& settings, bool proactive);

    // While the message is read.
    void FeedRaw(std::string_view chunk);
    void FeedPartHeaders(const kwb::MimeEntity& entity);
    void RunHeaderRules(const kwb::CHeaderBlock& headers, std::span<const std::string> relayAddresses);
    void FeedText(std::string_view text, bool beginsPart);
    void EndPart();

    // After that, in this order.
    void FeedUrl(std::string_view url) { urlEval_.Execute(url); }
    void FeedEmailDomain(std::string_view domain) { textEval_.ExecuteFreemailDomainBody(domain); }
    void EndLinks(const TextSet& urlKeys);
    void EndMessage(const MessageSizes& sizes);
    void RunCompoundRules();

    const std::optional<RuleHit>& Verdict() const { return verdict_; }
    // The sender is on a white or a black list. There is a verdict then.
    bool HasListHit() const { return headerEval_.IsWhiteListed() || headerEval_.IsBlackListed(); }
    const CSecondEngineInstance& Hits() const { return hits_; }
    std::vector<std::string_view> MatchedNames(RuleGroup group, RuleOrigin origin) const;
    // The pieces of the message that the Center's fetch rules ask for.
    std::vector<const CRuleMatch*> FetchedItems() const;

private:
    using Scanners = std::vector<rules::ragel::Instance>;

    template <class Set>
    std::shared_ptr<const Set> SetFor(const PublishedSets<Set>& sets, int32_t scanMode) const;
    Scanners ScannersFor(int32_t scanMode);
    void Scan(Scanners& scanners, std::string_view text, std::string_view marker = {});
    void ScanDecoded(std::string_view text, std::string_view marker = {});
    void Merge(const RuleHit* hit) { MergeIntoVerdict(verdict_, hit); }
    void MergeMatches(const CFixRuleInstance& instance);

    const kwb::CRefCount<const RuleSnapshot> snapshot_;
    const bool withRuleSets_;
    CSecondEngineInstance hits_;
    std::optional<RuleHit> verdict_;

    Scanners rawScanners_;
    Scanners textScanners_;
    Scanners lowerCaseScanners_;
    CFixRuleInstance rawFixed_;
    CFixRuleInstance textFixed_;
    CFixRuleInstance lowerCaseFixed_;
    CFixRuleInstance rawFetch_;
    CFixRuleInstance textFetch_;
    CEvalRuleInstance rawEval_;
    CEvalRuleInstance headerEval_;
    CEvalRuleInstance textEval_;
    CEvalRuleInstance urlEval_;
    CCompoundRuleInstance compound_;
};

}  // namespace VORNSDK
