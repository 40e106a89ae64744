#pragma once

#include <cstdint>
#include <string_view>

#include "kwb/base/ref_count.hpp"
#include "kwb/base/string_map.hpp"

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

    void AddLine(std::string_view line);
    void AddRule(std::string_view rule);
    Rules& RulesFor(std::string_view name);
    const Rules* Find(std::string_view name) const;

    kwb::CStaticHashMap<Rules> rules_;
    size_t longestName_ = 0;
};

}  // namespace VORNSDK
