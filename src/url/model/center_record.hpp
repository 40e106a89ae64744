#pragma once

#include "url/model/parent_updates.hpp"
#include "wire/stream.hpp"

namespace VORNSDK {

// The Center's answer for one key.
struct CenterRecord {
    bool isFullEntry = true;  // Then the parent stands for itself, and the operations mean nothing.
    // A full entry whose accounted size passed the budget it was read with. Its parent has no children or rules, but is
    // charged what they would have been charged.
    bool isTooLarge = false;
    CUrlParentUpdates content{};
};

// No budget: a family of any size is built.
inline constexpr uint64_t kNoFamilyBudget = 0;

// Reads the body of a ClassifyUrl reply; its time to live starts now. Rules that cannot be used are left out. A full
// entry that would be charged more than `budget` is read to its end, but its children and rules are not kept.
// Raises reqio_exception.
CenterRecord ReadCenterRecord(QVStream& stream, uint64_t budget = kNoFamilyBudget);

}  // namespace VORNSDK
