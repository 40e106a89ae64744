#include "api/guard.hpp"
#include "core/error_record.hpp"
#include "vornsdk/main.hpp"

using namespace VORNSDK;

ZSDKUrlCat* ZSDKMain_CustomClassifyUrl(ZSDKMain* engine, const char* url) {
    return GuardHandle<ZSDKUrlCat>([&] { return Unwrap(engine).CustomClassifyUrl(url); });
}

int32_t ZSDKMain_UrlFoundInCustomCat(ZSDKMain* engine, const char* url, int32_t category) {
    return GuardNumber(
        [&] { return ZSDKUrlCat_ContainsCategory(Unwrap(engine).CustomClassifyUrl(url).Get(), category); });
}

ZSDKUrlCatList* ZSDKMain_GetWebSecCustomCatList(ZSDKMain* engine) {
    return GuardHandle<ZSDKUrlCatList>([&] { return Unwrap(engine).GetWebSecCustomCatList(); });
}

ZSDKUrlCatList* ZSDKMain_GetWebSecLocalCustomCatList(ZSDKMain* engine) {
    return GuardHandle<ZSDKUrlCatList>([&] { return Unwrap(engine).GetWebSecLocalCustomCatList(); });
}

zsdkstring ZSDKMain_ValidateLocalCustomCategories(ZSDKMain* engine, const char* listsUri, const char* definitionsUri) {
    const zsdkstring report =
        GuardText([&] { return Unwrap(engine).ValidateLocalCustomCategories(listsUri, definitionsUri); });
    return report ? report : GuardText([] { return ThreadErrorRecord().description; });
}
