#include "core/host_text.hpp"
#include "engine/main_impl.hpp"

namespace VORNSDK {

void CMainImpl::SynchronizeRules() { services_.rules.SynchronizeRules(); }

void CMainImpl::ReloadRules() { services_.rules.ReloadRules(); }

vornstring CMainImpl::GetRulesList() { return services_.rules.GetRulesList().c_str(); }

vornstring CMainImpl::GetQVRulesDefinitionList() {
    return services_.ruleDescriptions.GetQVRulesDefinitionList().c_str();
}

vornstring CMainImpl::GetQVRuleDefinition(const char* ruleName) {
    return services_.ruleDescriptions.GetQVRuleDefinition(HostText(ruleName)).c_str();
}

vornstring CMainImpl::ValidateCustomRules(const char* folder) {
    return services_.rules.ValidateCustomRules(folder).c_str();
}

}  // namespace VORNSDK
