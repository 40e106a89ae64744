#include "url/custom/category_sets.hpp"

#include <algorithm>

namespace VORNSDK {
namespace {

void SortAndDropDuplicates(Categories& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

void MergeCategories(Categories& held, const Categories& added) {
    held.insert(held.end(), added.begin(), added.end());
    SortAndDropDuplicates(held);
}

void SubtractCategories(Categories& held, const Categories& named, CategoryScope scope) {
    if (named.empty()) {
        std::erase_if(held, [&](CategoryId id) { return scope.Allows(id); });
    } else {
        EraseNamed(held, named);
    }
    SortAndDropDuplicates(held);
}

}  // namespace VORNSDK
