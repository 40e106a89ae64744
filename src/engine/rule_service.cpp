#include "engine/rule_service.hpp"

#include "kwb/base/trace.hpp"

namespace VORNSDK {

// A lock file that cannot be opened is no reason not to start: the Center still classifies.
void RuleService::Start() try { store_.ReloadRules(context_.StartUpSettings()); } catch (const std::exception& error) {
    kwb::KwbTrace("CMain::SetUpRuleEngines() - %s", error.what());
}

void RuleService::ReloadRules() { store_.ReloadRules(SessionSettings()); }

void RuleService::SynchronizeRules() { store_.SynchronizeRules(*context_.Broker().GetSession()); }

std::string RuleService::GetRulesList() {
    return SessionSettings()->IsLocalViewEnabled() ? store_.GetHitRuleNames() : std::string();
}

std::string RuleService::ValidateCustomRules(const char* folder) {
    const CPtr<CSettings> settings = SessionSettings();
    return folder ? ValidateRuleFolder(settings, folder) : "path is NULL";
}

void RuleService::SynchronizeInBackground(const ServiceCycle& cycle) {
    const CSettings& settings = cycle.settings;
    if (!store_.IsRefetchDue() && !cycle.wasActive && !idleSync_.IsDue(settings.Ext().service.longSyncInterval)) return;
    if (settings.IsProactivePatternsEnabled() && settings.Config().rules.backgroundSynchronizedPatterns)
        store_.SynchronizeRules(*cycle.session);
    idleSync_.Restart();
}

}  // namespace VORNSDK
