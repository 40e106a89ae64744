/*
 * Runs the rule engines over the views of one message and merges their hits into a single verdict.
 * Raw chunks, part headers and text pieces are fed while the message is read; EndPart closes each
 * text part, and EndLinks, EndMessage and RunCompoundRules then finish the rest in that order. The
 * engines are all built with the same hits_ and borrow their sets from snapshot_. Some hits are
 * merged as soon as they are found and others only at an end call, so moving a merge can change
 * which of two equal hits wins.
 */
#include "message/signature/rule_instances.hpp"

#include <utility>

#include "kwb/base/ascii.hpp"
#include "rules/common/body_markers.hpp"
#include "rules/common/scan_modes.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {
namespace {

// The snapshot keeps its sets alive, so the instances hold them without a count, which all threads would fight over.
template <class Set>
std::shared_ptr<const Set> Borrow(const Set* set) {
    // The aliasing constructor with an empty owner gives a pointer with no control block, so
    // copying it touches no counter. A null `set` gives a null pointer.
    return {std::shared_ptr<void>(), set};
}

}  // namespace

// The members are initialized in the order of their declaration, and SetFor and ScannersFor
// already read snapshot_, withRuleSets_ and hits_, so these three must stay declared ahead of the
// engines. The fetch sets bypass withRuleSets_. For example, with `proactive` false and custom
// rules disabled, every other engine here gets a null set, or no scanner at all.
RuleInstances::RuleInstances(kwb::CRefCount<const RuleSnapshot> snapshot, const CSettings& settings, bool proactive)
    : snapshot_(std::move(snapshot)),
      withRuleSets_((proactive && settings.IsProactivePatternsEnabled()) || settings.IsLocalViewCustomRulesEnabled()),
      hits_(Borrow(snapshot_->secondEngine.get())),
      rawScanners_(ScannersFor(scan_mode::kRawMessage)),
      textScanners_(ScannersFor(scan_mode::kDecodedText)),
      lowerCaseScanners_(ScannersFor(scan_mode::kLowerCaseText)),
      rawFixed_(SetFor(snapshot_->fixed, scan_mode::kRawMessage), hits_),
      textFixed_(SetFor(snapshot_->fixed, scan_mode::kDecodedText), hits_),
      lowerCaseFixed_(SetFor(snapshot_->fixed, scan_mode::kLowerCaseText), hits_),
      rawFetch_(Borrow(snapshot_->fetch.rfc822.get()), hits_),
      textFetch_(Borrow(snapshot_->fetch.html.get()), hits_),
      rawEval_(SetFor(snapshot_->eval, scan_mode::kEvalRaw), hits_),
      headerEval_(SetFor(snapshot_->eval, scan_mode::kEvalHeader), hits_),
      textEval_(SetFor(snapshot_->eval, scan_mode::kEvalText), hits_),
      urlEval_(SetFor(snapshot_->eval, scan_mode::kEvalUrl), hits_),
      compound_(SetFor(snapshot_->compound, scan_mode::kCompoundBefore), hits_) {}

// Only the scanners can change the verdict here. The fixed matches and eval hits of the raw
// message wait for EndMessage.
void RuleInstances::FeedRaw(std::string_view chunk) {
    Scan(rawScanners_, chunk);
    rawFixed_.Feed(chunk);
    rawFetch_.Feed(chunk);
    rawEval_.Execute(chunk);
}

void RuleInstances::FeedPartHeaders(const kwb::MimeEntity& entity) {
    ScanDecoded(entity.headers.Text());
    textFixed_.Feed(entity.headers.Text());
    lowerCaseFixed_.Feed(entity.headers.Text());
    textEval_.ExecuteFreemailDiffHeaderBody(entity.headers);
    textEval_.ExecuteContentType(/*isFinal=*/false, entity.contentType.type, entity.contentType.subtype);
}

void RuleInstances::RunHeaderRules(const kwb::CHeaderBlock& headers, std::span<const std::string> relayAddresses) {
    headerEval_.ExecuteFromLists(headers);
    headerEval_.ExecuteRcvdLists(relayAddresses);
    // A list hit goes in through TakeAsVerdict instead of competing in a merge. The dereference
    // relies on Hit() being set whenever either list matched.
    if (HasListHit()) {
        TakeAsVerdict(verdict_, *headerEval_.Hit());
    } else {
        Merge(headerEval_.Hit());
    }
}

void RuleInstances::FeedText(std::string_view text, bool beginsPart) {
    // A part may come in several pieces, so the marker goes only before the first.
    const std::string_view marker = beginsPart ? kBeginBodyMarker : "";
    ScanDecoded(text, marker);

    // Only the scanners get the line feed that a piece ends in.
    if (text.ends_with('\n')) text.remove_suffix(1);
    // The marker is a piece of its own, ahead of the text. For "abc\n" the scanners got the line
    // feed as well, but these searches and the eval rules get "abc".
    for (const std::string_view piece : {marker, text}) {
        for (CFixRuleInstance* instance : {&textFixed_, &lowerCaseFixed_, &textFetch_}) instance->Feed(piece);
    }
    textEval_.Execute(text);
    Merge(textEval_.Hit());
}

void RuleInstances::EndPart() {
    for (Scanners* scanners : {&textScanners_, &lowerCaseScanners_}) {
        Scan(*scanners, kEndBodyMarker);
        // Resets the scanner for the next part, so that no match can span two parts. Scan has
        // merged its hit by then.
        for (rules::ragel::Instance& scanner : *scanners) scanner.Init();
    }
    for (CFixRuleInstance* instance : {&textFixed_, &lowerCaseFixed_}) {
        instance->Feed(kEndBodyMarker);
        // Finish comes before the merge, so that matches completed only at the end of the part
        // count too.
        instance->Finish();
        MergeMatches(*instance);
    }
    textFetch_.Finish();
}

void RuleInstances::EndLinks(const TextSet& urlKeys) {
    Merge(urlEval_.Hit());
    Merge(textEval_.Hit());
    // What this last call finds adds to the score, but comes too late for the verdict.
    textEval_.ExecuteContentType(/*isFinal=*/true, {}, {});

    // The URL keys go through the raw scanners, which are not reset first. This must come before
    // EndMessage, which merges their hits a last time.
    for (rules::ragel::Instance& scanner : rawScanners_) {
        for (const std::string& key : urlKeys) {
            scanner.Scan(key);
            Merge(scanner.Hit());
        }
    }
}

void RuleInstances::EndMessage(const MessageSizes& sizes) {
    // Scan has merged these hits before, but merging them again puts them behind everything found
    // since, which matters between equals.
    for (const rules::ragel::Instance& scanner : rawScanners_) Merge(scanner.Hit());
    rawFixed_.Finish();
    rawFetch_.Finish();
    // The size rules need the final sizes, and must run before the merge of rawEval_ below to
    // count for the verdict.
    rawEval_.ExecuteMsgSizeRules(sizes);
    MergeMatches(rawFixed_);
    Merge(rawEval_.Hit());
}

void RuleInstances::RunCompoundRules() {
    compound_.Run();
    Merge(compound_.Hit());
}

// `origin` matters only for the eval and compound groups; scanner and fixed groups give the same
// names for either. CompoundAfter matches no branch and yields an empty list. The names are views,
// not copies.
std::vector<std::string_view> RuleInstances::MatchedNames(RuleGroup group, RuleOrigin origin) const {
    std::vector<std::string_view> names;
    const auto add = [&](const RuleNames& more) { names.insert(names.end(), more.begin(), more.end()); };
    const auto addByOrigin = [&](const auto& instance) {
        add(origin == RuleOrigin::Downloaded ? instance.MatchedRules() : instance.MatchedLocalViewRules());
    };
    const auto addScanners = [&](const Scanners& scanners) {
        for (const rules::ragel::Instance& scanner : scanners) add(scanner.MatchedRules());
    };
    const auto addFixed = [&](const CFixRuleInstance& instance) {
        for (const auto& [key, match] : instance.Matches()) names.push_back(match.rule->name);
    };

    if (group == RuleGroup::RawScanners) addScanners(rawScanners_);
    if (group == RuleGroup::TextScanners) addScanners(textScanners_);
    if (group == RuleGroup::RawFixed) addFixed(rawFixed_);
    if (group == RuleGroup::TextFixed) {
        addFixed(textFixed_);
        addFixed(lowerCaseFixed_);
    }
    if (group == RuleGroup::RawEval) addByOrigin(rawEval_);
    if (group == RuleGroup::Eval) {
        addByOrigin(textEval_);
        addByOrigin(headerEval_);
    }
    if (group == RuleGroup::UrlEval) addByOrigin(urlEval_);
    if (group == RuleGroup::CompoundBefore) addByOrigin(compound_);
    return names;
}

std::vector<const CRuleMatch*> RuleInstances::FetchedItems() const {
    std::vector<const CRuleMatch*> items;
    // Items from the text come before those from the raw message. Fetch matches are never merged
    // into the verdict.
    for (const CFixRuleInstance* instance : {&textFetch_, &rawFetch_}) {
        for (const auto& [key, match] : instance->Matches()) items.push_back(&match);
    }
    return items;
}

template <class Set>
std::shared_ptr<const Set> RuleInstances::SetFor(const PublishedSets<Set>& sets, int32_t scanMode) const {
    return Borrow(withRuleSets_ ? sets.Find(scanMode) : nullptr);
}

RuleInstances::Scanners RuleInstances::ScannersFor(int32_t scanMode) {
    Scanners scanners;
    for (const auto& set : snapshot_->scanners) {
        // Several sets can share a scan mode, and each gets its own scanner. Their order in the
        // snapshot is the order in which their hits are merged.
        if (withRuleSets_ && set->ScanMode() == scanMode) scanners.emplace_back(Borrow(set.get()), hits_);
    }
    return scanners;
}

void RuleInstances::Scan(Scanners& scanners, std::string_view text, std::string_view marker) {
    for (rules::ragel::Instance& scanner : scanners) {
        if (!marker.empty()) scanner.Scan(marker);
        scanner.Scan(text);
        Merge(scanner.Hit());
    }
}

void RuleInstances::ScanDecoded(std::string_view text, std::string_view marker) {
    Scan(textScanners_, text, marker);
    // The check saves a lower-case copy of the text when no scanner wants it. The marker is passed
    // as it is, being lower-case already.
    if (!lowerCaseScanners_.empty()) Scan(lowerCaseScanners_, kwb::ToLower(text), marker);
}

void RuleInstances::MergeMatches(const CFixRuleInstance& instance) {
    for (const auto& [key, match] : instance.Matches()) Merge(match.rule);
}

}  // namespace VORNSDK
