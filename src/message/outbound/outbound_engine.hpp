#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "message/outbound/patterns_cache.hpp"
#include "message/outbound/sender_cache.hpp"
#include "settings/config/outbound_config.hpp"

namespace VORNSDK {

class CSettings;
class CStatsCollector;

// What one message adds to its sender's counts. Only the kinds with an amount, even of 0, are held against their
// thresholds.
using SenderAmounts = PerSenderCount<std::optional<uint32_t>>;

struct SenderUpdate {
    CPtr<CSenderID> record;
    std::string report;  // for the Center; empty unless a threshold was crossed and a report wanted
};

// The counts of outbound mail, by sender and by pattern. It sends nothing itself. Thread-safe.
class COSVORNEngine {
public:
    // The windows are fixed by these settings, whatever the Center sends later.
    COSVORNEngine(const CSettings& settings, CStatsCollector& stats);

    bool Counts(SenderCount::Kind kind) const { return (config_.counters >> kind & 1) != 0; }

    // One step for all threads, so that no count is lost and each crossing is seen by exactly one message.
    SenderUpdate Track(std::string_view sender, const SenderAmounts& amounts, bool wantsReport);

    CPatternsCache& Patterns() { return patterns_; }

private:
    void AdvanceCounters(CSenderIDEntryInternal& entry, int64_t now) const;
    // Returns the threshold bits that were not set before.
    uint32_t Count(CSenderIDEntryInternal& entry, const SenderAmounts& amounts) const;
    void Resample(CSenderIDEntryInternal& entry, int64_t now) const;

    const OutboundConfig config_;
    CPatternsCache patterns_;
    std::mutex mutex_;
    CSenderIDCache senders_;
};

}  // namespace VORNSDK
