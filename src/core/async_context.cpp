#include "core/async_context.hpp"

#include "kwb/threads/cancellation.hpp"

// The host may call back into the engine from its callback, and cancellation must not unwind through its frames.
namespace VORNSDK {

void CAsyncContext::FinishWithClass(CPtr<ZSDKClass> result) {
    classResult_.Set(std::move(result));
    NotifyFinish();
}

void CAsyncContext::FinishWithUrlCat(CPtr<ZSDKUrlCat> result) {
    urlResult_.Set(std::move(result));
    NotifyFinish();
}

void CAsyncContext::NotifyFinish() const {
    const kwb::CAutoDisableCancel noCancel;
    if (const FinishCallback callback = onFinish_) callback(userData_);
}

int32_t CAsyncContext::NotifyError(int32_t code, const char* text) const {
    const kwb::CAutoDisableCancel noCancel;
    const ErrorCallback callback = onError_;
    return callback ? callback(userData_, code, text) : 0;
}

}  // namespace VORNSDK
