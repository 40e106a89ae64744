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
    std::erase_if(held, [&](CategoryId id) {
        return named.empty() ? scope.Allows(id) : std::find(named.begin(), named.end(), id) != named.end();
    });
    SortAndDropDuplicates(held);
}

}  // namespace VORNSDK
