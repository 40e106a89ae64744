#include "api/guard.hpp"
#include "core/error_record.hpp"
#include "vornsdk/main.hpp"

using namespace VORNSDK;

ZSDKUrlCat* ZSDKMain_ClassifyUrl(ZSDKMain* engine, const char* url) {
    return ZSDKMain_ClassifyUrlEx(engine, url, nullptr, nullptr, nullptr);
}

ZSDKUrlCat* ZSDKMain_ClassifyUrlAsync(ZSDKMain* engine, const char* url, ZSDKAsyncContext* context) {
    return ZSDKMain_ClassifyUrlEx(engine, url, nullptr, nullptr, context);
}

ZSDKUrlCat* ZSDKMain_ClassifyUrlEx(ZSDKMain* engine, const char* url, const char* ticket, const char* extraText,
                                   ZSDKAsyncContext* context) {
    return GuardHandle<ZSDKUrlCat>([&] {
        CPtr<ZSDKUrlCat> result =
            Unwrap(engine).ClassifyUrl(url, {.ticket = ticket, .extraText = extraText, .context = context});
        if (!result) SetThreadErrorRecord(ErrorType::Logic, kErrorGeneral, "CMain::ClassifyUrl() returned NULL...");
        return result;
    });
}

int32_t ZSDKMain_LoadWebSecCache(ZSDKMain* engine, const char* path) {
    return GuardStatus([&] { Unwrap(engine).LoadWebSecCache(path); });
}

int32_t ZSDKMain_SaveWebSecCache(ZSDKMain* engine, const char* path) {
    return GuardStatus([&] { Unwrap(engine).SaveWebSecCache(path); });
}

int32_t ZSDKMain_SaveWebSecCachePreloadedFormat(ZSDKMain* engine, const char* path, int32_t timeToLive) {
    return GuardStatus([&] { Unwrap(engine).SaveWebSecCache(path, /*preloadedFormat=*/true, timeToLive); });
}

ZSDKUrlCatList* ZSDKMain_GetWebSecCatList(ZSDKMain* engine) {
    return GuardHandle<ZSDKUrlCatList>([&] { return Unwrap(engine).GetWebSecCatList(); });
}
