#pragma once

#include <atomic>
#include <deque>

#include "kwb/http/easy_handle_pool.hpp"

namespace kwb::http {

// The asynchronous transfers that one wrapper has in flight; for that wrapper's thread. A request that was added is
// called back exactly once, and only after libcurl has let go of its buffers.
class TransferBatch {
public:
    // Both arguments must outlive the batch.
    TransferBatch(const CurlOptions& options, const std::atomic<bool>& active);

    // What is still in flight gets kCurlDestroyed.
    ~TransferBatch();

    void Add(CRefCount<CCURLWrapperRequest> request, EasyHandlePool::Lease easy, const CurlTarget& target);

    // Returns when every request has been called back. A cancellation point, which leaves the rest in flight.
    void RunToEnd();

private:
    // Over once `request` is empty. Before that, `easy` is held for as long as it is in the multi handle.
    struct Transfer {
        CRefCount<CCURLWrapperRequest> request;
        EasyHandlePool::Lease easy;
    };

    void DispatchFinished();
    bool SentAgain(Transfer& transfer, int32_t result);
    void CountTimeout();
    void FailOverdue();
    void FailAll(CurlWrapperError code, const char* diagnosis);
    void Finish(Transfer& transfer, int32_t result);
    void Detach(Transfer& transfer) noexcept;

    const CurlOptions& options_;
    const std::atomic<bool>& active_;
    CurlMulti multi_;
    std::deque<Transfer> transfers_;  // Oldest first. The multi handle points at the entries.
    uint32_t timeouts_ = 0;
    bool warned_ = false;
};

// Calls Execute for kCurlOk and OnError for any other result. Of their exceptions only cancellation passes on.
void CallBack(CCURLWrapperRequest& request, int32_t result);

}  // namespace kwb::http
