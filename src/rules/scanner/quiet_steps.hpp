#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "rules/scanner/tables.hpp"

namespace VORNSDK::rules::ragel {

// The steps of consistent tables that fire nothing, laid out as a matrix of states by byte classes, where each costs
// one load in place of two bisections. Takes 4 bytes a state and class, for as many states as `maxCells` allows.
class QuietSteps {
public:
    QuietSteps(const Tables& tables, size_t maxCells);

    // Takes off `text` the bytes that the matrix can handle, and returns the state after them.
    int32_t Skip(int32_t state, std::string_view& text) const;

private:
    // Returns one byte of each class.
    std::vector<int8_t> GroupBytes(const Tables& tables);

    std::array<uint8_t, 256> byteClasses_{};
    uint32_t classCount_ = 0;
    int32_t rowCount_ = 0;
    std::vector<uint32_t> matrix_;  // each cell holds where the next state's row starts
};

}  // namespace VORNSDK::rules::ragel
