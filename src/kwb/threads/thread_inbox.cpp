/*
 * Passes calls and stop requests from other threads to the thread that owns an inbox. A sender
 * changes the state under the mutex and then fires the owner's wake hook, if one is set. The owner
 * serves the queue through RunQueuedAPCs, which throws after the last call once a stop is pending.
 */
#include "kwb/threads/thread_inbox.hpp"

#include <sys/eventfd.h>

#include <cerrno>

#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"

namespace kwb {
namespace {

thread_local CThreadInbox* currentInbox = nullptr;

}  // namespace

CThreadInbox* CThreadInbox::Current() noexcept { return currentInbox; }

void CThreadInbox::SetCurrent(CThreadInbox* inbox) noexcept { currentInbox = inbox; }

void CThreadInbox::Post(CThreadAPC call) {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    hasCalls_ = true;
    // The hook runs with mutex_ held, so it must not post to this inbox. In return, no old hook is
    // still running once ExchangeWakeHook has returned.
    if (wakeHook_) wakeHook_();
}

void CThreadInbox::RequestStop() noexcept {
    const std::lock_guard lock(mutex_);
    stopRequested_ = true;
    if (wakeHook_) wakeHook_();
}

void CThreadInbox::RunQueuedAPCs() {
    if (!NeedsServing()) return;
    while (hasCalls_) TakeCall()();
    // The flag is never reset, so later calls throw again.
    if (!stopRequested_) return;
    KwbTrace("CCancelThread::run () - throwing CCancelThreadExcep");
    throw CCancelThreadExcep();
}

// Needs a non-empty queue. The call is moved out under the lock but runs after its release, so it
// may itself post more.
CThreadAPC CThreadInbox::TakeCall() {
    const std::lock_guard lock(mutex_);
    CThreadAPC call = std::move(calls_.front());
    calls_.pop_front();
    hasCalls_ = !calls_.empty();
    return call;
}

// A second exception during unwinding would end the host.
bool CThreadInbox::IsInterruptible() const noexcept { return disabledDepth_ == 0 && std::uncaught_exceptions() == 0; }

std::function<void()> CThreadInbox::ExchangeWakeHook(std::function<void()> hook) noexcept {
    const std::lock_guard lock(mutex_);
    return std::exchange(wakeHook_, std::move(hook));
}

int CThreadInbox::WakeDescriptor() {
    if (!wakeDescriptor_) wakeDescriptor_.Attach(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wakeDescriptor_) throw KWBSocketExcep(errno);
    return wakeDescriptor_.Get();
}

}  // namespace kwb
