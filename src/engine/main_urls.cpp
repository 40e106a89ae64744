#include "core/host_text.hpp"
#include "engine/handles.hpp"
#include "engine/main_impl.hpp"

namespace VORNSDK {

CPtr<ZSDKUrlCat> CMainImpl::ClassifyUrl(const char* url, const CallOptions& options) {
    return services_.urls.ClassifyUrl(HostText(url), CallerTexts::FromHost(options.ticket, options.extraText),
                                      UnwrapOptional(options.context));
}

CPtr<ZSDKUrlCat> CMainImpl::ClassifyUrlCore(const char* url, const CallOptions& options) {
    return services_.urls.ClassifyUrlCore({.url = HostText(url),
                                           .texts = CallerTexts::FromHost(options.ticket, options.extraText),
                                           .hasContext = options.context != nullptr});
}

CPtr<ZSDKUrlCat> CMainImpl::CustomClassifyUrl(const char* url) {
    serviceManager_.MarkActive();
    return services_.customCategories.CustomClassifyUrl(HostText(url));
}

void CMainImpl::SaveWebSecCache(const char* path, bool preloadedFormat, int32_t timeToLive) {
    services_.urls.SaveWebSecCache(HostText(path), preloadedFormat ? std::optional(timeToLive) : std::nullopt);
}

void CMainImpl::LoadWebSecCache(const char* path) { services_.urls.LoadWebSecCache(HostText(path)); }

CPtr<ZSDKUrlCatList> CMainImpl::GetWebSecCatList() { return services_.urls.GetWebSecCatList(); }

CPtr<ZSDKUrlCatList> CMainImpl::GetWebSecCustomCatList() { return services_.customCategories.GetWebSecCustomCatList(); }

CPtr<ZSDKUrlCatList> CMainImpl::GetWebSecLocalCustomCatList() {
    return services_.customCategories.GetWebSecLocalCustomCatList();
}

vornstring CMainImpl::ValidateLocalCustomCategories(const char* listsUri, const char* definitionsUri) {
    const LocalCategoryFiles files{.index = HostText(listsUri), .definitions = HostText(definitionsUri)};
    return services_.customCategories.ValidateLocalCustomCategories(files).c_str();
}

}  // namespace VORNSDK
