#pragma once

#include <atomic>
#include <functional>

#include "engine/service_cycle.hpp"
#include "kwb/http/activity_watch.hpp"

namespace VORNSDK {

// The engine's housekeeping. While sleep mode is on and nothing is classified, it does only what is essential.
class ServiceManager {
public:
    struct Steps {
        std::function<void(const ServiceCycle&)> essential;
        std::function<void(const ServiceCycle&)> whileAwake;
    };

    explicit ServiceManager(Steps steps) : steps_(std::move(steps)) {}

    // For calls that keep the housekeeping awake, but neither the downloaders nor the reports. From any thread.
    void MarkActive() {
        if (!marked_.load(std::memory_order_relaxed)) marked_ = true;
    }

    // From one thread at a time. A step that throws ends the cycle, and the activity then counts for the next.
    void RunCycle(const CPtr<CSession>& session);

private:
    const Steps steps_;
    kwb::http::ActivityWatch activity_;
    std::atomic<bool> marked_{false};
};

}  // namespace VORNSDK
