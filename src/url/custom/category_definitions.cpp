/*
 * Turns ini text into a list of usable categories, and decides whether one side may use a number:
 * the number's range fixes its owner, whose current list must also define it.
 */
#include "url/custom/category_definitions.hpp"

#include "kwb/base/trace.hpp"

namespace VORNSDK {

LoadedDefinitions LoadUrlCatListFromBuffer(std::string_view iniText) {
    std::vector<CategoryDefinition> valid;
    std::string error;
    for (CategoryDefinition& definition : ReadCategoryDefinitions(iniText)) {
        if (definition.id != 0 && !definition.name.empty()) {
            valid.push_back(std::move(definition));
        } else {
            error = kwb::FormatString("Invalid custom category definition: [Id=%d, Name=%s, Description=%s]",
                                      definition.id, definition.name.c_str(), definition.description.c_str());
        }
    }
    kwb::KwbTrace(
        "[%s:%d] [CWebSecCustomCache::LoadUrlCatListFromBuffer()] Custom URL cat list contains %zu categories",
        KWB_HERE, valid.size());
    // A bad definition does not void the rest, so a filled list and an error can come back
    // together.
    return {MakeObject<CUrlCatList>(std::move(valid)), std::move(error)};
}

bool CategoryDefinitions::IsValid(CategoryId id, ListSide side) const {
    // Both ends belong to the range: with 100 to 199, 199 is Local and 200 SystemWide.
    const ListSide owner = id >= firstLocal_ && id <= lastLocal_ ? ListSide::Local : ListSide::SystemWide;
    if (side != owner) return false;
    const CPtr<CUrlCatList> list = Get(side);
    return list && list->Get(id);
}

}  // namespace VORNSDK
