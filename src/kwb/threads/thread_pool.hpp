#pragma once

#include "kwb/threads/request_queue.hpp"

namespace kwb {

// Worker threads that run queued requests. The pool grows toward its maximum when the queue outruns the idle workers,
// and shrinks only when that maximum is lowered. Thread-safe; a request may even stop or destroy its own pool.
class CThreadPool {
public:
    CThreadPool();
    CThreadPool(const CThreadPool&) = delete;
    ~CThreadPool();

    // 2 and 10 unless set.
    void SetMinThreads(int count);
    void SetMaxThreads(int count);

    // False when the pool runs already.
    bool Start();

    // Cancels the requests that are running and joins the workers. Queued requests stay for the next Start.
    void Stop() noexcept;

    void AddRequest(CRefCount<CRequest> request);
    size_t GetQueueSize() const;
    void ClearQueue();

    size_t WorkerCount() const;

private:
    // Held by the workers too, for the one that outlives the pool.
    struct Shared;

    const CRefCount<Shared> shared_;
};

}  // namespace kwb
