#include "api/guard.hpp"
#include "core/error_record.hpp"
#include "core/host_text.hpp"
#include "engine/main_impl.hpp"

using namespace VORNSDK;

namespace {

CustomCategoryService& Custom(ZSDKMain* engine) { return Unwrap(engine).AllServices().customCategories; }

CPtr<CUrlCat> CustomClassifyUrl(ZSDKMain* engine, const char* url) {
    Unwrap(engine).Housekeeping().MarkActive();
    return Custom(engine).CustomClassifyUrl(HostText(url));
}

}  // namespace

ZSDKUrlCat* ZSDKMain_CustomClassifyUrl(ZSDKMain* engine, const char* url) {
    return GuardHandle<ZSDKUrlCat>([&] { return CustomClassifyUrl(engine, url); });
}

int32_t ZSDKMain_UrlFoundInCustomCat(ZSDKMain* engine, const char* url, int32_t category) {
    return GuardNumber(
        [&] { return CustomClassifyUrl(engine, url)->ContainsCategory(static_cast<CategoryId>(category)); });
}

ZSDKUrlCatList* ZSDKMain_GetWebSecCustomCatList(ZSDKMain* engine) {
    return GuardHandle<ZSDKUrlCatList>([&] { return Custom(engine).GetWebSecCustomCatList(); });
}

ZSDKUrlCatList* ZSDKMain_GetWebSecLocalCustomCatList(ZSDKMain* engine) {
    return GuardHandle<ZSDKUrlCatList>([&] { return Custom(engine).GetWebSecLocalCustomCatList(); });
}

zsdkstring ZSDKMain_ValidateLocalCustomCategories(ZSDKMain* engine, const char* listsUri, const char* definitionsUri) {
    const LocalCategoryFiles files{.index = HostText(listsUri), .definitions = HostText(definitionsUri)};
    const zsdkstring report = GuardText([&] { return Custom(engine).ValidateLocalCustomCategories(files); });
    return report ? report : GuardText([] { return ThreadErrorRecord().description; });
}
