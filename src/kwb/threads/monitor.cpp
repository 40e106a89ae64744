/*
 * Runs the wait loop, which tries to take under the lock, sleeps between tries and breaks off to
 * serve the thread's inbox.
 */
#include "kwb/threads/monitor.hpp"

#include "kwb/threads/cancellation.hpp"
#include "kwb/threads/deadline.hpp"
#include "kwb/threads/thread_inbox.hpp"

namespace kwb {

bool CMonitor::Await(Milliseconds timeout, const std::function<bool()>& tryTake) {
    CancellationPoint();
    if (WithLock(std::cref(tryTake))) return true;
    if (timeout <= Milliseconds(0)) return false;

    const CThreadInbox* inbox = CThreadInbox::Current();
    // The hook takes the mutex, so its wake-up cannot fall between the NeedsServing check and the
    // wait.
    const CWakeHook hook([this] { WakeAllAfter([] {}); });
    const CDeadline deadline(timeout);
    std::unique_lock lock(mutex_);
    for (;;) {
        if (inbox && inbox->NeedsServing()) {
            // The wake-up may have been meant for whoever can take, so another waiter gets it.
            changed_.notify_one();
            // The mutex is not recursive, so a queued call that used this monitor would deadlock
            // if it were still held.
            lock.unlock();
            CancellationPoint();
            lock.lock();
        } else if (tryTake()) {
            return true;
        } else if (deadline.Passed()) {
            return false;
        } else {
            changed_.wait_until(lock, deadline.End());
        }
    }
}

}  // namespace kwb
