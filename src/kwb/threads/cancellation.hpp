#pragma once

#include <functional>

#include "kwb/platform/clock.hpp"

// How a library thread learns that it should stop. Once it has been told, each of its cancellation points throws
// CCancelThreadExcep, except while an exception is already unwinding it. Every wait in this folder is such a point.
// Host threads are never cancelled: on them the points do nothing and the waits are plain waits.
namespace kwb {

// For long loops: runs the calls queued for this thread, and throws if it should stop.
void CancellationPoint();

void Sleep(Milliseconds duration);

// The pause of a background loop that prefers returning to unwinding: true as soon as the thread should stop, false
// after the time-out.
bool WaitForStop(Milliseconds timeout);

// Waits for poll() events. True also when the descriptor has an error or was hung up; false after the time-out.
bool WaitForDescriptor(int descriptor, short pollEvents, Milliseconds timeout);

// Puts cancellation off for a scope that must run to its end, such as a destructor that waits.
class CAutoDisableCancel {
public:
    CAutoDisableCancel() noexcept;
    CAutoDisableCancel(const CAutoDisableCancel&) = delete;
    ~CAutoDisableCancel();
};

class CThreadInbox;

// Lets a foreign wait be interrupted. While the scope lasts, whoever stops this thread or queues a call for it also
// calls `wake`, which must be brief and must not throw. Install the hook, check for cancellation, then wait.
class CWakeHook {
public:
    explicit CWakeHook(std::function<void()> wake);
    CWakeHook(const CWakeHook&) = delete;
    ~CWakeHook();

private:
    CThreadInbox* const inbox_;
    std::function<void()> outer_;
};

}  // namespace kwb
