#include "kwb/http/transfer_batch.hpp"

#include "kwb/base/exceptions.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/threads/cancellation.hpp"

namespace kwb::http {

void CallBack(CCURLWrapperRequest& request, int32_t result) try {
    if (result == kCurlOk) {
        request.Execute();
    } else {
        request.OnError(result);
    }
} catch (...) {
    RethrowIfCancellation();
    KwbTrace("CCURLWrapper::EventLoop unhandled exception in the callback of a request");
}

TransferBatch::TransferBatch(const CurlOptions& options, const std::atomic<bool>& active)
    : options_(options), active_(active), multi_(options.maxConnections) {}

TransferBatch::~TransferBatch() {
    const CAutoDisableCancel noCancel;
    for (Transfer& transfer : transfers_) Finish(transfer, kCurlDestroyed);
}

void TransferBatch::Add(CRefCount<CCURLWrapperRequest> request, EasyHandlePool::Lease easy, const CurlTarget& target) {
    try {
        easy->PrepareEasyHandle(*request, target);
        Transfer& transfer = transfers_.emplace_back();
        if (multi_.Add(easy->Native(), &transfer)) {
            request->StartTimer();
            transfer = {std::move(request), std::move(easy)};
            return;
        }
    } catch (const std::exception&) {
        // Only this request fails; the buffer has traced why.
    }
    easy.reset();
    KwbTraceDiag(kDiagError, "[CCURLWrapper::EventLoop()] Failed to add request to multi handle. Cleaning request.");
    CallBack(*request, kCurlAddFailed);
}

void TransferBatch::RunToEnd() {
    if (!multi_.PerformMulti()) {
        FailAll(kCurlPerformFailed, "Bad handle in perform multi. Cleaning request.");
        return;
    }
    do {
        DispatchFinished();
        if (multi_.IsEmpty()) break;
        multi_.Wait();
    } while (multi_.PerformMulti());
    FailAll(kCurlUnhandled, "Unhandled request! Cleaning.");
}

void TransferBatch::DispatchFinished() {
    while (const std::optional<CurlMulti::Finished> finished = multi_.NextFinished()) {
        Transfer& transfer = *static_cast<Transfer*>(finished->owner);
        if (active_ && SentAgain(transfer, finished->result)) continue;
        Detach(transfer);
        if (!active_) continue;

        if (finished->result == kCurlTimedOut) CountTimeout();
        CancellationPoint();
        Finish(transfer, finished->result);
        if (finished->result != kCurlOk) KwbTrace("CCURLWrapper::EventLoop bad handle error %d", finished->result);
        FailOverdue();
    }
}

// A transfer whose kept connection broke goes once more, on a new one, before it counts as failed.
bool TransferBatch::SentAgain(Transfer& transfer, int32_t result) {
    if (!transfer.easy || !transfer.easy->SendAgainOnNewConnection(result)) return false;
    const NativeCurlHandle easy = transfer.easy->Native();
    multi_.Remove(easy);
    if (multi_.Add(easy, &transfer)) return true;
    transfer.easy.reset();  // Out of the multi handle already.
    return false;
}

void TransferBatch::CountTimeout() {
    if (++timeouts_ <= options_.timeoutLimit || std::exchange(warned_, true) || !options_.session) return;
    options_.session->InvalidateSession(
        FormatString("CCURLWrapper::EventLoop invalidating session: %u timeouts occurred", options_.timeoutLimit));
}

void TransferBatch::FailOverdue() {
    if (options_.transferTimeoutMs == 0) return;
    const Milliseconds limit = 2 * Milliseconds(options_.transferTimeoutMs);
    for (; active_ && !transfers_.empty(); transfers_.pop_front()) {
        Transfer& oldest = transfers_.front();
        if (!oldest.request) continue;
        if (oldest.request->GetElapsedMs() < limit) return;
        Finish(oldest, kCurlOverdue);
        KwbTraceDiag(kDiagError, "[CCURLWrapper::EventLoop()] Timeout of %u seconds waiting for response",
                     options_.transferTimeoutMs / 1000 * 2);
    }
}

void TransferBatch::FailAll(CurlWrapperError code, const char* diagnosis) {
    for (; !transfers_.empty(); transfers_.pop_front()) {
        if (!transfers_.front().request) continue;
        Finish(transfers_.front(), code);
        KwbTraceDiag(kDiagError, "[CCURLWrapper::EventLoop()] %s", diagnosis);
    }
}

void TransferBatch::Finish(Transfer& transfer, int32_t result) {
    Detach(transfer);
    if (const CRefCount<CCURLWrapperRequest> request = std::move(transfer.request)) CallBack(*request, result);
}

void TransferBatch::Detach(Transfer& transfer) noexcept {
    if (transfer.easy) multi_.Remove(transfer.easy->Native());
    transfer.easy.reset();
}

}  // namespace kwb::http
