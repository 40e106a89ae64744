#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace VORNSDK {

// The class that a rule asks for. Rule data may hold any other number, which is carried along unchanged.
enum class RuleAction : int32_t { NonSpam = 0, Unknown = 1, Suspected = 2, Bulk = 3, Confirmed = 4 };

// What a matching rule says about a message. The local verdict of a message is the strongest of its hits.
struct RuleHit {
    std::string name;
    RuleAction action = RuleAction::Unknown;
    int32_t priority = 0;
    int32_t level = 0;  // the virus-outbreak level
    uint32_t flagBits = 0;
};

// Names in byte order. They point into the rule set, which the per-message instance keeps alive.
using RuleNames = std::set<std::string_view>;

// True when `hit` displaces `current`, which is null while nothing has hit. The higher priority wins. At equal priority
// the order is NonSpam, Confirmed, Bulk, Suspected, the later of two equals wins, and any other action never does.
bool IsStronger(const RuleHit& hit, const RuleHit* current);

// Makes `hit` the verdict. A hit of action Unknown decides nothing, so it leaves the verdict's name as it was.
void TakeAsVerdict(std::optional<RuleHit>& verdict, const RuleHit& hit);

// The same only when `hit` is stronger; a null `hit` changes nothing.
void MergeIntoVerdict(std::optional<RuleHit>& verdict, const RuleHit* hit);

}  // namespace VORNSDK
