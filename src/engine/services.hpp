#pragma once

#include <cstdint>

#include "engine/av_service.hpp"
#include "engine/custom_category_service.hpp"
#include "engine/engine_context.hpp"
#include "engine/message_service.hpp"
#include "engine/rule_description_service.hpp"
#include "engine/rule_service.hpp"
#include "engine/service_cycle.hpp"
#include "engine/stats_service.hpp"
#include "engine/url_service.hpp"

namespace VORNSDK {

// The services of one engine, and the order in which they take their turns. Each is a class of its own that gets the
// context and the services it calls. They are built in the order of the members, which must neither touch the network
// nor start a thread, and are destroyed in reverse.
class Services {
public:
    explicit Services(EngineContext& context) : context_(context) {}

    // Before a session with other Center-sent settings than the last one's is handed out.
    void OnCenterSettings(const CPtr<CSettings>& settings);

    // The service-manager thread's work: what goes on in sleep mode too, and the rest.
    void RunEssentialSteps(const ServiceCycle& cycle);
    void RunSyncSteps(const ServiceCycle& cycle);

    // The reporting thread's work. True when the Center took the report.
    bool ReportCounters();

    // The ZSDKService bits of the services that are switched on and can run, each of them started.
    uint32_t GetEnabledServices();

    // Shut-down: first the threads that send through the broker's transport, and after that has stopped, all others.
    void StopSenders() noexcept;
    void Stop() noexcept;

private:
    EngineContext& context_;

public:
    RuleService rules{context_};
    AVService av{context_};

    MessageService messages{context_, av.Engine(), [this] { return rules.Current(); }};

    UrlService urls{context_};

    CustomCategoryService customCategories{context_};
    RuleDescriptionService ruleDescriptions{context_};

    StatsService statistics{context_, [this] { return GetEnabledServices(); }};
};

// The ZSDKService bits that these settings switch on.
uint32_t SwitchedOnServices(const CSettings& settings);

}  // namespace VORNSDK
