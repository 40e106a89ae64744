#pragma once

#include <atomic>

#include "core/object.hpp"
#include "kwb/base/atomic_ref.hpp"

namespace VORNSDK {

// Carries the host's callbacks into an asynchronous call, and its result back. Thread-safe and reusable: each finished
// call replaces the result of its kind.
class CAsyncContext : public ZSDKAsyncContext {
public:
    using FinishCallback = void (*)(void* userData);
    using ErrorCallback = int32_t (*)(void* userData, int32_t code, const char* text);

    // Each returns the value that it replaced.
    FinishCallback SetOnFinish(FinishCallback callback) { return onFinish_.exchange(callback); }
    ErrorCallback SetOnError(ErrorCallback callback) { return onError_.exchange(callback); }
    void* SetUserData(void* userData) { return userData_.exchange(userData); }

    void* UserData() const { return userData_; }

    // Store the result, then call the host.
    void FinishWithClass(CPtr<ZSDKClass> result);
    void FinishWithUrlCat(CPtr<ZSDKUrlCat> result);

    // What the host's callback returned; 0 when it has none.
    int32_t NotifyError(int32_t code, const char* text) const;

    CPtr<ZSDKClass> ClassResult() const { return classResult_.Get(); }
    CPtr<ZSDKUrlCat> UrlResult() const { return urlResult_.Get(); }

private:
    void NotifyFinish() const;

    std::atomic<FinishCallback> onFinish_{nullptr};
    std::atomic<ErrorCallback> onError_{nullptr};
    std::atomic<void*> userData_{nullptr};
    kwb::CAtomicRef<ZSDKClass> classResult_;
    kwb::CAtomicRef<ZSDKUrlCat> urlResult_;
};

}  // namespace VORNSDK
