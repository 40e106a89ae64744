/*
 * Tries to settle a message without asking the Center. ClassifyLocal reads the headers and looks
 * for a decision, reads the body only if there is none, then collects the rule results and has
 * ComputeClass weigh them. The decisions draw on list hits, rule scores, cached answers and the
 * types of the attachments, and no decision means a null result. The signature is shared with the
 * caller and keeps what was read, so the Center's stage can go on from it, including
 * FallBackOnOutbreaks when the Center cannot be reached.
 */
#include "message/classify/local_pass.hpp"

#include <algorithm>

#include "center/session.hpp"
#include "kwb/base/ascii.hpp"
#include "message/parse/message_analysis.hpp"
#include "message/signature/rule_instances.hpp"

namespace VORNSDK {
namespace {

// What attachments of these types and this size mean in a message of that class, whatever their content.
VodResult ComputeAttachmentVodClass(const CMessageSignature& signature, SpamClass spamClass) {
    const auto vod = kwb::MakeRef<CVodClassInternal>();
    for (const CAttachment& attachment : signature.attachmentValues) {
        // The size is that of the largest attachment for each query, and only the group differs;
        // the highest level found is kept.
        const ThreatQuery query{.size = signature.largestAttachmentSize,
                                .group = attachment.group,
                                .spamClass = static_cast<int32_t>(spamClass)};
        vod->level = std::max(vod->level, VodLevel{signature.Settings().Ext().threatLevels.GetThreatLevel(query)});
    }
    return vod;
}

// The Center's rules for telling real reports from forged ones have no score, and are named "<family>_...".
void MarkNonDeliveryReport(CMessageSignature& signature) {
    const CSettings& settings = signature.Settings();
    if (!signature.ndr || !signature.Verdict() || !settings.Ext().ndr.ndr2Enabled) return;
    for (const std::string& name : kwb::SplitEscapedList(signature.ruleResults.zeroScoreRules)) {
        if (!kwb::Contains(name, '_')) continue;
        // A rule named "abc_12" has the family "abc". The prefix has to match the family exactly,
        // while the other setting is looked for without regard to case. One name sets at most one
        // mark, but different names can set both.
        const std::string family = name.substr(0, name.find('_'));
        if (family == settings.GetNDR2Prefix()) {
            signature.ndr->prefixMark = true;
        } else if (kwb::FindNoCase(family, settings.GetNDR2Add()) != std::string::npos) {
            signature.ndr->addMark = true;
        }
    }
}

bool IsFinal(const std::optional<RuleHit>& verdict) {
    // A verdict of Bulk or Suspected does not end the analysis, since more of the message may
    // still change the outcome.
    return verdict && (verdict->action == RuleAction::Confirmed || verdict->action == RuleAction::NonSpam);
}

}  // namespace

bool IsConclusive(const SpamResult& spam) {
    const SpamClass spamClass = ClassOf(spam);
    return spamClass == SpamClass::Confirmed || spamClass == SpamClass::Bulk || spamClass == SpamClass::NonSpam;
}

CPtr<CClass> LocalPass::ClassifyLocal(CMessage& message) {
    MessageAnalysis analysis(message, signature_);
    analysis.ProcessHeaders();
    std::optional<Decision> decision = DecideByHeader();
    if (!decision) {
        analysis.ProcessBody();
        decision = DecideByWholeMessage();
    }
    // ComputeClass reads these results, so they are collected first. They are needed without a
    // decision too, because the Center's stage weighs the same signature later.
    signature_.ruleResults = CollectRuleResults(signature_.Rules().Hits());
    CPtr<CClass> result = decision ? ComputeClass(*decision, signature_, signature_.Settings()) : nullptr;
    // Too late for a class that is settled here, but a threat report still describes the message by these marks.
    MarkNonDeliveryReport(signature_);
    return result;
}

std::optional<Decision> LocalPass::FallBackOnOutbreaks() {
    // Medium is enough here, while DecideByWholeMessage asks for High as long as the Center is not
    // known to be down. An attachment at Medium can thus pass ClassifyLocal undecided and be
    // settled here.
    return signature_.HasAttachmentQuery() ? DecideByOutbreaks(VodLevel::Medium) : std::nullopt;
}

// While the Center is down, stale cache entries are served too, as no fresh answer can replace
// them.
SpamResult LocalPass::ComputeSpamClass() { return caches_.ComputeSpamClass(signature_, Stale()); }

std::optional<Decision> LocalPass::DecideByHeader() {
    const CSettings& settings = signature_.Settings();
    // While viruses are looked for, even known spam has to be read to its end.
    const SpamResult spam = settings.IsAntiSpamEnabled() && !settings.IsVodEnabled() ? ComputeSpamClass() : nullptr;
    // Bulk and NonSpam do not end the analysis at the headers; DecideByWholeMessage looks at them
    // once the body is read.
    if (ClassOf(spam) == SpamClass::Confirmed) return Decision{{.spam = spam}};
    // A list hit counts even when short-circuiting is switched off, so it stands before that
    // check.
    if (signature_.Rules().HasListHit()) return Decision{.shortCircuit = true};

    if (!settings.Config().classification.shortCircuitEnabled) return std::nullopt;
    if (IsFinal(signature_.Verdict()) || ScoreEndsAnalysis()) return Decision{.shortCircuit = true};
    // The address score alone may reach the threshold. The answer goes along in the decision
    // because ComputeScore takes the score from it.
    if (spam && spam->scorePart >= settings.GetShortCircuitThreshold()) {
        return Decision{.results = {.spam = spam}, .shortCircuit = true};
    }
    return std::nullopt;
}

std::optional<Decision> LocalPass::DecideByWholeMessage() {
    if (signature_.HasAttachmentQuery()) {
        // With such attachments a conclusive spam answer does not settle the message by itself;
        // the threat level has to reach the threshold.
        if (auto decision = DecideByOutbreaks(IsCenterDown() ? VodLevel::Medium : VodLevel::High)) return decision;
    } else if (const SpamResult spam = ComputeSpamClass(); IsConclusive(spam)) {
        return Decision{{.spam = spam}};
    }
    if (ScoreEndsAnalysis()) return Decision{.shortCircuit = true};
    return std::nullopt;
}

std::optional<Decision> LocalPass::DecideByOutbreaks(VodLevel threshold) {
    const SpamResult spam = ComputeSpamClass();
    const VodResult cached = caches_.ComputeVodClass(signature_, Stale());
    // Depends on the spam class, so that is looked up first. On equal levels the cached answer is
    // preferred below.
    const VodResult byType = ComputeAttachmentVodClass(signature_, ClassOf(spam));
    const VodResult& vod = LevelOf(cached) >= LevelOf(byType) ? cached : byType;
    if (LevelOf(vod) < threshold) return std::nullopt;
    return Decision{{.spam = spam, .vod = vod}};
}

bool LocalPass::ScoreEndsAnalysis() const {
    const CSettings& settings = signature_.Settings();
    // Reads the live hits, because ruleResults is not collected until a decision has been sought.
    const CSecondEngineInstance& hits = signature_.Rules().Hits();
    return settings.Config().classification.shortCircuitEnabled &&
           hits.ScoreTotal() + hits.LocalScoreTotal() >= settings.GetShortCircuitThreshold();
}

bool LocalPass::IsCenterDown() const { return session_.GetLastCommStatus() == CommStatus::Down; }

}  // namespace VORNSDK
