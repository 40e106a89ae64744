#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace VORNSDK {

// The rules of one set of the Center, read aside and weighed as they are read, so that a set whose rules would take
// too much is refused whole, before any of them reaches its scan mode. Each family weighs a rule as it will be held:
// a rule of a short record may take tens or hundreds of times its bytes.
template <class Rule>
class WeighedRules {
public:
    // The most that the rules of one set may take: twice the largest set that the Center may send, so that ordinary
    // sets stay far below.
    static constexpr uint64_t kMaxHeldBytes = uint64_t{128} << 20;

    bool IsRefused() const { return refused_; }
    uint64_t HeldBytes() const { return heldBytes_; }
    // Up to the record that passed the budget.
    size_t RulesRead() const { return rulesRead_; }

    // The rules read, in their order.
    std::vector<Rule> TakeRules() { return std::exchange(rules_, {}); }

protected:
    // Once the rules read come to more than kMaxHeldBytes, the set is refused: its rules are dropped, and later
    // records are to be passed over.
    void Keep(Rule&& rule, uint64_t heldBytes) {
        ++rulesRead_;
        heldBytes_ += heldBytes;
        if (heldBytes_ <= kMaxHeldBytes) return rules_.push_back(std::move(rule));
        refused_ = true;
        rules_ = {};
    }

private:
    std::vector<Rule> rules_;
    uint64_t heldBytes_ = 0;
    size_t rulesRead_ = 0;
    bool refused_ = false;
};

}  // namespace VORNSDK
