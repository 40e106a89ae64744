/*
 * Adds categories to a held list, or removes them by number or by scope.
 */
#include "url/custom/category_sets.hpp"

#include <algorithm>

namespace VORNSDK {

void MergeCategories(Categories& held, const Categories& added) { MergeInto(held, added); }

void SubtractCategories(Categories& held, const Categories& named, CategoryScope scope) {
    if (!named.empty()) return SubtractNamed(held, named);
    const bool inOrder = IsAscendingWithoutRepeats(held);
    std::erase_if(held, [&](CategoryId id) { return scope.Allows(id); });
    // Erasing keeps the order, so only a list that began unordered needs this: 7, 3, 7 becomes 3,
    // 7.
    if (!inOrder) SortWithoutRepeats(held);
}

}  // namespace VORNSDK
