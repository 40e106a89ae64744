#include "engine/rule_description_service.hpp"

namespace VORNSDK {

std::string RuleDescriptionService::GetQVRuleDefinition(std::string_view tag) {
    return StartIfEnabled() ? engine_.GetQVRuleDefinition(tag) : CVORNStaticRulesEngine::kNoList;
}

std::string RuleDescriptionService::GetQVRulesDefinitionList() {
    return StartIfEnabled() ? engine_.GetQVRulesDefinitionList() : CVORNStaticRulesEngine::kNoList;
}

bool RuleDescriptionService::StartIfEnabled() {
    const CPtr<CSettings> settings = context_.Broker().GetSession()->GetSettings();
    if (settings->IsLocalViewEnabled()) engine_.EnsureInit(*settings);
    return settings->IsLocalViewEnabled();
}

}  // namespace VORNSDK
