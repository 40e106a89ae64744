#pragma once

#include "url/custom/category_validator.hpp"

// Each of these leaves `held` ascending and free of duplicates.
namespace VORNSDK {

void MergeCategories(Categories& held, const Categories& added);

// With no ids named, it takes away all that the scope allows.
void SubtractCategories(Categories& held, const Categories& named, CategoryScope scope);

}  // namespace VORNSDK
