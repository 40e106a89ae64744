#include "api/guard.hpp"
#include "vornsdk/main.hpp"

using namespace VORNSDK;

void ZSDKMain_SynchronizePatterns(ZSDKMain* engine) {
    GuardStatus([&] { Unwrap(engine).SynchronizeRules(); });
}

zsdkstring ZSDKMain_GetRulesList(ZSDKMain* engine) {
    return GuardText([&] { return Unwrap(engine).GetRulesList(); });
}

zsdkstring ZSDKMain_ValidateCustomRules(ZSDKMain* engine, const char* folder) {
    return GuardText([&] { return Unwrap(engine).ValidateCustomRules(folder); });
}
