/*
 * Checks the number tables of a state machine once, so that the lookups for each scanned byte can
 * index them unchecked. IsConsistent walks the states and then the slots in `indices`, and both
 * lookups count on it having returned true. To take a step, a caller passes a state and a byte to
 * TransitionOf, then the resulting transition to ActionsOf.
 */
#include "rules/scanner/tables.hpp"

#include <algorithm>

namespace VORNSDK::rules::ragel {
namespace {

// The numbers are 32-bit and widened before they are added, so the sum cannot overflow. A count of
// 0 fits even at the very end.
bool Fits(int64_t start, int64_t count, size_t size) {
    return start >= 0 && count >= 0 && start + count <= static_cast<int64_t>(size);
}

// A pair takes two keys but one slot: 3 single keys and 2 pairs need 7 keys and 3 + 2 + 1 = 6
// slots.
bool IsStateConsistent(const Tables& tables, size_t state) {
    const int64_t singles = tables.singleLengths[state];
    const int64_t ranges = tables.rangeLengths[state];
    return singles >= 0 && ranges >= 0 && Fits(tables.keyOffsets[state], singles + 2 * ranges, tables.keys.size()) &&
           Fits(tables.indexOffsets[state], singles + ranges + 1, tables.indices.size());
}

bool IsTransitionConsistent(const Tables& tables, int32_t transition) {
    if (!Fits(transition, 1, std::min(tables.targets.size(), tables.transitionActions.size()))) return false;
    // Only the upper bound is checked, since a negative target is valid and stops the machine.
    if (tables.targets[transition] >= static_cast<int64_t>(tables.StateCount())) return false;
    const int64_t list = tables.transitionActions[transition];
    const size_t size = tables.actions.size();
    return list == 0 || (Fits(list, 1, size) && Fits(list + 1, tables.actions[list], size));
}

// Bisects `count` entries of `width` keys, whose first and last key bound the entry. Gives `count` when none holds it.
size_t FindEntry(const int8_t* keys, size_t count, size_t width, int8_t byte) {
    for (size_t low = 0, high = count; low < high;) {
        const size_t middle = low + (high - low - 1) / 2;
        const int8_t* entry = keys + middle * width;
        if (byte < entry[0]) {
            high = middle;
        } else if (byte > entry[width - 1]) {
            low = middle + 1;
        } else {
            return middle;
        }
    }
    return count;
}

}  // namespace

size_t Tables::StateCount() const {
    return std::min({keyOffsets.size(), singleLengths.size(), rangeLengths.size(), indexOffsets.size()});
}

bool Tables::IsConsistent() const {
    for (size_t state = 0; state < StateCount(); ++state) {
        if (!IsStateConsistent(*this, state)) return false;
    }
    return StateCount() > 0 &&
           std::ranges::all_of(indices, [&](int32_t transition) { return IsTransitionConsistent(*this, transition); });
}

size_t Tables::TransitionOf(int32_t state, int8_t byte) const {
    const int8_t* stateKeys = keys.data() + keyOffsets[state];
    const size_t singles = singleLengths[state];
    size_t slot = FindEntry(stateKeys, singles, 1, byte);
    // A miss among the singles gives `singles`, which is also where the pairs' slots begin. With 2
    // singles and 1 pair, a byte inside the pair gets slot 2 + 0, and a byte that nothing holds
    // gets 2 + 1 = 3, the last slot.
    if (slot == singles) slot += FindEntry(stateKeys + singles, rangeLengths[state], 2, byte);
    return indices[indexOffsets[state] + slot];
}

NumberView Tables::ActionsOf(size_t transition) const {
    const size_t list = transitionActions[transition];
    if (list == 0) return {};
    return actions.subview(list + 1, actions[list]);
}

}  // namespace VORNSDK::rules::ragel
