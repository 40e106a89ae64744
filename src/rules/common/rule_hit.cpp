/*
 * Decides which of two hits is the verdict and copies the winner. MergeIntoVerdict asks IsStronger
 * first, whereas TakeAsVerdict overwrites unconditionally. The order of merging matters only among
 * hits of equal priority.
 */
#include "rules/common/rule_hit.hpp"

namespace VORNSDK {
namespace {

constexpr int kNeverWins = 0;

int TieRank(RuleAction action) {
    switch (action) {
        case RuleAction::NonSpam:
            return 4;
        case RuleAction::Confirmed:
            return 3;
        case RuleAction::Bulk:
            return 2;
        case RuleAction::Suspected:
            return 1;
        default:
            return kNeverWins;
    }
}

}  // namespace

bool IsStronger(const RuleHit& hit, const RuleHit* current) {
    if (!current) return true;
    if (hit.priority != current->priority) return hit.priority > current->priority;
    const int rank = TieRank(hit.action);
    // At equal priority Bulk (2) yields to Confirmed (3) but replaces another Bulk; the first test
    // stops a rank of 0 from displacing another 0.
    return rank != kNeverWins && rank >= TieRank(current->action);
}

void TakeAsVerdict(std::optional<RuleHit>& verdict, const RuleHit& hit) {
    if (!verdict) verdict.emplace();
    // A first hit of action Unknown makes a verdict with an empty name.
    if (hit.action != RuleAction::Unknown) verdict->name = hit.name;
    verdict->action = hit.action;
    verdict->priority = hit.priority;
    verdict->level = hit.level;
    verdict->flagBits = hit.flagBits;
}

void MergeIntoVerdict(std::optional<RuleHit>& verdict, const RuleHit* hit) {
    if (hit && IsStronger(*hit, verdict ? &*verdict : nullptr)) TakeAsVerdict(verdict, *hit);
}

}  // namespace VORNSDK
