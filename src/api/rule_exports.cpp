#include "api/guard.hpp"
#include "engine/main_impl.hpp"

using namespace VORNSDK;

void ZSDKMain_SynchronizePatterns(ZSDKMain* engine) {
    GuardStatus([&] { Unwrap(engine).AllServices().rules.SynchronizeRules(); });
}

zsdkstring ZSDKMain_GetRulesList(ZSDKMain* engine) {
    return GuardText([&] { return Unwrap(engine).AllServices().rules.GetRulesList(); });
}

zsdkstring ZSDKMain_ValidateCustomRules(ZSDKMain* engine, const char* folder) {
    return GuardText([&] { return Unwrap(engine).AllServices().rules.ValidateCustomRules(folder); });
}
