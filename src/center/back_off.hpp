#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "kwb/platform/clock.hpp"

namespace VORNSDK {

// The pause that an overloaded Center asks for. Thread-safe.
class CBackOff {
public:
    // The window that all engines of the process share.
    static CBackOff& Instance();

    // Takes the value of one reply; 0 asks for nothing. The fifth request opens the window, each later one restarts it.
    void Report(uint32_t seconds);

    // A window lasts five minutes at most. Once it is seen to have ended, the count of requests starts again.
    bool IsActive();

private:
    std::atomic<bool> open_{false};
    std::mutex mutex_;
    kwb::Clock::TimePoint end_{};
    uint32_t requests_ = 0;
};

}  // namespace VORNSDK
