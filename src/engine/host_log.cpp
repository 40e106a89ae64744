#include "engine/host_log.hpp"

#include <atomic>

#include "kwb/base/trace.hpp"
#include "kwb/threads/cancellation.hpp"

namespace VORNSDK {
namespace {

std::atomic<ZSDKLogCallback> hostCallback{nullptr};

// The host may call back into the engine, and cancellation must not unwind through its frames.
void ForwardTraceToHost(int32_t level, const char* text) {
    const kwb::CAutoDisableCancel noCancel;
    if (const ZSDKLogCallback callback = hostCallback) callback(level, text);
}

}  // namespace

void SetHostLogCallback(ZSDKLogCallback callback) {
    hostCallback = callback;
    kwb::KwbSetTraceCallback(callback ? ForwardTraceToHost : nullptr);
}

}  // namespace VORNSDK
