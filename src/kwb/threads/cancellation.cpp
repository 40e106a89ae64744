/*
 * Ties the waits of a thread to its inbox, which is looked up per thread and is null on host
 * threads. The waits check the inbox through CancellationPoint, and a hook set for the scope of a
 * wait lets others break into it.
 */
#include "kwb/threads/cancellation.hpp"

#include <poll.h>
#include <sys/eventfd.h>

#include <cerrno>

#include "kwb/base/exceptions.hpp"
#include "kwb/threads/deadline.hpp"
#include "kwb/threads/monitor.hpp"
#include "kwb/threads/thread_inbox.hpp"

namespace kwb {

void CancellationPoint() {
    if (CThreadInbox* inbox = CThreadInbox::Current()) inbox->RunQueuedAPCs();
}

void Sleep(Milliseconds duration) {
    // The condition never holds, so this ends by time-out or by an exception.
    CMonitor().Await(duration, [] { return false; });
}

bool WaitForStop(Milliseconds timeout) {
    try {
        Sleep(timeout);
    } catch (const CCancelThreadExcep&) {
        return true;
    }
    return false;
}

bool WaitForDescriptor(int descriptor, short pollEvents, Milliseconds timeout) {
    CThreadInbox* inbox = CThreadInbox::Current();
    // poll() skips a negative descriptor, so a host thread waits for the caller's alone.
    const int wakeDescriptor = inbox ? inbox->WakeDescriptor() : -1;
    const CWakeHook hook([wakeDescriptor] { eventfd_write(wakeDescriptor, 1); });
    const CDeadline deadline(timeout);
    do {
        // This comes after the hook is installed: a stop that arrives between the check and poll()
        // leaves the eventfd readable, and poll() returns at once.
        CancellationPoint();
        pollfd wanted[] = {{descriptor, pollEvents, 0}, {wakeDescriptor, POLLIN, 0}};
        if (poll(wanted, std::size(wanted), deadline.PollTimeout()) < 0 && errno != EINTR) throw KWBSocketExcep(errno);
        if (wanted[0].revents != 0) return true;
        // Reading resets the eventfd's counter; otherwise each later poll() would return
        // immediately.
        if (eventfd_t wakeUps; wanted[1].revents != 0) eventfd_read(wakeDescriptor, &wakeUps);
    } while (!deadline.Passed());
    return false;
}

CAutoDisableCancel::CAutoDisableCancel() noexcept {
    if (CThreadInbox* inbox = CThreadInbox::Current()) inbox->DisableInterruptions();
}

CAutoDisableCancel::~CAutoDisableCancel() {
    if (CThreadInbox* inbox = CThreadInbox::Current()) inbox->EnableInterruptions();
}

// Hooks nest, so the previous one is kept and put back, and scopes must end in reverse order.
CWakeHook::CWakeHook(std::function<void()> wake) : inbox_(CThreadInbox::Current()) {
    if (inbox_) outer_ = inbox_->ExchangeWakeHook(std::move(wake));
}

CWakeHook::~CWakeHook() {
    if (inbox_) inbox_->ExchangeWakeHook(std::move(outer_));
}

}  // namespace kwb
