#include "api/guard.hpp"
#include "core/async_context.hpp"

using namespace VORNSDK;

ZSDKAsyncContext* ZSDKAsyncContext_CreateAsyncContext() {
    return GuardHandle<ZSDKAsyncContext>([] { return MakeObject<CAsyncContext>(); });
}

ZSDKOnFinishCallback ZSDKAsyncContext_SetOnFinishCallback(ZSDKAsyncContext* context, ZSDKOnFinishCallback callback) {
    Unwrap(context).SetOnFinish(callback);
    return callback;
}

ZSDKOnErrorCallback ZSDKAsyncContext_SetOnErrorCallback(ZSDKAsyncContext* context, ZSDKOnErrorCallback callback) {
    Unwrap(context).SetOnError(callback);
    return callback;
}

void* ZSDKAsyncContext_SetData(ZSDKAsyncContext* context, void* data) {
    Unwrap(context).SetUserData(data);
    return data;
}

ZSDKClass* ZSDKAsyncContext_GetClass(ZSDKAsyncContext* context) {
    return HandOver<ZSDKClass>(Unwrap(context).ClassResult());
}

ZSDKUrlCat* ZSDKAsyncContext_GetUrlCat(ZSDKAsyncContext* context) {
    return HandOver<ZSDKUrlCat>(Unwrap(context).UrlResult());
}

int32_t ZSDKAsyncContext_Close(ZSDKAsyncContext* context) { return CloseHandle(context); }
