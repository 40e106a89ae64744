#pragma once

#include "kwb/threads/monitor.hpp"
#include "kwb/threads/sync_object.hpp"

namespace kwb {

// A signal that stays set until it is reset.
class KWBEvent : public KWBSyncObject {
public:
    KWBEvent() = default;

    void Set() {
        monitor_.WakeAllAfter([this] { set_ = true; });
    }

    void Reset() {
        monitor_.WithLock([this] { set_ = false; });
    }

    // No cancellation point, and resets nothing.
    bool IsSet() const {
        return monitor_.WithLock([this] { return set_; });
    }

    bool Wait(Milliseconds timeout) override {
        return monitor_.Await(timeout, [this] { return std::exchange(set_, set_ && !autoReset_); });
    }

    bool Release() override { return true; }

protected:
    explicit KWBEvent(bool autoReset) : autoReset_(autoReset) {}

private:
    const bool autoReset_ = false;
    CMonitor monitor_;
    bool set_ = false;
};

// A signal that lets one wait through, which resets it.
class KWBAutoEvent : public KWBEvent {
public:
    KWBAutoEvent() : KWBEvent(true) {}
};

}  // namespace kwb
