#pragma once

#include "kwb/threads/monitor.hpp"

namespace VORNSDK {

// What a scan that must wait for current definitions waits for: a check that finds or makes them current, which holds
// for good, or the end of a check that another process kept from installing. Such a process may be stopped for ever,
// and the wait for it ends with the check, whose own wait for the lock is bounded. Thread-safe.
class DefinitionsReadiness {
public:
    void SetReady() {
        monitor_.WakeAllAfter([this] { ready_ = true; });
    }

    // No cancellation point.
    bool IsReady() const {
        return monitor_.WithLock([this] { return ready_; });
    }

    // A scan that comes while a check runs waits for its end.
    void BeginCheck() {
        monitor_.WithLock([this] { lockedOut_ = false; });
    }

    // `lockedOut`: the check left the definitions behind because another process held the installation lock.
    void EndCheck(bool lockedOut) {
        monitor_.WakeAllAfter([this, lockedOut] { lockedOut_ = lockedOut; });
    }

    // True once the definitions are current; false as soon as the last check was locked out. Otherwise it waits
    // without limit, as for a server that does not answer. A cancellation point.
    bool Wait() {
        bool ready = false;
        monitor_.Await(kwb::kForever, [&] {
            ready = ready_;
            return ready_ || lockedOut_;
        });
        return ready;
    }

private:
    kwb::CMonitor monitor_;
    bool ready_ = false;
    bool lockedOut_ = false;
};

}  // namespace VORNSDK
