#include "message/query/category_pick.hpp"

#include "kwb/platform/clock.hpp"
#include "message/query/classify_reply.hpp"

namespace VORNSDK {
namespace {

using enum FeatureKind;

// The order decides between equal answers.
constexpr FeatureKind kSpamKinds[] = {SenderIP, Url, Domain, From, Subject, SubjectBody, ApxSubject, Image};
constexpr FeatureKind kOutbreakKinds[] = {SenderIP, Url, Domain, From, Subject, SubjectBody, ApxSubject};

// A value that is known to be good outweighs everything.
bool Displaces(const CCategoryResult& result, SpamClass current) {
    if (current == SpamClass::NonSpam) return false;
    if (result.spamClass == SpamClass::NonSpam || result.spamClass > current) return true;
    return result.spamClass == SpamClass::Confirmed &&
           (result.level == kMaliciousLevel1 || result.level == kMaliciousLevel2);
}

void TakeSpam(const CCategoryResult& result, FeatureKind kind, CSpamClassInternal& pick) {
    pick.kind = static_cast<uint8_t>(kind);
    pick.value = result.value->GetHash();
    pick.spamClass = result.spamClass;
    pick.level = result.level;
    pick.ttd = result.ttd;
    pick.expiry = kwb::Clock::UnixSeconds() + result.lifetime;
    pick.flags = result.flags;
}

SpamResult PickSpam(const ClassifyAnswer& answer, const CSettings& settings) {
    const auto pick = kwb::MakeRef<CSpamClassInternal>();
    pick->reference = answer.reference;
    pick->centerValue = answer.centerValue;
    for (const FeatureKind kind : kSpamKinds) {
        for (const CCategoryResult& result : answer.results.at(kind)) {
            if (pick->value.empty() || Displaces(result, pick->spamClass)) {
                TakeSpam(result, kind, *pick);
            } else if (result.spamClass == SpamClass::Unknown) {
                pick->flags |= result.flags;
            }
        }
    }
    for (const CCategoryResult& result : answer.results.at(SenderIP)) {
        pick->scorePart += settings.GetIPRepRBLTagScore(result.name);
    }
    return pick;
}

struct OutbreakCandidate {
    VodLevel level;
    OutbreakClass outbreakClass;
    uint8_t kind;
    std::string_view value;
    uint32_t flags;
    int32_t lifetime;
};

// Keeps the first candidate of the highest level.
void Consider(const OutbreakCandidate& candidate, CVodClassInternal& pick) {
    if (!pick.value.empty() && candidate.level <= pick.level) return;
    pick.level = candidate.level;
    pick.outbreakClass = candidate.outbreakClass;
    pick.kind = candidate.kind;
    pick.value = candidate.value;
    pick.flags = candidate.flags;
    pick.expiry = kwb::Clock::UnixSeconds() + candidate.lifetime;
}

void PickCategoryOutbreak(const ClassifyAnswer& answer, CVodClassInternal& pick) {
    for (const FeatureKind kind : kOutbreakKinds) {
        for (const CCategoryResult& result : answer.results.at(kind)) {
            Consider({.level = LevelOf(result.vodClass),
                      .outbreakClass = result.vodClass,
                      .kind = static_cast<uint8_t>(kind),
                      .value = result.value->GetHash(),
                      .flags = result.vodFlags,
                      .lifetime = result.vodLifetime},
                     pick);
        }
    }
}

void PickAttachmentOutbreak(const CMessageSignature& signature, const CVodThreatLevels& levels, SpamClass spamClass,
                            CVodClassInternal& pick) {
    for (const CAttachment& attachment : signature.attachmentValues) {
        const auto consider = [&](const COpenValue& value) {
            const ThreatQuery query{.size = signature.largestAttachmentSize,
                                    .group = attachment.group,
                                    .spamClass = static_cast<int32_t>(spamClass),
                                    .detectionKind = value.result.outbreakClass};
            Consider({.level = VodLevel{levels.GetThreatLevel(query)},
                      .outbreakClass = OutbreakClass{value.result.outbreakClass},
                      .kind = static_cast<uint8_t>(value.kind),
                      .value = value.keyText,
                      .flags = value.result.ttd,  // for attachments, the Center sends its flags in this field
                      .lifetime = value.result.lifetime},
                     pick);
        };
        consider(attachment.fullChecksum);
        for (const COpenValue& value : attachment.bodyValues) consider(value);
        consider(attachment.name);
    }
}

}  // namespace

KeyResults PickResults(const ClassifyAnswer& answer, const CMessageSignature& signature, const CSettings& settings) {
    KeyResults results{.spam = PickSpam(answer, settings), .message = answer.message};
    if (signature.HasAttachmentQuery()) {
        const auto vod = kwb::MakeRef<CVodClassInternal>();
        vod->reference = answer.reference;
        PickCategoryOutbreak(answer, *vod);
        PickAttachmentOutbreak(signature, settings.Ext().threatLevels, results.spam->spamClass, *vod);
        results.vod = vod;
    }
    return results;
}

}  // namespace VORNSDK
