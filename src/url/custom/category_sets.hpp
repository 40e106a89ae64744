#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

#include "url/custom/category_validator.hpp"

// Each of these leaves `held` ascending and free of duplicates.
namespace VORNSDK {

void MergeCategories(Categories& held, const Categories& added);

// With no ids named, it takes away all that the scope allows.
void SubtractCategories(Categories& held, const Categories& named, CategoryScope scope);

// Whether `ids` is ascending and free of duplicates, as each of these leaves it. The first line for a key hands its
// numbers over as written, so `held` need not be.
template <class Id>
bool IsAscendingWithoutRepeats(const std::vector<Id>& ids) {
    return std::adjacent_find(ids.begin(), ids.end(), [](const Id& a, const Id& b) { return !(a < b); }) == ids.end();
}

template <class Id>
void SortWithoutRepeats(std::vector<Id>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// Adds to `held` the elements of `added` that it lacks. Line after line may add a number or two to the same key, so a
// `held` that is in order already is not sorted again: a few numbers are each put in their place, more are merged with
// it in one pass. A line then costs about held and added, never held times its logarithm.
template <class Id>
void MergeInto(std::vector<Id>& held, std::vector<Id> added) {
    constexpr size_t kFewAdded = 8;
    if (!IsAscendingWithoutRepeats(held)) {
        held.insert(held.end(), added.begin(), added.end());
        return SortWithoutRepeats(held);
    }
    SortWithoutRepeats(added);
    if (added.size() <= kFewAdded) {
        for (const Id& id : added) {
            const auto at = std::lower_bound(held.begin(), held.end(), id);
            if (at == held.end() || id < *at) held.insert(at, id);
        }
        return;
    }
    std::vector<Id> merged;
    merged.reserve(held.size() + added.size());
    std::set_union(held.begin(), held.end(), added.begin(), added.end(), std::back_inserter(merged));
    held = std::move(merged);
}

// Takes from `held` every element that `named` holds. A list may name one number many times, so `named` is sorted
// once and searched, and the comparisons grow with (held + named) times the logarithm of named, never with their
// product. The order of `held` is kept.
template <class Id>
void EraseNamed(std::vector<Id>& held, std::vector<Id> named) {
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    std::erase_if(held, [&](const Id& id) { return std::binary_search(named.begin(), named.end(), id); });
}

// EraseNamed for `held` as these leave it. Taking elements away keeps the order of the rest, so a `held` that is in
// order already is not sorted again, and a few numbers are each looked up in it: line after line that takes a number
// from the same key costs about held each.
template <class Id>
void SubtractNamed(std::vector<Id>& held, const std::vector<Id>& named) {
    constexpr size_t kFewNamed = 8;
    const bool inOrder = IsAscendingWithoutRepeats(held);
    if (inOrder && named.size() <= kFewNamed) {
        for (const Id& id : named) {
            const auto at = std::lower_bound(held.begin(), held.end(), id);
            if (at != held.end() && !(id < *at)) held.erase(at);
        }
        return;
    }
    EraseNamed(held, named);
    if (!inOrder) SortWithoutRepeats(held);
}

}  // namespace VORNSDK
