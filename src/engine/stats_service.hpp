#pragma once

#include "engine/engine_context.hpp"
#include "stats/stats_server.hpp"

namespace VORNSDK {

// The statistics operations of the engine. Each needs a session, and throws CCommError when there is none to be had.
class StatsService {
public:
    StatsService(EngineContext& context, EnabledServices enabledServices);

    std::optional<int32_t> GetCounterInt(std::string_view name);

    // Ignores a null root. Without a session the root is kept for when the server starts.
    void AddMib(const CPtr<CSnmpRootNode>& root);

    // On the host's demand, outside the schedule. Only the trace tells how it went.
    void ReportStatisticCounters();

    CStatsServer& Server() { return server_; }

private:
    CSessionBroker& broker_;
    CStatsServer server_;
};

}  // namespace VORNSDK
