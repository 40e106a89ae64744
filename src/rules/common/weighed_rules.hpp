#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace VORNSDK {

// The rules of one set of the Center, read aside and weighed as they are read, so that a set whose rules would take
// too much is refused whole, before any of them reaches its scan mode. Each family weighs a rule as it will be held:
// a rule of a short record may take tens of times its bytes, and one whose pattern compiles to a "within 500 words"
// a thousand times. The rules of a set may take `HeldBytesPerRecordByte` for each byte of its records, what every
// set of ordinary records stays within, or else kHeldBytesAllowance, so that a set may hold a few thousand large
// patterns whatever its size.
template <class Rule, uint64_t HeldBytesPerRecordByte>
class WeighedRules {
public:
    static constexpr uint64_t kHeldBytesPerRecordByte = HeldBytesPerRecordByte;
    static constexpr uint64_t kHeldBytesAllowance = uint64_t{128} << 20;

    static constexpr uint64_t MostHeldBytes(uint64_t recordBytes) {
        return std::max(kHeldBytesAllowance, kHeldBytesPerRecordByte * recordBytes);
    }

    // For a set of `recordBytes` bytes of records.
    explicit WeighedRules(uint64_t recordBytes) : maxHeldBytes_(MostHeldBytes(recordBytes)) {}

    uint64_t MaxHeldBytes() const { return maxHeldBytes_; }
    bool IsRefused() const { return refused_; }
    uint64_t HeldBytes() const { return heldBytes_; }
    // Up to the record that passed the budget.
    size_t RulesRead() const { return rulesRead_; }

    // The rules read, in their order.
    std::vector<Rule> TakeRules() { return std::exchange(rules_, {}); }

protected:
    // Once the rules read come to more than MaxHeldBytes(), the set is refused: its rules are dropped, and later
    // records are to be passed over.
    void Keep(Rule&& rule, uint64_t heldBytes) {
        ++rulesRead_;
        heldBytes_ += heldBytes;
        if (heldBytes_ <= maxHeldBytes_) return rules_.push_back(std::move(rule));
        refused_ = true;
        rules_ = {};
    }

private:
    std::vector<Rule> rules_;
    uint64_t maxHeldBytes_;
    uint64_t heldBytes_ = 0;
    size_t rulesRead_ = 0;
    bool refused_ = false;
};

}  // namespace VORNSDK
