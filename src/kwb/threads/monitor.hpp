#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "kwb/platform/clock.hpp"

namespace kwb {

// A mutex and a condition variable whose wait is a cancellation point. It guards whatever state its owner says; the
// functions handed in run under its lock, and must neither wait nor stop a thread.
class CMonitor {
public:
    // Waits until `tryTake` returns true; false after the time-out. When it throws cancellation, nothing was taken.
    bool Await(Milliseconds timeout, const std::function<bool()>& tryTake);

    template <class Action>
    auto WithLock(Action action) const {
        const std::lock_guard lock(mutex_);
        return action();
    }

    // For a change that can satisfy one waiter, no matter which.
    template <class Change>
    auto WakeOneAfter(Change change) {
        const std::lock_guard lock(mutex_);
        changed_.notify_one();
        return change();
    }

    template <class Change>
    auto WakeAllAfter(Change change) {
        const std::lock_guard lock(mutex_);
        changed_.notify_all();
        return change();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace kwb
