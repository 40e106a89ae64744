#include "api/guard.hpp"
#include "vornsdk/main.hpp"

using namespace VORNSDK;

zsdkstring ZSDKMain_GetQVRulesDefinitionList(ZSDKMain* engine) {
    return GuardText([&] { return Unwrap(engine).GetQVRulesDefinitionList(); });
}

zsdkstring ZSDKMain_GetQVRuleDefinition(ZSDKMain* engine, const char* ruleName) {
    return GuardText([&] { return Unwrap(engine).GetQVRuleDefinition(ruleName); });
}
