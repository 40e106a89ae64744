#include "kwb/threads/thread.hpp"

#include <csignal>
#include <list>

#include "kwb/base/exceptions.hpp"
#include "kwb/base/singleton.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/platform/process.hpp"
#include "kwb/threads/cancellation.hpp"
#include "kwb/threads/deadline.hpp"

namespace kwb {

struct KWBThread::State : CRefCountNumber {
    CThreadInbox inbox;
    KWBEvent finished;
    std::atomic<int> threadId{0};

    void KWBThreadProc(std::function<void()>& body) noexcept;
    void RunBody(const std::function<void()>& body) noexcept;
};

namespace {

// A new thread inherits the mask, so it is never open to a signal that was meant for the host.
class CBlockHostSignals {
public:
    CBlockHostSignals() {
        sigset_t blocked;
        sigfillset(&blocked);
        for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) sigdelset(&blocked, fault);
        pthread_sigmask(SIG_BLOCK, &blocked, &old_);
    }
    ~CBlockHostSignals() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

// Threads that dropped their own object and so could not join themselves.
class COrphans {
public:
    void Adopt(std::thread thread, CRefCount<CRefCountNumber> state, KWBEvent& finished) {
        const std::lock_guard lock(mutex_);
        orphans_.push_back({std::move(thread), std::move(state), &finished});
    }

    void JoinFinished() {
        const std::lock_guard lock(mutex_);
        orphans_.remove_if([](Orphan& orphan) {
            if (!orphan.finished->IsSet()) return false;
            orphan.thread.join();
            return true;
        });
    }

    // Each has been told to stop already. One that takes longer than `patience` is left running. The others are
    // waited for outside the lock, since a thread on its way out may still start or stop threads of its own.
    void JoinAll(Milliseconds patience) {
        std::list<Orphan> leaving;
        {
            const std::lock_guard lock(mutex_);
            leaving.swap(orphans_);
        }
        const CAutoDisableCancel noCancel;
        const CDeadline deadline(patience);
        for (Orphan& orphan : leaving) {
            const bool isCaller = orphan.thread.get_id() == std::this_thread::get_id();
            if (!isCaller && orphan.finished->Wait(deadline.Left())) orphan.thread.join();
        }
        leaving.remove_if([](const Orphan& orphan) { return !orphan.thread.joinable(); });
        const std::lock_guard lock(mutex_);
        orphans_.splice(orphans_.end(), leaving);
    }

private:
    struct Orphan {
        std::thread thread;
        CRefCount<CRefCountNumber> ownerOfEvent;
        KWBEvent* finished;
    };

    std::mutex mutex_;
    std::list<Orphan> orphans_;
};

// A child that fork() made has none of its parent's threads to join, and a thread of the parent may have held the
// list.
COrphans& Orphans() { return KWBForkSingleton<COrphans>::Instance(); }

// When the library is unloaded, or the process ends, no thread that could not be joined by its own object may still be
// running the library's code.
struct COrphanReaper {
    ~COrphanReaper() { Orphans().JoinAll(KWBThread::kUsualPatience); }
} orphanReaper;

}  // namespace

void KWBThread::State::KWBThreadProc(std::function<void()>& body) noexcept {
    threadId = CurrentThreadId();
    CThreadInbox::SetCurrent(&inbox);
    RunBody(body);

    // What the body captured is released before anybody is told that the thread is done, and beyond cancellation.
    inbox.DisableInterruptions();
    body = nullptr;
    CThreadInbox::SetCurrent(nullptr);
    inbox.CloseWakeDescriptor();
    finished.Set();
}

void KWBThread::State::RunBody(const std::function<void()>& body) noexcept {
    try {
        KwbTrace("KWBThreadProc() - Start thread, TID %d", threadId.load());
        CancellationPoint();
        body();
        KwbTrace("KWBThreadProc() - Finish thread, TID %d", threadId.load());
    } catch (const CCancelThreadExcep&) {
        if (!inbox.StopRequested()) KwbTrace("KWBThreadProc() - CAutoDisableCancel::CEmulateCancelException exception");
    } catch (...) {
        if (!inbox.StopRequested()) KwbTrace("KWBThreadProc() - Unhandled exception");
    }
}

CRefCount<KWBThread> KWBThread::Create(std::function<void()> body) {
    Orphans().JoinFinished();
    return new KWBThread(std::move(body));
}

KWBThread::KWBThread(std::function<void()> body) : state_(MakeRef<State>()) {
    const CBlockHostSignals blocked;
    try {
        thread_ = std::thread([state = state_, body = std::move(body)]() mutable { state->KWBThreadProc(body); });
    } catch (const std::system_error& error) {
        throw KWBApiExcep(error.code().value());
    }
}

KWBThread::~KWBThread() {
    Stop();
    if (thread_.joinable()) Orphans().Adopt(std::move(thread_), state_, state_->finished);
}

void KWBThread::QueueAPC(CThreadAPC call) { state_->inbox.Post(std::move(call)); }

void KWBThread::RequestStop() noexcept { state_->inbox.RequestStop(); }

void KWBThread::Stop(Milliseconds patience) noexcept {
    RequestStop();
    if (IsCurrent()) return;

    const CAutoDisableCancel noCancel;
    if (!WaitUntilFinished(patience) && !killed_.exchange(true)) KwbTrace("Killing Thread: %d\n", ThreadId());
    if (const std::lock_guard lock(joinMutex_); thread_.joinable()) thread_.join();
    Orphans().JoinFinished();
}

void KWBThread::Cancel(Milliseconds patience) {
    Stop(patience);
    if (IsCurrent()) throw CCancelThreadExcep();
}

bool KWBThread::WaitUntilFinished(Milliseconds timeout) { return state_->finished.Wait(timeout); }

bool KWBThread::IsRunning() const { return !state_->finished.IsSet(); }

bool KWBThread::IsCurrent() const noexcept { return CThreadInbox::Current() == &state_->inbox; }

int KWBThread::ThreadId() const { return state_->threadId; }

}  // namespace kwb
