#include "center/back_off.hpp"

#include <algorithm>

#include "kwb/base/singleton.hpp"

namespace VORNSDK {
namespace {

constexpr uint32_t kRequestsToOpen = 5;
constexpr kwb::Seconds kLongestWindow{300};

}  // namespace

// A child that fork() made gets its own, as a thread of the parent may have held the lock.
CBackOff& CBackOff::Instance() { return kwb::KWBForkSingleton<CBackOff>::Instance(); }

void CBackOff::Report(uint32_t seconds) {
    if (seconds == 0) return;
    const std::lock_guard lock(mutex_);
    requests_ = std::min(requests_ + 1, kRequestsToOpen);
    if (requests_ < kRequestsToOpen) return;
    end_ = kwb::Clock::Now() + std::min(kwb::Seconds(seconds), kLongestWindow);
    open_ = true;
}

bool CBackOff::IsActive() {
    if (!open_) return false;
    const std::lock_guard lock(mutex_);
    if (open_ && kwb::Clock::Now() >= end_) {
        open_ = false;
        requests_ = 0;
    }
    return open_;
}

}  // namespace VORNSDK
