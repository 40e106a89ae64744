/*
 * Runs queued requests on worker threads whose number follows the backlog. New limits, a start and
 * new requests go through Shared::Rebalance, which applies them under the monitor and then creates
 * or retires workers. Each worker loops in Run and takes requests from WaitForRequest until its
 * retired flag is set or it is cancelled. The workers hold references to Shared, so it can outlive
 * the pool object. Joining is done outside the monitor, because a worker needs the monitor to
 * notice that it is retired.
 */
#include "kwb/threads/thread_pool.hpp"

#include <memory>
#include <vector>

#include "kwb/base/exceptions.hpp"
#include "kwb/base/scopes.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/platform/process.hpp"
#include "kwb/threads/cancellation.hpp"
#include "kwb/threads/deadline.hpp"
#include "kwb/threads/thread.hpp"

namespace kwb {
namespace {

// So many requests may wait beyond the idle workers before another worker is started.
constexpr int64_t kSpareRequests = 5;
constexpr Milliseconds kShrinkPatience{5000};

// The flag is shared between this entry and the thread's body, so it stays valid whichever of the
// two goes first.
struct CWorkerThread {
    CRefCount<KWBThread> thread;
    std::shared_ptr<std::atomic<bool>> retired = std::make_shared<std::atomic<bool>>(false);
};

using Workers = std::vector<CWorkerThread>;

// The pool's own line about a failed request: the bare message, and an empty line when it knows none.
void PoolTrace(const char* message) { KwbTrace("%s", message); }

void TraceFailure(const char* message) {
    KwbTrace("CWorkerThread::Run () Exception: Tid: %d, Error: %s", CurrentThreadId(), message);
    PoolTrace(message);
}

void ExecuteAndTraceFailure(CRequest& request) {
    try {
        request.Execute();
    } catch (const KWBExcep& error) {
        TraceFailure(error.what());
    } catch (const char* text) {
        TraceFailure(text ? text : "");
    } catch (...) {
        // A cancellation must go on unwinding the worker. Swallowed here, it would pass for a
        // failed request and the loop would go on.
        RethrowIfCancellation();
        KwbTrace("CWorkerThread::Run () Unhandled Exception: Tid: %d", CurrentThreadId());
        PoolTrace("");
    }
}

// A retired worker may finish its request, unless that takes too long.
void JoinRetired(const Workers& workers) {
    // Keeps a cancellation of the calling thread from breaking off the joins halfway.
    const CAutoDisableCancel noCancel;
    // One deadline serves all the workers: if the first takes 3000 ms of the 5000, the second has
    // 2000 left.
    const CDeadline deadline(kShrinkPatience);
    for (const CWorkerThread& worker : workers) {
        KWBThread& thread = *worker.thread;
        // A request that lowers the maximum may retire the very worker it runs on, which cannot
        // wait for itself.
        if (thread.IsCurrent() || thread.WaitUntilFinished(deadline.Left())) continue;
        KwbTrace("CThreadPoolBase::HandleThreadsCount () Terminating Thread: %x", thread.ThreadId());
        thread.Stop(Milliseconds(0));
    }
}

}  // namespace

struct CThreadPool::Shared : CRefCountNumber {
    // Applies `change`, then starts or retires workers to suit the new state.
    template <class Change>
    void Rebalance(Change change) {
        // The change and the choice of workers form one step under the monitor. With 10 workers
        // and a maximum lowered to 7, the three oldest are handed out to be joined below, after
        // the monitor is released.
        const Workers retired = monitor.WakeOneAfter([&] {
            change();
            if (started) CreateThreads();
            return TakeOldestWorkers(started ? std::ssize(workers) - maxThreads : 0);
        });
        if (retired.empty()) return;
        // Retired workers may be asleep in WaitForRequest, and the single wake-up above may have
        // reached another one, so all have to look at their flags.
        monitor.WakeAllAfter([] {});
        JoinRetired(retired);
    }

    // The result can be zero or negative, which CreateThreads takes as nothing to do.
    int64_t MissingWorkers() const;
    void CreateThreads();
    Workers TakeOldestWorkers(int64_t count);
    void Run(const std::atomic<bool>& retired);
    CRefCount<CRequest> WaitForRequest(const std::atomic<bool>& retired);

    CMonitor monitor;
    CRequestsQueue queue;
    Workers workers;  // oldest first
    int64_t minThreads = 2;
    int64_t maxThreads = 10;
    bool started = false;
    // Lowered by Run without the monitor, hence atomic.
    std::atomic<int64_t> busy{0};
};

// With 10 requests queued, 3 workers of which 1 is busy, and the default limits, the backlog asks
// for 10 - 2 - 5 = 3 more, the minimum for 2 - 3 = -1, and the maximum allows 7, so the answer is
// 3. A queued request asks for at least one worker even if the minimum is 0.
int64_t CThreadPool::Shared::MissingWorkers() const {
    const int64_t present = std::ssize(workers);
    const int64_t queued = queue.Size();
    const int64_t forBacklog = queued - (present - busy) - kSpareRequests;
    const int64_t least = std::max<int64_t>(minThreads, queued > 0 ? 1 : 0);
    return std::min(std::max(forBacklog, least - present), maxThreads - present);
}

void CThreadPool::Shared::CreateThreads() {
    const int missing = static_cast<int>(MissingWorkers());
    if (missing <= 0) return;
    KwbTrace("CThreadPoolBase::CreateThreads (%d)\n", missing);
    // Room is made before any thread starts, so that push_back need not allocate and cannot fail
    // with a thread already running.
    workers.reserve(workers.size() + missing);
    try {
        for (int i = 0; i < missing; ++i) {
            CWorkerThread worker;
            worker.thread = KWBThread::Create([self = CRefCount<Shared>(this), retired = worker.retired] {
                KwbTrace("CThreadPoolBase ThreadID: %d\n", CurrentThreadId());
                self->Run(*retired);
            });
            workers.push_back(std::move(worker));
        }
    } catch (const KWBApiExcep&) {
        // The pool goes on with the workers that it has, and tries again with the next request.
    }
}

// Call with the monitor held. A negative count, as when there are fewer workers than the maximum,
// takes none. The workers leave the list at once, so they no longer count as present while they
// finish.
Workers CThreadPool::Shared::TakeOldestWorkers(int64_t count) {
    const auto end = workers.begin() + std::clamp<int64_t>(count, 0, std::ssize(workers));
    Workers taken(workers.begin(), end);
    workers.erase(workers.begin(), end);
    for (const CWorkerThread& worker : taken) *worker.retired = true;
    return taken;
}

void CThreadPool::Shared::Run(const std::atomic<bool>& retired) {
    KwbTrace("CWorkerThread::Run () Begin: Tid: %d\n", CurrentThreadId());
    const CScopeExit traceEnd([] { KwbTrace("CWorkerThread::Run () Quit: Tid: %d\n", CurrentThreadId()); });
    while (const CRefCount<CRequest> request = WaitForRequest(retired)) {
        // Runs on a cancellation too, so an unwound worker is not counted as busy forever.
        const CScopeExit done([this] { --busy; });
        ExecuteAndTraceFailure(*request);
    }
}

CRefCount<CRequest> CThreadPool::Shared::WaitForRequest(const std::atomic<bool>& retired) {
    CRefCount<CRequest> request;
    // The flag is tested before the queue, so a retired worker leaves the remaining requests to
    // others. The busy count rises in the same step as the pop, or MissingWorkers could take this
    // worker for idle after its request has left the queue.
    monitor.Await(kForever, [&] {
        if (retired) return true;
        request = queue.Pop();
        if (request) ++busy;
        return request != nullptr;
    });
    return request;
}

CThreadPool::CThreadPool() : shared_(MakeRef<Shared>()) {}

CThreadPool::~CThreadPool() {
    Stop();
    // A worker that outlives the pool keeps Shared alive, and without this the waiting requests
    // with it.
    ClearQueue();
}

void CThreadPool::SetMinThreads(int count) {
    shared_->Rebalance([&] { shared_->minThreads = count; });
}

void CThreadPool::SetMaxThreads(int count) {
    shared_->Rebalance([&] { shared_->maxThreads = count; });
}

bool CThreadPool::Start() {
    bool wasStarted = false;
    shared_->Rebalance([&] { wasStarted = std::exchange(shared_->started, true); });
    return !wasStarted;
}

void CThreadPool::Stop() noexcept {
    // Clearing the flag together with taking the list keeps a concurrent AddRequest from creating
    // workers that nobody would join.
    const Workers workers = shared_->monitor.WithLock([this] {
        shared_->started = false;
        return shared_->TakeOldestWorkers(std::ssize(shared_->workers));
    });
    for (const CWorkerThread& worker : workers) worker.thread->RequestStop();
    for (const CWorkerThread& worker : workers) worker.thread->Stop();
}

void CThreadPool::AddRequest(CRefCount<CRequest> request) {
    // A null request is ignored. While the pool is stopped, a request is only queued, and Start
    // creates workers for it.
    if (request) shared_->Rebalance([&] { shared_->queue.Push(std::move(request)); });
}

size_t CThreadPool::GetQueueSize() const {
    return shared_->monitor.WithLock([this] { return shared_->queue.Size(); });
}

// The requests are released outside the lock, as they may hold the last reference to anything.
void CThreadPool::ClearQueue() {
    shared_->monitor.WithLock([this] { return std::exchange(shared_->queue, {}); });
}

size_t CThreadPool::WorkerCount() const {
    return shared_->monitor.WithLock([this] { return shared_->workers.size(); });
}

}  // namespace kwb
