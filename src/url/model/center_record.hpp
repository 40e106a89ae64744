#pragma once

#include "url/model/parent_updates.hpp"
#include "wire/stream.hpp"

namespace VORNSDK {

// The Center's answer for one key.
struct CenterRecord {
    bool isFullEntry = true;  // Then the parent stands for itself, and the operations mean nothing.
    // A full record that passed the budget of the cache that it was read for. Its parent has no children or rules, but
    // is charged what they would have been charged, so that the cache refuses it as any family too large for it.
    bool isTooLarge = false;
    // Rules left out because their pattern compiled past kwb::CPCRE::kMaxCompiledSize.
    int32_t rulesTooLarge = 0;
    CUrlParentUpdates content{};
};

// The budget of a cache that has none.
inline constexpr uint64_t kNoFamilyBudget = 0;

// What a family read from the Center may be charged when the cache has no budget of its own, and what an update may
// be charged in any cache. The children themselves take less than their answer, but an update is merged into a new
// family beside itself and the one it changes, and the cache file writes every child's key whole, with its parent's
// key in it, so that only what a family is charged bounds the text that saving it makes.
inline constexpr uint64_t kMaxFamilySize = uint64_t{64} << 20;
// The most rules that one family read from the Center may carry, as a lookup in the family may try every one of them.
inline constexpr int32_t kMaxFamilyRules = 4096;
// The most that the compiled rules of one family may take, their machine code included. The cache charges a family's
// rules their list alone, so this and the cache's own bound on compiled rules are all that hold them.
inline constexpr uint64_t kMaxFamilyRuleBytes = 16 << 20;

// Reads the body of a ClassifyUrl reply; its time to live starts now. Rules that cannot be used are left out. A full
// entry that would be charged more than `budget` is read to its end but keeps no children or rules (isTooLarge). A
// family past the bounds of one family (kMaxFamilySize where no budget holds it, kMaxFamilyRules, kMaxFamilyRuleBytes)
// is read to its end too, and its parent is kept alone, with a refresh value of 0 so that the Center sends it whole
// the next time (HasMembersLeftOut()). Raises reqio_exception.
CenterRecord ReadCenterRecord(QVStream& stream, uint64_t budget = kNoFamilyBudget);

// The parent of `family` without its children and rules, in the place of a family past the bounds of one.
ParentRef LeaveMembersOut(const CUrlCatParent& family);
// Tells the host's log that the family of `key` was kept as its parent alone; `caller` is for the log. The log
// callback may call into the engine, so no lock of the engine may be held.
void TellFamilyLeftOut(const char* caller, const std::string& key);
// Tells the host's log, likewise, that `count` rules of the family of `key` were left out for their patterns' size.
void TellRulesTooLarge(const char* caller, const std::string& key, int32_t count);

}  // namespace VORNSDK
