#pragma once

#include <algorithm>
#include <vector>

#include "url/custom/category_validator.hpp"

// Each of these leaves `held` ascending and free of duplicates.
namespace VORNSDK {

void MergeCategories(Categories& held, const Categories& added);

// With no ids named, it takes away all that the scope allows.
void SubtractCategories(Categories& held, const Categories& named, CategoryScope scope);

// Takes from `held` every element that `named` holds. A list may name one number many times, so `named` is sorted
// once and searched, and the comparisons grow with (held + named) times the logarithm of named, never with their
// product. The order of `held` is kept.
template <class Id>
void EraseNamed(std::vector<Id>& held, std::vector<Id> named) {
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    std::erase_if(held, [&](const Id& id) { return std::binary_search(named.begin(), named.end(), id); });
}

}  // namespace VORNSDK
