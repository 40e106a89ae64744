#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kwb/base/ref_count.hpp"

namespace VORNSDK {

// Where the public suffix of a host begins.
struct EffectiveTld {
    std::string_view domain{};  // The end of the host: the suffix and the label before it, if there is one.
    int32_t hostLabels = 0;
    int32_t suffixLabels = 0;
    bool isDefault = false;  // No rule decided, so the last label was taken.
    bool isListed = false;   // A rule names the host or an end of it.
};

// A list of rules in the syntax of the Public Suffix List. Immutable.
class CEffectiveTldService final : public kwb::CRefCountNumber {
public:
    // Accepts any text. A line counts only when a line feed or a NUL ends it.
    explicit CEffectiveTldService(std::string_view list);

    // Compares bytes, so the host must be in lower case.
    EffectiveTld GetEffectiveTld(std::string_view host) const;

private:
    // The rules that exist for one name.
    struct Rules {
        bool wildcard = false;   // "*.name"
        bool normal = false;     // "name"
        bool exception = false;  // "!name"
    };
    // A host is tried with one label after another taken off, and most of those names are no rule's. The names lie
    // in an open table, and two bits of a small map for each tell most others at once, without a look at the table.
    struct Slot {
        uint32_t hash = 0;  // The high half of the name's.
        uint32_t nameLength = 0;
        size_t nameAt = 0;
        bool isTaken = false;
        Rules rules;
    };

    using RuleMap = std::unordered_map<std::string, Rules>;

    static void AddLine(RuleMap& rules, std::string_view line);
    static void AddRule(RuleMap& rules, std::string_view rule);
    void Keep(std::string_view name, const Rules& rules);
    const Rules* Find(std::string_view name) const;

    bool MayHave(uint64_t hash) const;

    std::vector<Slot> slots_;         // A power of two of them.
    std::vector<uint64_t> nameBits_;  // Likewise, with at least eight bits a name.
    std::string names_;
    size_t longestName_ = 0;
};

}  // namespace VORNSDK
