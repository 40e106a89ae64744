#include "api/guard.hpp"
#include "core/host_text.hpp"
#include "engine/main_impl.hpp"

using namespace VORNSDK;

zsdkstring ZSDKMain_GetQVRulesDefinitionList(ZSDKMain* engine) {
    return GuardText([&] { return Unwrap(engine).AllServices().ruleDescriptions.GetQVRulesDefinitionList(); });
}

zsdkstring ZSDKMain_GetQVRuleDefinition(ZSDKMain* engine, const char* ruleName) {
    return GuardText(
        [&] { return Unwrap(engine).AllServices().ruleDescriptions.GetQVRuleDefinition(HostText(ruleName)); });
}
