#pragma once

#include <thread>

#include "kwb/threads/event.hpp"
#include "kwb/threads/thread_inbox.hpp"

namespace kwb {

// A thread of the library. It is stopped cooperatively (see cancellation.hpp) and always joined, it receives none of
// the host's signals, and no exception leaves it. Dropping the last reference stops it, so an owner needs only to
// declare its thread after the members that the thread uses.
class KWBThread : public CRefCountNumber {
public:
    static constexpr Milliseconds kUsualPatience{5000};

    // Throws KWBApiExcep when the system refuses a thread.
    static CRefCount<KWBThread> Create(std::function<void()> body);
    ~KWBThread() override;

    // Runs `call` on the thread at its next cancellation point. Calls run in the order in which they were queued.
    void QueueAPC(CThreadAPC call);

    // Tells the thread to stop and returns at once. Telling several before waiting for any saves time.
    void RequestStop() noexcept;

    // Tells the thread to stop and joins it; safe in a destructor, and more than once. A thread that takes longer than
    // `patience` is traced and marked as killed, but still waited for: ending it by force would lose its locks.
    // On the thread itself this returns at once, and another thread does the joining later.
    void Stop(Milliseconds patience = kUsualPatience) noexcept;

    // Like Stop, except that a thread that cancels itself is unwound by CCancelThreadExcep.
    void Cancel(Milliseconds patience = kUsualPatience);

    // Waits for the body to end, without asking it to.
    bool WaitUntilFinished(Milliseconds timeout);

    bool IsRunning() const;
    bool IsCurrent() const noexcept;
    bool WasKilled() const { return killed_; }
    int ThreadId() const;

private:
    // What the thread itself needs, which may outlive this object.
    struct State;

    explicit KWBThread(std::function<void()> body);

    const CRefCount<State> state_;
    std::atomic<bool> killed_{false};
    std::mutex joinMutex_;
    std::thread thread_;
};

}  // namespace kwb
