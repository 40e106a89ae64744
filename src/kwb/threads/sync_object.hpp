#pragma once

#include <mutex>

#include "kwb/base/ref_count.hpp"
#include "kwb/platform/clock.hpp"

namespace kwb {

// Something that a thread waits for, and perhaps gives back.
class KWBSyncObject : public Virtual {
public:
    KWBSyncObject() = default;
    KWBSyncObject(const KWBSyncObject&) = delete;

    // False after the time-out. A wait that is cancelled has taken nothing.
    virtual bool Wait(Milliseconds timeout) = 0;
    virtual bool Release() = 0;

    bool Lock() { return Wait(kForever); }
    bool Unlock() { return Release(); }
};

// Holds a sync object for a scope.
class [[nodiscard]] CSyncObjectGuard {
public:
    explicit CSyncObjectGuard(KWBSyncObject& object) : object_(object), held_(object.Lock()) {}
    CSyncObjectGuard(const CSyncObjectGuard&) = delete;
    ~CSyncObjectGuard() { Unlock(); }

    void Unlock() {
        if (std::exchange(held_, false)) object_.Unlock();
    }

    // Gives the object up and waits for it again. False when it was not had in time.
    bool TimedRelock(Milliseconds timeout) {
        Unlock();
        return held_ = object_.Wait(timeout);
    }

private:
    KWBSyncObject& object_;
    bool held_;
};

// A recursive lock for short sections: its wait has no time-out and cannot be cancelled.
class KWBCriticalSection : public KWBSyncObject {
public:
    bool Wait(Milliseconds) override {
        mutex_.lock();
        return true;
    }

    bool Release() override {
        mutex_.unlock();
        return true;
    }

private:
    std::recursive_mutex mutex_;
};

// The guard of a few pointer moves. It sleeps when it must, because spinning collapses with more threads than cores.
using CSpinLock = std::lock_guard<std::mutex>;

}  // namespace kwb
