#pragma once

#include <bitset>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "rules/meta/second_engine_instance.hpp"
#include "rules/scanner/instance_settings.hpp"

namespace VORNSDK::rules::ragel {

// One scanner instance's view of one message. Patterns may span chunks. Used by one thread.
class Instance {
public:
    // `settings` is never null.
    Instance(std::shared_ptr<const InstanceSettings> settings, CSecondEngineInstance& hits)
        : settings_(std::move(settings)), hits_(hits) {}

    // The chunk that crosses MaxScan is scanned whole. False for later ones, and once the machine has stopped.
    bool Scan(std::string_view chunk);

    // Puts the machine back to its start state, so that no pattern spans two parts. All else accumulates.
    void Init() { state_ = 0; }
    bool IsOk() const { return state_ >= 0; }
    // Forgets the hit and the count of bytes fed, but neither the machine's state nor the matched rules.
    void Reset();

    // The strongest rule that fired, or null.
    const RuleHit* Hit() const { return hit_; }
    const RuleNames& MatchedRules() const { return matchedRules_; }

private:
    void OnRuleMatched(int32_t action);

    std::shared_ptr<const InstanceSettings> settings_;
    CSecondEngineInstance& hits_;
    int32_t state_ = 0;
    int64_t bytesFed_ = 0;
    const RuleHit* hit_ = nullptr;
    std::bitset<InstanceSettings::kMaxActions> reported_;
    RuleNames matchedRules_;
};

}  // namespace VORNSDK::rules::ragel
