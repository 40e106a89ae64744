#include "api/guard.hpp"
#include "core/error_record.hpp"
#include "core/host_text.hpp"
#include "engine/main_impl.hpp"

using namespace VORNSDK;

namespace {

UrlService& Urls(ZSDKMain* engine) { return Unwrap(engine).AllServices().urls; }

}  // namespace

ZSDKUrlCat* ZSDKMain_ClassifyUrl(ZSDKMain* engine, const char* url) {
    return ZSDKMain_ClassifyUrlEx(engine, url, nullptr, nullptr, nullptr);
}

ZSDKUrlCat* ZSDKMain_ClassifyUrlAsync(ZSDKMain* engine, const char* url, ZSDKAsyncContext* context) {
    return ZSDKMain_ClassifyUrlEx(engine, url, nullptr, nullptr, context);
}

ZSDKUrlCat* ZSDKMain_ClassifyUrlEx(ZSDKMain* engine, const char* url, const char* ticket, const char* extraText,
                                   ZSDKAsyncContext* context) {
    return GuardHandle<ZSDKUrlCat>([&] {
        CPtr<CUrlCat> result =
            Urls(engine).ClassifyUrl(HostText(url), CallerTexts::FromHost(ticket, extraText), UnwrapOptional(context));
        if (!result) SetThreadErrorRecord(ErrorType::Logic, kErrorGeneral, "CMain::ClassifyUrl() returned NULL...");
        return result;
    });
}

int32_t ZSDKMain_LoadWebSecCache(ZSDKMain* engine, const char* path) {
    return GuardStatus([&] { Urls(engine).LoadWebSecCache(HostText(path)); });
}

int32_t ZSDKMain_SaveWebSecCache(ZSDKMain* engine, const char* path) {
    return GuardStatus([&] { Urls(engine).SaveWebSecCache(HostText(path), std::nullopt); });
}

int32_t ZSDKMain_SaveWebSecCachePreloadedFormat(ZSDKMain* engine, const char* path, int32_t timeToLive) {
    return GuardStatus([&] { Urls(engine).SaveWebSecCache(HostText(path), timeToLive); });
}

ZSDKUrlCatList* ZSDKMain_GetWebSecCatList(ZSDKMain* engine) {
    return GuardHandle<ZSDKUrlCatList>([&] { return Urls(engine).GetWebSecCatList(); });
}
