/*
 * Moves requests from callers to one sending thread through a queue under a mutex. The thread
 * pairs each queued request with an easy handle, adds the pair to a batch, runs that batch to its
 * end and then sleeps on an event until more work is possible. PerformSync goes past the queue and
 * sends on the caller's thread, but borrows from the same pool of handles, so it wakes the thread
 * after giving its handle back.
 */
#include "kwb/http/curl_wrapper.hpp"

#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/threads/cancellation.hpp"

namespace kwb::http {
namespace {

// For requests that are stuck because libcurl gave no handle, which nothing would signal the end of.
constexpr Milliseconds kRetryPause{1000};

void TraceStep(const char* step, const CCURLWrapper* wrapper) {
    KwbTrace("CCURLWrapper::%s, this = 0x%zx", step, reinterpret_cast<uintptr_t>(wrapper));
}

}  // namespace

// Member order matters here: the pool keeps a reference to options_, and inFlight_ is declared
// after handles_, so it is destroyed first and leases that it still holds return to a live pool.
CCURLWrapper::CCURLWrapper(CurlOptions options)
    : options_(std::move(options)),
      maxQueueSize_(options_.maxQueueSize),
      handles_(options_),
      inFlight_(options_, active_) {
    TraceStep("CCURLWrapper - Exit", this);
    TraceStep("Init", this);
}

CCURLWrapper::~CCURLWrapper() {
    TraceStep("~CCURLWrapper() - Entered", this);
    Stop();
    const CAutoDisableCancel noCancel;
    while (const CRefCount<CCURLWrapperRequest> request = TakeQueuedRequest()) CallBack(*request, kCurlDestroyed);
    TraceStep("~CCURLWrapper", this);
}

void CCURLWrapper::Start() {
    thread_ = KWBThread::Create([self = CRefCount<CCURLWrapper>(this)] { self->EventLoop(); });
}

void CCURLWrapper::Stop() noexcept {
    TraceStep("stop() - Entered", this);
    if (thread_) thread_->Stop();
    TraceStep("stop() - Exit", this);
}

bool CCURLWrapper::AddRequest(const CRefCount<CCURLWrapperRequest>& request) {
    {
        const std::lock_guard lock(mutex_);
        // Lowering the limit later drops nothing that is already queued; it only refuses new
        // requests until the queue has shrunk below it.
        if (queue_.size() >= maxQueueSize_) return false;
        queue_.push_back(request);
    }
    workPossible_.Set();
    return true;
}

int32_t CCURLWrapper::PerformSync(CCURLWrapperRequest& request) {
    EasyHandlePool::Lease easy = handles_.GetEasyHandle(EasyHandlePool::Limit::Ignore);
    if (!easy) return kCurlNoHandle;

    easy->PrepareEasyHandle(request, TargetOf(request));
    const int32_t result = easy->Perform();
    request.SetHttpStatus(easy->HttpStatus());

    // The thread may have been waiting for this very handle.
    easy.reset();
    // Signalled only after the handle is back. Woken earlier, the thread could find the pool still
    // at its limit and go back to waiting.
    if (HasQueuedRequests()) workPossible_.Set();
    return result;
}

void CCURLWrapper::SetHost(const CurlTarget& target) {
    const std::lock_guard lock(mutex_);
    defaultTarget_ = target;
}

void CCURLWrapper::EventLoop() {
    TraceStep("EventLoop - Entered", this);
    try {
        for (;;) {
            // Requests still queued after a pass that took none mean that no handle was to be had,
            // so the wait is bounded. With an empty queue, only AddRequest has to end it. This
            // relies on the event keeping a Set that comes between the check and the wait.
            if (!RunBatch()) workPossible_.Wait(HasQueuedRequests() ? kRetryPause : kForever);
        }
    } catch (const CCancelThreadExcep&) {
        TraceStep("EventLoop - Exit", this);
    }
}

// False when there was nothing to do.
bool CCURLWrapper::RunBatch() try {
    bool tookAny = false;
    // The handle comes before the request, so a request leaves the queue only when it can be sent.
    // If the queue is empty, the break gives the unused handle back.
    while (EasyHandlePool::Lease easy = handles_.GetEasyHandle(EasyHandlePool::Limit::Respect)) {
        // A cancellation raised here finds the request still in the queue, from where the
        // destructor reports it.
        CancellationPoint();
        const CRefCount<CCURLWrapperRequest> request = TakeQueuedRequest();
        if (!request) break;
        tookAny = true;
        inFlight_.Add(request, std::move(easy), TargetOf(*request));
    }
    // Runs even if this pass took nothing, because a pass that threw may have left transfers in
    // flight.
    inFlight_.RunToEnd();
    return tookAny;
} catch (...) {
    // Cancellation must reach EventLoop, which ends on it. Other exceptions are dropped, and the
    // short sleep keeps a lasting failure from spinning the thread.
    RethrowIfCancellation();
    Sleep(Milliseconds(1));
    return true;  // The next pass goes on with what this one left in flight.
}

bool CCURLWrapper::HasQueuedRequests() const {
    const std::lock_guard lock(mutex_);
    return !queue_.empty();
}

CRefCount<CCURLWrapperRequest> CCURLWrapper::TakeQueuedRequest() {
    const std::lock_guard lock(mutex_);
    if (queue_.empty()) return {};
    CRefCount<CCURLWrapperRequest> request = std::move(queue_.front());
    queue_.pop_front();
    return request;
}

CurlTarget CCURLWrapper::TargetOf(const CCURLWrapperRequest& request) const {
    const CurlTarget& own = request.Target();
    const std::lock_guard lock(mutex_);
    // Each field falls back by itself: a request with its own address but no host name is sent to
    // that address under the default host name.
    return {.address = own.address.empty() ? defaultTarget_.address : own.address,
            .hostName = own.hostName.empty() ? defaultTarget_.hostName : own.hostName};
}

}  // namespace kwb::http
