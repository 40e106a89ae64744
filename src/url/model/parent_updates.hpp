#pragma once

#include <cstdint>
#include <vector>

#include "url/model/url_parent.hpp"

namespace VORNSDK {

// Any other value is ignored.
enum class UpdateOperation : uint8_t { Add = 1, Replace = 2, Delete = 4 };

// The Center's changes to a parent that the engine holds.
struct CUrlParentUpdates {
    ParentRef parent;                                // Has both children and rules, though perhaps none of either.
    std::vector<UpdateOperation> childOperations{};  // One for each of its children,
    std::vector<UpdateOperation> ruleOperations{};   // and one for each of its rules.
};

// A new parent with the update's categories and validity, and with what its deletions, replacements and additions, in
// this order, make of the held children and rules. Children are told apart by key, rules by pattern.
ParentRef Merge(const CUrlParentUpdates& updates, const CUrlCatParent& held);

}  // namespace VORNSDK
