#include "engine/stats_service.hpp"

#include "kwb/base/trace.hpp"

namespace VORNSDK {

StatsService::StatsService(EngineContext& context, EnabledServices enabledServices)
    : broker_(context.Broker()), server_(*context.StartUpSettings(), context.Stats(), std::move(enabledServices)) {}

std::optional<int32_t> StatsService::GetCounterInt(std::string_view name) {
    broker_.GetSession();
    return server_.GetCounterInt(name);
}

void StatsService::AddMib(const CPtr<CSnmpRootNode>& root) {
    if (!root) return;
    server_.SetHostRoot(root);
    broker_.GetSession();
    server_.AddMib();
}

void StatsService::ReportStatisticCounters() {
    const CPtr<CSession> session = broker_.GetSession();
    const char* outcome = "Reporting is disabled, no counters were reported";
    if (session->GetSettings()->Ext().service.reportCountersEnabled) {
        outcome = server_.ReportCounters2Center(*session) ? "Successfully reported statistic counters"
                                                          : "Failed to report statistic counters";
    }
    kwb::KwbTrace("[%s:%d] [CMain::ReportStatisticCounters()] %s", KWB_HERE, outcome);
}

}  // namespace VORNSDK
