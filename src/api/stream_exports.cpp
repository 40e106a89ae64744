#include "api/guard.hpp"
#include "core/stream.hpp"

using namespace VORNSDK;

ZSDKStream* ZSDKStream_Create() {
    return GuardHandle<ZSDKStream>([] { return MakeObject<ZSDKStreamImpl>(); });
}

int32_t ZSDKStream_SetContext(ZSDKStream* stream, void* context) {
    return GuardStatus([&] { Unwrap(stream).context = context; });
}

int32_t ZSDKStream_SetReadCallback(ZSDKStream* stream, ZSDKStreamReadCallback callback) {
    return GuardStatus([&] { Unwrap(stream).readCallback = callback; });
}

int32_t ZSDKStream_SetSeekCallback(ZSDKStream* stream, ZSDKStreamSeekCallback callback) {
    return GuardStatus([&] { Unwrap(stream).seekCallback = callback; });
}

int32_t ZSDKStream_SetGetSizeCallback(ZSDKStream* stream, ZSDKStreamGetSizeCallback callback) {
    return GuardStatus([&] { Unwrap(stream).sizeCallback = callback; });
}

int32_t ZSDKStream_Close(ZSDKStream* stream) { return CloseHandle(stream); }
