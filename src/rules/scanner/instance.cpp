/*
 * Feeds a message's chunks through the shared machine, keeping the state, byte count and hits
 * here, and passes each action's first firing on to the message's totals.
 */
#include "rules/scanner/instance.hpp"

namespace VORNSDK::rules::ragel {

bool Instance::Scan(std::string_view chunk) {
    const int32_t maxScan = settings_->MaxScan();
    if (maxScan != InstanceSettings::kNoScanLimit && bytesFed_ > maxScan) return false;
    bytesFed_ += std::ssize(chunk);
    state_ = settings_->GetMachine().Run(state_, chunk, [this](int32_t action) { OnRuleMatched(action); });
    return IsOk();
}

void Instance::Reset() {
    hit_ = nullptr;
    bytesFed_ = 0;
}

void Instance::OnRuleMatched(int32_t action) {
    const RuleRecord* rule = settings_->RuleOfAction(action);
    // Also keeps the index into `reported_` in range, since numbers from kMaxActions on have no
    // rule.
    if (!rule) return;
    // Comes before the test for repeats: Reset clears `hit_` but not `reported_`, so a rule that
    // fires again must still be able to become the hit.
    if (IsStronger(*rule, hit_)) hit_ = rule;
    if (reported_[action]) return;
    reported_[action] = true;
    matchedRules_.insert(rule->name);
    hits_.AddMatch(rule->name, {.score = true, .localScore = true});
}

}  // namespace VORNSDK::rules::ragel
