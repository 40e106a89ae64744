#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "rules/scanner/tables.hpp"

namespace VORNSDK::rules::ragel {

// Runs consistent tables. Immutable: the caller keeps the state, so any number of threads may share one machine.
//
// The tables cost two bisections a byte. Nearly every byte of a message fires nothing, so those steps are also laid out
// as a matrix of states by byte classes, where they cost one load.
class Machine {
public:
    // Caps the matrix at 16 MB. States that get no row take every step through the tables.
    static constexpr size_t kMaxMatrixCells = size_t{4} << 20;

    explicit Machine(Tables tables, size_t maxMatrixCells = kMaxMatrixCells);

    // Calls `onAction(number)` for each action that fires and returns the new state. Stops at a negative state.
    template <class OnAction>
    int32_t Run(int32_t state, std::string_view text, OnAction&& onAction) const {
        while (state >= 0) {
            state = SkipQuietBytes(state, text);
            if (text.empty()) break;
            const size_t transition = tables_.TransitionOf(state, static_cast<int8_t>(text.front()));
            text.remove_prefix(1);
            state = tables_.targets[transition];
            for (const int32_t action : tables_.ActionsOf(transition)) onAction(action);
        }
        return state;
    }

private:
    // Returns one byte of each class.
    std::vector<int8_t> GroupBytes();
    // Takes off `text` the bytes that the matrix can handle.
    int32_t SkipQuietBytes(int32_t state, std::string_view& text) const;

    Tables tables_;
    std::array<uint8_t, 256> byteClasses_{};
    uint32_t classCount_ = 0;
    int32_t rowCount_ = 0;
    std::vector<uint32_t> matrix_;  // each cell holds where the next state's row starts
};

}  // namespace VORNSDK::rules::ragel
