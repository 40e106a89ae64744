#pragma once

#include <atomic>
#include <optional>

#include "center/session_broker.hpp"
#include "core/stats_collector.hpp"
#include "kwb/net/resolver.hpp"
#include "kwb/threads/semaphore.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

// What the services of one engine share. It is built before them and outlives them. Thread-safe.
class EngineContext {
public:
    // Throws CGeneralError 2 for a configuration that the engine cannot start with.
    explicit EngineContext(std::string_view configuration);

    // The configuration alone. What the Center has to say is in the settings of a session.
    const CPtr<CSettings>& StartUpSettings() const { return settings_; }

    CStatsCollector& Stats() { return stats_; }
    CSessionBroker& Broker() { return broker_; }

    // For a CConcurrentLocker around local classification; null when there is no limit.
    kwb::KWBSyncObject* CpuLimiter() { return cpuLimiter_ ? &*cpuLimiter_ : nullptr; }

    // The session for a classification, which need not be connected as long as it has a ticket. Without one, it
    // connects or throws CCommError 201, as `BlockFirstAuthentication` says.
    CPtr<CSession> GetClassificationSession();

    void SetResolver(kwb::HostResolverFunction resolver);
    bool HasResolver() const { return hasResolver_; }
    bool MayWorkInBackground() const { return HasResolver() && broker_.GetBackgroundConnectionStatus(); }

private:
    const CPtr<CSettings> settings_;
    std::optional<kwb::KWBSemaphore> cpuLimiter_;
    std::atomic<bool> hasResolver_{false};
    CStatsCollector stats_;
    CSessionBroker broker_;
};

}  // namespace VORNSDK
