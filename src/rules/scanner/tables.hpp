#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace VORNSDK::rules::ragel {

// A deterministic state machine as the Center sends it. State 0 is the start.
//
// Each state owns a run of keys (its sorted single keys, then its sorted low-high pairs) and a run of slots in
// `indices`: one per single key, one per pair, and one for every other byte. A slot names a transition.
struct Tables {
    std::vector<int32_t> actions;  // lists: a count, then that many action numbers
    std::vector<int32_t> keyOffsets;
    std::vector<int8_t> keys;
    std::vector<int32_t> singleLengths;
    std::vector<int32_t> rangeLengths;
    std::vector<int32_t> indexOffsets;
    std::vector<int32_t> indices;
    std::vector<int32_t> targets;            // per transition; a negative state stops the machine
    std::vector<int32_t> transitionActions;  // per transition: where its list starts in `actions`, 0 for none

    size_t StateCount() const;

    // True when state 0 exists and no number leads out of a table. The two lookups below rely on it.
    bool IsConsistent() const;
    size_t TransitionOf(int32_t state, int8_t byte) const;
    std::span<const int32_t> ActionsOf(size_t transition) const;
};

}  // namespace VORNSDK::rules::ragel
