#include "engine/services.hpp"

#include "vornsdk/zsdk.h"

namespace VORNSDK {

void Services::OnCenterSettings(const CPtr<CSettings>& settings) { rules.OnCenterSettings(*settings); }

void Services::RunEssentialSteps(const ServiceCycle& cycle) { av.StartIfEnabled(cycle); }

// A step that throws puts off those behind it until the next cycle.
void Services::RunSyncSteps(const ServiceCycle& cycle) {
    statistics.Server().Start();

    urls.CleanCache(cycle);

    customCategories.SyncLocalFiles(cycle.session->GetSettings());

    urls.ReloadTldList(cycle);

    // A set lost from the disk is fetched at once, not at the next synchronisation point.
    if (messages.HandleAntiSpamSyncPoint(cycle) || rules.IsRefetchDue()) rules.SynchronizeInBackground(cycle);
}

bool Services::ReportCounters() { return statistics.Server().ReportCounters2Center(*context_.Broker().GetSession()); }

uint32_t Services::GetEnabledServices() {
    const CPtr<CSession> session = context_.Broker().GetSession();
    const CSettings& settings = *session->GetSettings();
    urls.Engine().Init(settings);
    uint32_t enabled = SwitchedOnServices(settings);
    if (!messages.CanTrackSenders()) enabled &= ~ZSDK_SERVICE_OUTBOUND_SPAM;
    customCategories.Start(session->GetSettings());
    return enabled;
}

void Services::StopSenders() noexcept { urls.Engine().StopRequests(); }

void Services::Stop() noexcept {
    statistics.Server().Stop();

    customCategories.Stop();

    urls.Engine().Shutdown();

    ruleDescriptions.Stop();
    rules.Stop();
}

uint32_t SwitchedOnServices(const CSettings& settings) {
    uint32_t services = ZSDK_SERVICE_URL_CATEGORIES | ZSDK_SERVICE_IP_REPUTATION;
    if (settings.IsAntiSpamEnabled()) services |= ZSDK_SERVICE_ANTI_SPAM;
    if (settings.IsVodEnabled()) services |= ZSDK_SERVICE_VIRUS_OUTBREAK;
    if (settings.Ext().outbound.enabled) services |= ZSDK_SERVICE_OUTBOUND_SPAM;
    if (settings.IsCustomCategoriesEnabled()) services |= ZSDK_SERVICE_CUSTOM_CATEGORIES;
    if (settings.IsAVEnabled()) services |= ZSDK_SERVICE_ANTI_VIRUS;
    return services;
}

}  // namespace VORNSDK
