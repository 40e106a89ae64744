#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "center/session.hpp"
#include "stats/engine_mib.hpp"
#include "stats/stats_listener.hpp"

namespace VORNSDK {

// Publishes one engine's counters: to the host, over UDP where that is configured, and to the Center. Which counters
// there are depends on the Center's settings, so everything but SetHostRoot and Stop is for after the login.
// Thread-safe.
class CStatsServer {
public:
    CStatsServer(const CSettings& settings, const CStatsCollector& stats, EnabledServices enabledServices);

    // The first call builds the MIB and starts listening. The readers below make it themselves.
    void Start();

    // Ends the listening for good, if it has begun.
    void Stop() noexcept;

    // See EngineMib.
    void SetHostRoot(CPtr<CSnmpRootNode> root) { mib_.SetHostRoot(std::move(root)); }
    void AddMib() { mib_.AddMib(); }

    std::optional<int32_t> GetCounterInt(std::string_view name);

    // True when the Center took the report.
    bool ReportCounters2Center(CSession& session);

private:
    const StatServerConfig config_;
    const std::string instanceId_;
    EngineMib mib_;
    std::atomic<bool> isFirstReport_{true};

    kwb::KWBMutex startLock_;
    std::atomic<bool> started_{false};
    std::optional<StatsListener> listener_;
};

}  // namespace VORNSDK
