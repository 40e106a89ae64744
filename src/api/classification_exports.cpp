#include "api/guard.hpp"
#include "core/async_context.hpp"
#include "core/host_text.hpp"
#include "engine/main_impl.hpp"

using namespace VORNSDK;

namespace {

MessageService& Messages(ZSDKMain* engine) { return Unwrap(engine).AllServices().messages; }

}  // namespace

ZSDKClass* ZSDKMain_ClassifyMessage(ZSDKMain* engine, ZSDKMessage* message, int32_t queryMode) {
    return ZSDKMain_ClassifyMessageEx(engine, message, nullptr, queryMode, nullptr, ZSDK_MODE_FULL, nullptr);
}

ZSDKClass* ZSDKMain_ClassifyMessageAsync(ZSDKMain* engine, ZSDKMessage* message, int32_t queryMode,
                                         ZSDKAsyncContext* context) {
    return ZSDKMain_ClassifyMessageEx(engine, message, nullptr, queryMode, nullptr, ZSDK_MODE_FULL, context);
}

ZSDKClass* ZSDKMain_ClassifyMessageEx(ZSDKMain* engine, ZSDKMessage* message, const char* ticket, int32_t queryMode,
                                      const char* extraText, int32_t mode, ZSDKAsyncContext* context) {
    const ClassifyCall call{.message = UnwrapOptional(message),
                            .queryMode = queryMode != 0,
                            .texts = CallerTexts::FromHost(ticket, extraText),
                            .mode = ClassifyMode{mode},
                            .context = UnwrapOptional(context)};
    return GuardHandle<ZSDKClass>([&] { return Messages(engine).ClassifyMessage(call); });
}

ZSDKSignature* ZSDKMain_ParseMessage(ZSDKMain* engine, ZSDKMessage* message) {
    return GuardHandle<ZSDKSignature>([&] { return Messages(engine).ParseMessage(UnwrapOptional(message)); });
}

zsdkstring ZSDKSignature_GetSignature(ZSDKSignature* signature) {
    return GuardText([&] { return Unwrap(signature).GetSignature(); });
}

int32_t ZSDKSignature_Close(ZSDKSignature* signature) { return CloseHandle(signature); }

int32_t ZSDKMain_AddToCache(ZSDKMain* engine, ZSDKClass* result) {
    return GuardStatus([&] { Messages(engine).AddToCache(UnwrapOptional(result)); });
}

void ZSDKMain_SaveCache(ZSDKMain* engine, const char* path) {
    GuardStatus([&] { Messages(engine).SaveCache(HostText(path)); });
}

void ZSDKMain_LoadCache(ZSDKMain* engine, const char* path) {
    GuardStatus([&] { Messages(engine).LoadCache(HostText(path)); });
}

void ZSDKMain_ClearCache(ZSDKMain* engine) { Messages(engine).ClearCache(); }
