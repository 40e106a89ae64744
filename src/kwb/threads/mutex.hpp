#pragma once

#include <thread>

#include "kwb/threads/monitor.hpp"
#include "kwb/threads/sync_object.hpp"

namespace kwb {

// A recursive lock whose wait is a cancellation point: the one to hold across anything slow.
class KWBMutex : public KWBSyncObject {
public:
    bool Wait(Milliseconds timeout) override;

    // False for a thread that does not hold it.
    bool Release() override;

private:
    CMonitor monitor_;
    std::thread::id owner_;
    uint32_t depth_ = 0;
};

// The same, but it knows no time-out.
class KWBAPCCriticalSection : public KWBMutex {
public:
    bool Wait(Milliseconds) override { return KWBMutex::Wait(kForever); }
};

}  // namespace kwb
