#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "av/detection_result.hpp"
#include "core/object.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "message/model/key_results.hpp"
#include "message/model/sender_id.hpp"
#include "message/signature/message_signature.hpp"

namespace VORNSDK {

// The result of classifying one message. It is filled before the host gets it, and only read afterwards. The fields
// are as computed; the getters give what the host sees.
class CClass : public ZSDKClass {
public:
    static constexpr uint32_t kNonDeliveryReportFlag = 0x100;
    static constexpr uint32_t kValidBulkFlag = 0x400;
    static constexpr uint32_t kVirusFlag = 0x80000000;

    // How the virus-outbreak level bears on the class.
    enum class VodAsSpam { No, Instead, AtLeast };

    SpamClass GetClass() const;
    int32_t GetLevel() const { return level / 10; }
    int32_t GetMaliciousCategory() const;
    VodLevel GetVirusThreatLevel() const;
    uint32_t GetFlags() const;
    bool IsValidNonBulk() const { return (centerValue & 1) != 0; }
    // Empty unless `tag` is one of the setting SignatureAccessTags.
    std::string GetSignatureText(std::string_view tag) const;

    // Keeps the list, notes its detections in the reference id once, and brings the flags there up to date.
    void SetAVResults(kwb::CRefCount<CAVDetectionResultList> detections, const CSettings& settings);

    SpamClass spamClass = SpamClass::Unknown;
    SpamClass customClass = SpamClass::Unknown;  // by the host's own rules alone
    float score = 0;
    float customScore = 0;
    int32_t level = 0;  // in tenths
    int32_t ttd = 0;
    uint32_t flags = 0;
    uint32_t centerValue = 0;
    VodLevel vodLevel = VodLevel::Unknown;
    VodAsSpam vodAsSpam = VodAsSpam::No;
    bool exposesVirus = false;
    bool fromCache = false;
    std::string rules;
    kwb::CEscapedTokenList refId;  // tells which sources decided the result

    CPtr<const CMessageSignature> signature;           // never empty
    kwb::CRefCount<CAVDetectionResultList> avResults;  // empty unless the message was scanned
    CPtr<const CSenderID> senderId;                    // empty unless outbound tracking found a sender
    // For the caches. Both are empty when something else overruled them.
    SpamResult spamResult;
    VodResult vodResult;
};

}  // namespace VORNSDK
