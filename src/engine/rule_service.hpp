#pragma once

#include <string>

#include "engine/engine_context.hpp"
#include "engine/repeat_timer.hpp"
#include "engine/service_cycle.hpp"
#include "rules/store/rule_store.hpp"

namespace VORNSDK {

// The engine's operations on its rules. Those that a host calls throw CCommError when there is no session to be had.
class RuleService {
public:
    explicit RuleService(EngineContext& context) : context_(context), store_(context.StartUpSettings()) {}

    // Loads what the last run left on the disk, so that the first message meets rules even without a Center.
    void Start();
    void Stop() noexcept { store_.Stop(); }
    void OnCenterSettings(const CSettings& settings) { store_.SetFetchRules(settings); }

    kwb::CRefCount<const RuleSnapshot> Current() const { return store_.Current(); }

    void ReloadRules();
    void SynchronizeRules();
    std::string GetRulesList();
    std::string ValidateCustomRules(const char* folder);

    // For the service-manager thread. An idle engine synchronises only at the long interval, unless sets that did not
    // load are to be fetched again.
    void SynchronizeInBackground(const ServiceCycle& cycle);
    bool IsRefetchDue() const { return store_.IsRefetchDue(); }

private:
    CPtr<CSettings> SessionSettings() { return context_.Broker().GetSession()->GetSettings(); }

    EngineContext& context_;
    RuleStore store_;
    RepeatTimer idleSync_{RepeatTimer::First::AfterInterval};
};

}  // namespace VORNSDK
