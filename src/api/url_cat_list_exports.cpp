#include "api/guard.hpp"
#include "url/model/url_cat_list.hpp"

using namespace VORNSDK;

namespace {

int32_t HandOverDefinition(const CategoryDefinition* definition, int32_t* category, zsdkstring* name,
                           zsdkstring* description) {
    if (!definition) return -1;
    return GuardStatus([&] {
        // Both copies are made before either is handed over, so that a failure leaves the outputs untouched.
        vornstring nameCopy(definition->name.c_str());
        vornstring descriptionCopy(definition->description.c_str());
        if (category) *category = definition->id;
        if (name) *name = HandOverText(std::move(nameCopy));
        if (description) *description = HandOverText(std::move(descriptionCopy));
    });
}

}  // namespace

int32_t ZSDKUrlCatList_GetCount(ZSDKUrlCatList* list) { return Unwrap(list).GetCount(); }

int32_t ZSDKUrlCatList_GetAt(ZSDKUrlCatList* list, int32_t position, int32_t* category, zsdkstring* name,
                             zsdkstring* description) {
    return HandOverDefinition(Unwrap(list).GetAt(position), category, name, description);
}

int32_t ZSDKUrlCatList_Get(ZSDKUrlCatList* list, int32_t category, zsdkstring* name, zsdkstring* description) {
    return HandOverDefinition(Unwrap(list).Get(category), nullptr, name, description);
}

int32_t ZSDKUrlCatList_Close(ZSDKUrlCatList* list) { return CloseHandle(list); }
