#pragma once

#include <atomic>

#include "tests/e2e/support/host.hpp"
#include "tests/support/waiting.hpp"

namespace test {

// An asynchronous context that counts its callbacks, and passes for its handle. Declare it before the engine, which may
// call back until it is closed.
class AsyncCall {
public:
    AsyncCall() {
        ZSDKAsyncContext_SetData(handle_, this);
        ZSDKAsyncContext_SetOnFinishCallback(handle_, [](void* self) { ++static_cast<AsyncCall*>(self)->finished; });
        ZSDKAsyncContext_SetOnErrorCallback(handle_, OnError);
    }

    operator ZSDKAsyncContext*() const { return handle_; }

    // Until that many callbacks of either kind have run.
    [[nodiscard]] bool Wait(int callbacks = 1) const {
        return Eventually([&] { return finished + failed >= callbacks; });
    }

    std::atomic<int> finished = 0;
    std::atomic<int> failed = 0;
    int32_t errorCode = 0;
    std::string errorText;

private:
    static int32_t OnError(void* data, int32_t code, const char* text) {
        auto& self = *static_cast<AsyncCall*>(data);
        self.errorCode = code;
        self.errorText = text;
        return ++self.failed;
    }

    const AsyncContext handle_{ZSDKAsyncContext_CreateAsyncContext()};
};

}  // namespace test
