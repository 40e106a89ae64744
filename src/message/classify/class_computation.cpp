/*
 * Folds the answers of a Decision and the local rule results of a signature into one CClass.
 * ComputeClass creates the result and a short-lived ClassComputation, whose SetResults runs its
 * steps over that shared result in a fixed order. The order matters because later steps read or
 * replace what earlier ones wrote, and two private flags carry a finding from one step to a later
 * one. The signature's ruleResults have to be filled before the call, since the score and the rule
 * names are taken from there.
 */
#include "message/classify/class_computation.hpp"

#include <algorithm>
#include <string>

#include "kwb/base/numbers.hpp"
#include "message/signature/rule_instances.hpp"

namespace VORNSDK {
namespace {

// A threshold of 0 is not set. A score can raise a class but, short of clearing the message, never lowers one.
SpamClass ClassFromScore(float score, SpamClass current, const LocalViewThresholds& thresholds) {
    using enum SpamClass;
    const auto reaches = [&](float threshold) { return threshold != 0 && score >= threshold; };
    // A score of exactly 0 does not clear a message: with nonSpam at 1, a score of 0.5 gives
    // NonSpam, but 0 does not. A message that is already NonSpam stays so whatever its score.
    if (current == NonSpam || (thresholds.nonSpam != 0 && score != 0 && score <= thresholds.nonSpam)) return NonSpam;
    // The gravest class is tried first and the first match wins. With bulk at 5 and confirmed at
    // 10, a score of 7 turns Suspected into Bulk but leaves Confirmed alone.
    if (current == Confirmed || reaches(thresholds.confirmed)) return Confirmed;
    if (current == Bulk || reaches(thresholds.bulk)) return Bulk;
    return reaches(thresholds.suspected) ? Suspected : current;
}

CClass::VodAsSpam VodAsSpamMode(const CSettings& settings) {
    // Takes precedence, so vod2SpamEnabled counts only when this is off.
    if (settings.EvaluatesVodAsSpam()) return CClass::VodAsSpam::AtLeast;
    return settings.Config().classification.vod2SpamEnabled ? CClass::VodAsSpam::Instead : CClass::VodAsSpam::No;
}

// Each step may overrule those before it, and says so in the reference id.
class ClassComputation {
public:
    ClassComputation(const Decision& decision, const CMessageSignature& signature, const CSettings& settings,
                     CClass& result)
        : decision_(decision),
          signature_(signature),
          settings_(settings),
          verdict_(signature.Verdict()),
          antiSpam_(settings.IsAntiSpamEnabled()),
          result_(result) {}

    void SetResults();

private:
    void ApplySpamResult(const CSpamClassInternal& spam);
    void TakeRuleResults();
    void ApplyListHit();
    void ApplyShortCircuit();
    void ComputeScore();
    void ApplyVodResult(const CVodClassInternal& vod);
    void ApplyLocalBlock();
    void ApplyMessageClass(const CMsgClassInternal& message);
    void ApplyVerdict(const RuleHit& verdict);
    void ApplyNonDeliveryReport();
    void KeepForCaches();
    void NoteOutcome();

    void Note(std::string_view item) { result_.refId.AddString(item); }
    void Note(std::string_view name, std::string_view value) { result_.refId.AddNameValue(name, value); }
    void NoteScore(std::string_view name, float score) { Note(name, kwb::FormatFixed(score, 3)); }
    template <class Code>
    void NoteCode(std::string_view name, Code code) {
        result_.refId.AddNameInt(name, static_cast<int32_t>(code));
    }

    const Decision& decision_;
    const CMessageSignature& signature_;
    const CSettings& settings_;
    const std::optional<RuleHit>& verdict_;
    const bool antiSpam_;
    CClass& result_;

    // Set by ApplyShortCircuit when the rule scores alone reached the threshold; ApplyVerdict then
    // leaves the class to the score.
    bool decidedByScore_ = false;
    // Set by ApplyMessageClass when the class or level comes from the answer for this one message;
    // KeepForCaches then attaches nothing.
    bool overruledByCenter_ = false;
};

void ClassComputation::SetResults() {
    const KeyResults& results = decision_.results;
    if (antiSpam_) {
        if (results.spam) ApplySpamResult(*results.spam);
        TakeRuleResults();
        // Leaves before the score, the threat level, the outcome notes and KeepForCaches. With
        // anti-spam off a list hit takes the long way instead, and ApplyVerdict uses its flags,
        // level and name but not its action.
        if (decision_.shortCircuit && signature_.Rules().HasListHit()) return ApplyListHit();
        if (decision_.shortCircuit) ApplyShortCircuit();
        ComputeScore();
    }
    if (results.vod && settings_.IsVodEnabled()) ApplyVodResult(*results.vod);
    if (antiSpam_) ApplyLocalBlock();
    ApplyMessageClass(results.message);
    if (verdict_) ApplyVerdict(*verdict_);
    ApplyNonDeliveryReport();
    KeepForCaches();
    NoteOutcome();
}

void ClassComputation::ApplySpamResult(const CSpamClassInternal& spam) {
    Note("str", spam.reference);
    // The reference is noted either way, but without RPD the class, level and flags of the answer
    // are not taken over.
    if (!settings_.IsRPDEnabled()) return;
    result_.spamClass = spam.spamClass;
    result_.level = spam.level;
    result_.ttd = spam.ttd;
    result_.flags |= spam.flags;
    result_.centerValue = spam.centerValue;
    result_.fromCache = spam.cached;
    NoteCode("ss", spam.spamClass);
    if (spam.cached) Note("sh");
}

void ClassComputation::TakeRuleResults() {
    const RuleResults& hits = signature_.ruleResults;
    const bool withCustomRules = settings_.IsLocalViewCustomRulesEnabled();
    // Has to happen before ComputeScore, which adds up result_.customScore and not the score in
    // the hits.
    if (withCustomRules) result_.customScore = hits.customScore;
    if (settings_.IsLocalViewEnabled()) result_.rules = hits.localViewRules + (withCustomRules ? hits.customRules : "");
}

// The only place where a rule can make a message non-spam, and nothing else counts beside it.
void ClassComputation::ApplyListHit() {
    Note("wb");
    // The verdict is read without a check, so a list hit has to come with one. The cast relies on
    // RuleAction and SpamClass sharing their numbers.
    result_.spamClass = static_cast<SpamClass>(verdict_->action);
    result_.rules = (settings_.IsLocalViewEnabled() ? signature_.ruleResults.localViewRules : "") + verdict_->name;
}

void ClassComputation::ApplyShortCircuit() {
    const RuleResults& hits = signature_.ruleResults;
    // Tells a stop caused by the scores from one caused by a verdict or by the address score. With
    // a threshold of 10, local 6 and custom 4.5 make this true; local 6 and custom 3 leave it
    // false, and the verdict's action will count.
    decidedByScore_ = hits.localScore + hits.customScore >= settings_.GetShortCircuitThreshold();
    Note("sc");
}

void ClassComputation::ComputeScore() {
    const KeyResults& results = decision_.results;
    const bool withAddresses = settings_.IsIPRepRBLEnabled();
    const float addressScore = withAddresses && results.spam ? results.spam->scorePart : 0;
    // Custom 2.5, address 1 and local 3 give 6.5; a message score of 2 raises that to 8.5 if
    // proactive patterns are enabled.
    result_.score = result_.customScore + addressScore + signature_.ruleResults.localScore;
    if (settings_.IsProactivePatternsEnabled()) result_.score += static_cast<float>(results.message.score);

    NoteScore("re", result_.score);
    NoteScore("recu", result_.customScore);
    if (withAddresses) NoteScore("reip", addressScore);

    const LocalViewThresholds thresholds = settings_.GetLocalViewThresholds();
    // Starts from the class that ApplySpamResult set, so it has to run after it. The custom class
    // is worked out in the same way, but from the custom score alone.
    result_.spamClass = ClassFromScore(result_.score, result_.spamClass, thresholds);
    result_.customClass = ClassFromScore(result_.customScore, result_.customClass, thresholds);
}

void ClassComputation::ApplyVodResult(const CVodClassInternal& vod) {
    const SpamResult& spam = decision_.results.spam;
    // The short form "str" points to the reference that ApplySpamResult noted, which exists only
    // with anti-spam on.
    const bool sameReference = antiSpam_ && vod.reference == (spam ? spam->reference : "");
    Note("vtr", sameReference ? "str" : vod.reference);
    result_.flags |= vod.flags;
    result_.vodLevel = vod.level;
    NoteCode("vl", vod.level);
    if (vod.cached) Note("vh");
}

void ClassComputation::ApplyLocalBlock() {
    const ClassificationConfig& config = settings_.Config().classification;
    // The comparison relies on the numeric order of SpamClass: Confirmed and ValidBulk are left
    // alone, while Bulk and the classes below it, NonSpam included, are replaced.
    if (!config.blockByLocal || result_.spamClass > SpamClass::Bulk || !signature_.IsEmptyMessage()) return;
    result_.spamClass = SpamClass{config.blockByLocalClass};
    Note("lb");
}

void ClassComputation::ApplyMessageClass(const CMsgClassInternal& message) {
    result_.flags |= message.flags;
    // With a local verdict the flags above still count, but the class and level given for this
    // message do not.
    if (verdict_) return;
    if (settings_.IsVodEnabled() && message.vodLevel != VodLevel::Unknown) {
        result_.vodLevel = message.vodLevel;
        overruledByCenter_ = true;
        NoteCode("mvl", message.vodLevel);
    }
    if (antiSpam_ && message.spamClass != SpamClass::Unknown) {
        result_.spamClass = message.spamClass;
        overruledByCenter_ = true;
        NoteCode("mss", message.spamClass);
    }
}

void ClassComputation::ApplyVerdict(const RuleHit& verdict) {
    result_.flags |= verdict.flagBits;
    if (settings_.IsVodEnabled() && verdict.level != 0) result_.vodLevel = VodLevel{verdict.level};
    if (antiSpam_ && !decidedByScore_ && verdict.action != RuleAction::Unknown) {
        // Such a verdict takes away whatever class was reached, even Confirmed, but leaves Unknown
        // and not NonSpam.
        const bool onlyLiftsSuspicion = verdict.action == RuleAction::NonSpam;
        result_.spamClass = onlyLiftsSuspicion ? SpamClass::Unknown : static_cast<SpamClass>(verdict.action);
    }
    if (!verdict.name.empty()) Note("pt", verdict.name);
}

void ClassComputation::ApplyNonDeliveryReport() {
    const std::optional<NonDeliveryReport>& report = signature_.ndr;
    if (report) result_.flags |= CClass::kNonDeliveryReportFlag;
    // The flag may also have come with an answer or a verdict, so a message without a local report
    // can still get the general class below. The finer classes need the report itself.
    if (!(result_.flags & CClass::kNonDeliveryReportFlag)) return;

    const NdrExSettings& ndr = settings_.Ext().ndr;
    if (ndr.isNdrClassEnabled) result_.spamClass = SpamClass{ndr.isNdrClass};
    if (!report || !ndr.ndr2Enabled) return;
    if (report->IsGenuine()) result_.spamClass = SpamClass{ndr.trueClass};
    // A forged report can only raise the class, where a genuine one replaces it: if Confirmed is
    // already set, a falseClass of Bulk changes nothing.
    if (report->IsForged()) result_.spamClass = std::max(result_.spamClass, SpamClass{ndr.falseClass});
}

void ClassComputation::KeepForCaches() {
    // A class settled by the verdict or by the answer for this message does not follow from the
    // spam and threat answers, so these are then not attached. A verdict without an action does
    // not prevent it.
    if (overruledByCenter_ || (verdict_ && verdict_->action != RuleAction::Unknown)) return;
    result_.spamResult = decision_.results.spam;
    result_.vodResult = decision_.results.vod;
}

void ClassComputation::NoteOutcome() {
    if (antiSpam_) {
        // Runs last so that the notes show the outcome of all steps here. PostClassify may still
        // change the class to ValidBulk afterwards.
        NoteCode("cl", result_.spamClass);
        NoteCode("cld", result_.customClass);
    }
    Note("fgs", std::to_string(result_.GetFlags()));
}

}  // namespace

CPtr<CClass> ComputeClass(const Decision& decision, const CMessageSignature& signature, const CSettings& settings) {
    CPtr<CClass> result = MakeObject<CClass>();
    result->signature = &signature;
    result->vodAsSpam = VodAsSpamMode(settings);
    result->exposesVirus = settings.ExposesVtlVirus();
    ClassComputation(decision, signature, settings, *result).SetResults();
    return result;
}

}  // namespace VORNSDK
