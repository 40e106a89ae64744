#pragma once

#include <cstdint>

#include "kwb/threads/monitor.hpp"
#include "kwb/threads/sync_object.hpp"

namespace kwb {

class KWBSemaphore : public KWBSyncObject {
public:
    KWBSemaphore(uint32_t initialCount, uint32_t maximumCount) : maximum_(maximumCount), count_(initialCount) {}

    // With all its units free.
    explicit KWBSemaphore(uint32_t units) : KWBSemaphore(units, units) {}

    bool Wait(Milliseconds timeout) override;
    bool Release() override { return ReleaseCount(1); }

    // False, and no change, when the count would pass the maximum.
    bool ReleaseCount(uint32_t units);

private:
    const uint32_t maximum_;
    CMonitor monitor_;
    uint32_t count_;
};

}  // namespace kwb
