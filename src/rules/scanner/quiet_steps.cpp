#include "rules/scanner/quiet_steps.hpp"

#include <algorithm>
#include <bitset>

namespace VORNSDK::rules::ragel {
namespace {

// The step fires an action or leads to a state without a row.
constexpr uint32_t kAskTheTables = UINT32_MAX;

}  // namespace

QuietSteps::QuietSteps(const Tables& tables, size_t maxCells) {
    const std::vector<int8_t> samples = GroupBytes(tables);
    classCount_ = static_cast<uint32_t>(samples.size());
    rowCount_ = static_cast<int32_t>(std::min(tables.StateCount(), maxCells / classCount_));
    matrix_.reserve(static_cast<size_t>(rowCount_) * classCount_);
    for (int32_t state = 0; state < rowCount_; ++state) {
        for (const int8_t byte : samples) {
            const size_t transition = tables.TransitionOf(state, byte);
            const int32_t target = tables.targets[transition];
            const bool quiet = target >= 0 && target < rowCount_ && tables.ActionsOf(transition).empty();
            matrix_.push_back(quiet ? static_cast<uint32_t>(target) * classCount_ : kAskTheTables);
        }
    }
}

// Bytes are only ever compared with keys, so no state can tell apart two that lie between the same neighbouring keys.
std::vector<int8_t> QuietSteps::GroupBytes(const Tables& tables) {
    std::bitset<256> isKey;
    for (const int8_t key : tables.keys) isKey[static_cast<uint8_t>(key)] = true;

    std::vector<int8_t> samples;
    bool startsClass = true;
    for (int value = INT8_MIN; value <= INT8_MAX; ++value) {
        const auto byte = static_cast<uint8_t>(value);
        if (startsClass || isKey[byte]) samples.push_back(static_cast<int8_t>(value));
        byteClasses_[byte] = static_cast<uint8_t>(samples.size() - 1);
        startsClass = isKey[byte];
    }
    return samples;
}

int32_t QuietSteps::Skip(int32_t state, std::string_view& text) const {
    if (state >= rowCount_) return state;
    uint32_t row = static_cast<uint32_t>(state) * classCount_;
    size_t taken = 0;
    for (; taken < text.size(); ++taken) {
        // Adding the class first keeps it off the chain of dependent loads.
        const uint32_t* column = matrix_.data() + byteClasses_[static_cast<uint8_t>(text[taken])];
        const uint32_t next = column[row];
        if (next == kAskTheTables) break;
        row = next;
    }
    text.remove_prefix(taken);
    return static_cast<int32_t>(row / classCount_);
}

}  // namespace VORNSDK::rules::ragel
