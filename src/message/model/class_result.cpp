/*
 * Derives what the host sees from the computed fields, which stay as they are.
 */
#include "message/model/class_result.hpp"

#include <algorithm>

namespace VORNSDK {

SpamClass CClass::GetClass() const {
    if (vodAsSpam == VodAsSpam::No) return spamClass;
    // The higher number wins: Suspected (2) at level High becomes Confirmed (4), while ValidBulk
    // (5) stays.
    if (vodAsSpam == VodAsSpam::AtLeast) {
        const bool isThreat = vodLevel == VodLevel::High || vodLevel == VodLevel::Virus;
        return std::max(spamClass, isThreat ? SpamClass::Confirmed : SpamClass::Unknown);
    }
    if (vodLevel == VodLevel::Virus) return SpamClass::Confirmed;
    return vodLevel == VodLevel::High ? SpamClass::Bulk : SpamClass::Unknown;
}

int32_t CClass::GetMaliciousCategory() const {
    // Tests the stored class, so a Confirmed that GetClass derives from the outbreak level alone
    // has no category.
    if (spamClass != SpamClass::Confirmed) return 0;
    if (level == kMaliciousLevel2) return 2;
    return level == kMaliciousLevel1 ? 1 : 0;
}

VodLevel CClass::GetVirusThreatLevel() const {
    return vodLevel == VodLevel::Virus && !exposesVirus ? VodLevel::High : vodLevel;
}

// Bit 0 is masked out, and Virus shows here even where GetVirusThreatLevel lowers it to High:
// 0x401 becomes 0x80000400.
uint32_t CClass::GetFlags() const { return (flags & ~1U) | (vodLevel == VodLevel::Virus ? kVirusFlag : 0); }

std::string CClass::GetSignatureText(std::string_view tag) const {
    const bool allowed = signature->Settings().Config().secrets.signatureAccessTags.contains(tag);
    return allowed ? signature->GetSignature() : "";
}

}  // namespace VORNSDK
