#include "api/guard.hpp"
#include "message/signature/message_signature.hpp"
#include "vornsdk/main.hpp"

using namespace VORNSDK;

ZSDKClass* ZSDKMain_ClassifyMessage(ZSDKMain* engine, ZSDKMessage* message, int32_t queryMode) {
    return ZSDKMain_ClassifyMessageEx(engine, message, nullptr, queryMode, nullptr, ZSDK_MODE_FULL, nullptr);
}

ZSDKClass* ZSDKMain_ClassifyMessageAsync(ZSDKMain* engine, ZSDKMessage* message, int32_t queryMode,
                                         ZSDKAsyncContext* context) {
    return ZSDKMain_ClassifyMessageEx(engine, message, nullptr, queryMode, nullptr, ZSDK_MODE_FULL, context);
}

ZSDKClass* ZSDKMain_ClassifyMessageEx(ZSDKMain* engine, ZSDKMessage* message, const char* ticket, int32_t queryMode,
                                      const char* extraText, int32_t mode, ZSDKAsyncContext* context) {
    const CallOptions options{.ticket = ticket, .extraText = extraText, .context = context};
    return GuardHandle<ZSDKClass>(
        [&] { return Unwrap(engine).ClassifyMessage(message, queryMode != 0, options, mode); });
}

ZSDKSignature* ZSDKMain_ParseMessage(ZSDKMain* engine, ZSDKMessage* message) {
    return GuardHandle<ZSDKSignature>([&] { return Unwrap(engine).ParseMessage(message); });
}

zsdkstring ZSDKSignature_GetSignature(ZSDKSignature* signature) {
    return GuardText([&] { return Unwrap(signature).GetSignature(); });
}

int32_t ZSDKSignature_Close(ZSDKSignature* signature) { return CloseHandle(signature); }

int32_t ZSDKMain_AddToCache(ZSDKMain* engine, ZSDKClass* result) {
    return GuardStatus([&] { Unwrap(engine).AddToCache(result); });
}

void ZSDKMain_SaveCache(ZSDKMain* engine, const char* path) {
    GuardStatus([&] { Unwrap(engine).SaveCache(path); });
}

void ZSDKMain_LoadCache(ZSDKMain* engine, const char* path) {
    GuardStatus([&] { Unwrap(engine).LoadCache(path); });
}

void ZSDKMain_ClearCache(ZSDKMain* engine) { Unwrap(engine).ClearCache(); }
