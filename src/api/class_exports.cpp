#include "api/guard.hpp"
#include "core/host_text.hpp"
#include "message/model/class_result.hpp"

using namespace VORNSDK;

int32_t ZSDKClass_GetClass(ZSDKClass* result) { return static_cast<int32_t>(Unwrap(result).GetClass()); }

int32_t ZSDKClass_GetClassCustom(ZSDKClass* result) { return static_cast<int32_t>(Unwrap(result).customClass); }

float ZSDKClass_GetScore(ZSDKClass* result) { return Unwrap(result).score; }

float ZSDKClass_GetScoreCustom(ZSDKClass* result) { return Unwrap(result).customScore; }

int32_t ZSDKClass_GetLevel(ZSDKClass* result) { return Unwrap(result).GetLevel(); }

int32_t ZSDKClass_GetTtd(ZSDKClass* result) { return Unwrap(result).ttd; }

zsdkstring ZSDKClass_GetRefId(ZSDKClass* result) {
    return GuardText([&] { return std::string_view(Unwrap(result).refId.Text()); });
}

zsdkstring ZSDKClass_GetRules(ZSDKClass* result) {
    return GuardText([&] { return std::string_view(Unwrap(result).rules); });
}

int32_t ZSDKClass_GetMaliciousCategory(ZSDKClass* result) { return Unwrap(result).GetMaliciousCategory(); }

int32_t ZSDKClass_GetVirusThreatLevel(ZSDKClass* result) {
    return static_cast<int32_t>(Unwrap(result).GetVirusThreatLevel());
}

int32_t ZSDKClass_GetPhishingThreatLevel(ZSDKClass*) { return 0; }

uint32_t ZSDKClass_GetFlags(ZSDKClass* result) { return Unwrap(result).GetFlags(); }

zsdkstring ZSDKClass_GetSignature(ZSDKClass* result, const char* tag) {
    return GuardText([&] { return Unwrap(result).GetSignatureText(HostText(tag)); });
}

int32_t ZSDKClass_Close(ZSDKClass* result) { return CloseHandle(result); }
