#include "rules/scanner/machine.hpp"

#include <algorithm>
#include <bitset>
#include <utility>

namespace VORNSDK::rules::ragel {
namespace {

// The step fires an action or leads to a state without a row.
constexpr uint32_t kAskTheTables = UINT32_MAX;

}  // namespace

Machine::Machine(Tables tables, size_t maxMatrixCells) : tables_(std::move(tables)) {
    const std::vector<int8_t> samples = GroupBytes();
    classCount_ = static_cast<uint32_t>(samples.size());
    rowCount_ = static_cast<int32_t>(std::min(tables_.StateCount(), maxMatrixCells / classCount_));
    matrix_.reserve(static_cast<size_t>(rowCount_) * classCount_);
    for (int32_t state = 0; state < rowCount_; ++state) {
        for (const int8_t byte : samples) {
            const size_t transition = tables_.TransitionOf(state, byte);
            const int32_t target = tables_.targets[transition];
            const bool quiet = target >= 0 && target < rowCount_ && tables_.ActionsOf(transition).empty();
            matrix_.push_back(quiet ? static_cast<uint32_t>(target) * classCount_ : kAskTheTables);
        }
    }
}

// Bytes are only ever compared with keys, so no state can tell apart two that lie between the same neighbouring keys.
std::vector<int8_t> Machine::GroupBytes() {
    std::bitset<256> isKey;
    for (const int8_t key : tables_.keys) isKey[static_cast<uint8_t>(key)] = true;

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

int32_t Machine::SkipQuietBytes(int32_t state, std::string_view& text) const {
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
