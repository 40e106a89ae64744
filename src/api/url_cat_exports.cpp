#include <functional>

#include "api/guard.hpp"
#include "core/host_text.hpp"
#include "url/model/url_cat.hpp"

using namespace VORNSDK;

namespace {

using Url = CWebSecUrlParser;

// A result need not have a parsed URL. Its parts are then empty, or 0.
template <class Part>
zsdkstring UrlText(ZSDKUrlCat* result, Part part) {
    const Url* const url = Unwrap(result).GetParser();
    return GuardText([&] { return url ? std::string_view(std::invoke(part, *url)) : std::string_view(); });
}

template <class Part>
int32_t UrlNumber(ZSDKUrlCat* result, Part part) {
    const Url* const url = Unwrap(result).GetParser();
    return url ? std::invoke(part, *url) : 0;
}

}  // namespace

int32_t ZSDKUrlCat_GetCategories(ZSDKUrlCat* result, const uint16_t** categories, uint16_t* count) {
    const Categories& ids = Unwrap(result).GetCategories();
    if (categories) *categories = ids.data();
    if (count) *count = static_cast<uint16_t>(ids.size());
    return 0;
}

int32_t ZSDKUrlCat_ContainsCategory(ZSDKUrlCat* result, int32_t category) {
    return Unwrap(result).ContainsCategory(static_cast<CategoryId>(category));
}

int32_t ZSDKUrlCat_GetFlags(ZSDKUrlCat* result) { return static_cast<int32_t>(Unwrap(result).GetFlags()); }
int32_t ZSDKUrlCat_GetUrlCatFlags(ZSDKUrlCat* result) { return ZSDKUrlCat_GetFlags(result); }

zsdkstring ZSDKUrlCat_GetCacheKey(ZSDKUrlCat* result) {
    return GuardText([&] { return std::string_view(Unwrap(result).GetCacheKey()); });
}

int32_t ZSDKUrlCat_HaveChilds(ZSDKUrlCat* result) { return Unwrap(result).HaveChilds(); }
int32_t ZSDKUrlCat_HaveRules(ZSDKUrlCat* result) { return Unwrap(result).HaveRules(); }
int32_t ZSDKUrlCat_IsParent(ZSDKUrlCat* result) { return Unwrap(result).IsParent(); }
int32_t ZSDKUrlCat_IsParentWithChilds(ZSDKUrlCat* result) { return Unwrap(result).IsParentWithChilds(); }

zsdkstring ZSDKUrlCat_GetUrl(ZSDKUrlCat* result, int32_t normalized) {
    return UrlText(result, normalized ? &Url::GetNormalizedUrl : &Url::GetRawUrl);
}

zsdkstring ZSDKUrlCat_GetScheme(ZSDKUrlCat* result) {
    return UrlText(result, [](const Url& url) { return kwb::UrlSchemeName(url.GetScheme()); });
}

zsdkstring ZSDKUrlCat_GetHost(ZSDKUrlCat* result, int32_t normalized) {
    return UrlText(result, normalized ? &Url::GetHost : &Url::GetRawHost);
}

zsdkstring ZSDKUrlCat_GetPath(ZSDKUrlCat* result, int32_t normalized) {
    return UrlText(result, normalized ? &Url::GetPath : &Url::GetRawPath);
}

zsdkstring ZSDKUrlCat_GetUserName(ZSDKUrlCat* result) { return UrlText(result, &Url::GetUserName); }
zsdkstring ZSDKUrlCat_GetUserPwd(ZSDKUrlCat* result) { return UrlText(result, &Url::GetPassword); }
zsdkstring ZSDKUrlCat_GetQueryString(ZSDKUrlCat* result) { return UrlText(result, &Url::GetRawQuery); }
zsdkstring ZSDKUrlCat_GetAnchor(ZSDKUrlCat* result) { return UrlText(result, &Url::GetFragment); }
zsdkstring ZSDKUrlCat_GetSubDomain(ZSDKUrlCat* result) { return UrlText(result, &Url::GetSubDomain); }
zsdkstring ZSDKUrlCat_GetFLD(ZSDKUrlCat* result) { return UrlText(result, &Url::GetFld); }
zsdkstring ZSDKUrlCat_GetKey(ZSDKUrlCat* result) { return UrlText(result, &Url::GetKey); }

int32_t ZSDKUrlCat_GetPort(ZSDKUrlCat* result) { return UrlNumber(result, &Url::GetPort); }
int32_t ZSDKUrlCat_GetHostTokens(ZSDKUrlCat* result) { return UrlNumber(result, &Url::GetHostTokenCount); }
int32_t ZSDKUrlCat_GetTLDTokens(ZSDKUrlCat* result) { return UrlNumber(result, &Url::GetTldTokenCount); }
int32_t ZSDKUrlCat_IsIP(ZSDKUrlCat* result) { return UrlNumber(result, &Url::IsIP); }
int32_t ZSDKUrlCat_HasWWWPrefix(ZSDKUrlCat* result) { return UrlNumber(result, &Url::HadWwwPrefix); }
int32_t ZSDKUrlCat_IsDefaultTld(ZSDKUrlCat* result) { return UrlNumber(result, &Url::IsDefaultTld); }

int32_t ZSDKUrlCat_Close(ZSDKUrlCat* result) { return CloseHandle(result); }

zsdkstring ZSDKUrlCat_GetKeyPath(const char* key) {
    return GuardText([&] { return GetKeyPath(HostText(key)); });
}

zsdkstring ZSDKUrlCat_GetKeySubDomain(int32_t tldTokens, const char* key) {
    return GuardText([&] { return GetKeySubDomain(HostText(key), tldTokens); });
}

int32_t ZSDKUrlCat_GetKeyPort(const char* key) { return GetKeyPort(HostText(key)); }
