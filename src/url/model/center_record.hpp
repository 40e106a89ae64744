#pragma once

#include "url/model/parent_updates.hpp"
#include "wire/stream.hpp"

namespace VORNSDK {

// The Center's answer for one key.
struct CenterRecord {
    bool isFullEntry = true;  // Then the parent stands for itself, and the operations mean nothing.
    // A record that passed the budget it was read with, or that carried more than kMaxFamilyRules. Its parent has no
    // children or rules, but is charged what they would have been charged, save that the rules past the budget are
    // not compiled and are charged without their patterns' compiled code.
    bool isTooLarge = false;
    CUrlParentUpdates content{};
};

// The budget of a cache that has none, which then keeps families of up to kMaxFamilySize.
inline constexpr uint64_t kNoFamilyBudget = 0;

// What a family read from the Center may be charged when the cache has no budget of its own, and what an update may
// be charged in any cache. The children themselves take less than their answer, but an update is merged into a new
// family beside itself and the one it changes, and the cache file writes every child's key whole, with its parent's
// key in it, so that only what a family is charged bounds the text that saving it makes.
inline constexpr uint64_t kMaxFamilySize = 4 << 20;
// The most rules that one family read from the Center may carry. Each rule is charged what it takes, its compiled
// pattern included, but their number is bounded too, as a lookup in the family may try every one of them.
inline constexpr int32_t kMaxFamilyRules = 4096;

// Reads the body of a ClassifyUrl reply; its time to live starts now. Rules that cannot be used are left out. A full
// entry that would be charged more than `budget` (or kMaxFamilySize without one), an update that would be charged more
// than kMaxFamilySize, and a record of more than kMaxFamilyRules are read to their end, but their children and rules
// are not kept. Raises reqio_exception.
CenterRecord ReadCenterRecord(QVStream& stream, uint64_t budget = kNoFamilyBudget);

}  // namespace VORNSDK
