#pragma once

#include <atomic>
#include <deque>
#include <mutex>

#include "kwb/http/transfer_batch.hpp"
#include "kwb/threads/event.hpp"
#include "kwb/threads/thread.hpp"

namespace kwb::http {

// A queue of requests and the thread that sends them, in batches: as many as there are handles for, and the next ones
// when all of those have ended. Thread-safe.
class CCURLWrapper : public CRefCountNumber {
public:
    explicit CCURLWrapper(CurlOptions options);

    // The queued requests, and then those in flight, get OnError(kCurlDestroyed).
    ~CCURLWrapper() override;

    // The thread holds the wrapper, so that a callback may release the transport. Hence Stop must be called.
    void Start();
    void Stop() noexcept;

    // False when the queue is full.
    bool AddRequest(const CRefCount<CCURLWrapperRequest>& request);

    // On the calling thread, and regardless of the limit on handles.
    int32_t PerformSync(CCURLWrapperRequest& request);

    void SetHost(const CurlTarget& target);
    void SetMaxQueueSize(uint32_t size) { maxQueueSize_ = size; }
    void SetActive(bool active) { active_ = active; }

private:
    void EventLoop();
    bool RunBatch();
    bool HasQueuedRequests() const;
    CRefCount<CCURLWrapperRequest> TakeQueuedRequest();
    CurlTarget TargetOf(const CCURLWrapperRequest& request) const;

    const CurlOptions options_;
    std::atomic<uint32_t> maxQueueSize_;
    std::atomic<bool> active_ = true;

    mutable std::mutex mutex_;
    CurlTarget defaultTarget_;
    std::deque<CRefCount<CCURLWrapperRequest>> queue_;
    KWBAutoEvent workPossible_;

    EasyHandlePool handles_;
    TransferBatch inFlight_;
    CRefCount<KWBThread> thread_;
};

}  // namespace kwb::http
