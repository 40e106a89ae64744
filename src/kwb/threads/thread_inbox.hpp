#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

#include "kwb/platform/unique_fd.hpp"

namespace kwb {

using CThreadAPC = std::function<void()>;

// What other threads ask of one library thread: calls to run, and to stop. The waits of this folder are built on it;
// other code uses cancellation.hpp and KWBThread.
class CThreadInbox {
public:
    // Null on a host's thread.
    static CThreadInbox* Current() noexcept;
    static void SetCurrent(CThreadInbox* inbox) noexcept;

    // For any thread. Both wake the owner from its wait.
    void Post(CThreadAPC call);
    void RequestStop() noexcept;
    bool StopRequested() const noexcept { return stopRequested_; }

    // The rest is for the owner.

    // Runs the queued calls in order, then throws CCancelThreadExcep if a stop was requested.
    void RunQueuedAPCs();
    bool NeedsServing() const noexcept { return (stopRequested_ || hasCalls_) && IsInterruptible(); }

    bool IsInterruptible() const noexcept;
    void DisableInterruptions() noexcept { ++disabledDepth_; }
    void EnableInterruptions() noexcept { --disabledDepth_; }

    std::function<void()> ExchangeWakeHook(std::function<void()> hook) noexcept;

    // An event descriptor for hooks that must end a poll(), opened on first use.
    int WakeDescriptor();
    void CloseWakeDescriptor() noexcept { wakeDescriptor_.Close(); }

private:
    CThreadAPC TakeCall();

    std::mutex mutex_;
    std::deque<CThreadAPC> calls_;
    std::function<void()> wakeHook_;
    std::atomic<bool> hasCalls_{false};
    std::atomic<bool> stopRequested_{false};

    int disabledDepth_ = 0;
    CHandle wakeDescriptor_;
};

}  // namespace kwb
