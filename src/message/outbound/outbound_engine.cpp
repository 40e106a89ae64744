/*
 * Counts outbound mail per sender and tells which thresholds a message has crossed. Track does it
 * all under one lock: it fetches the sender's entry, ages the counters, adds the amounts, copies
 * the totals into a record, builds the report and finally ends the interval if it is over. The
 * entry remembers the threshold bits already set, so a crossing shows up once per interval. The
 * pattern cache is only held here and has its own lock.
 */
#include "message/outbound/outbound_engine.hpp"

#include <bit>

#include "core/stats_collector.hpp"
#include "kwb/base/format.hpp"
#include "kwb/platform/clock.hpp"
#include "settings/settings.hpp"
#include "vornsdk/zsdk.h"

namespace VORNSDK {
namespace {

// Ties each kind to its thresholds and its bits. The bits of a kind must be adjacent, lowest
// threshold first, because HighestReached finds them by counting up from the lowest.
constexpr struct {
    SenderCount::Kind kind;
    OutboundThresholds OutboundConfig::*thresholds;
    uint32_t bits;
} kKinds[] = {
    {SenderCount::Suspected, &OutboundConfig::suspectedThresholds, ZSDK_THRESHOLD_SUSPECTED},
    {SenderCount::Messages, &OutboundConfig::totalThresholds, ZSDK_THRESHOLD_MESSAGES},
    {SenderCount::Spam, &OutboundConfig::spamThresholds, ZSDK_THRESHOLD_SPAM},
    {SenderCount::Bulk, &OutboundConfig::bulkThresholds, ZSDK_THRESHOLD_BULK},
    {SenderCount::Confirmed, &OutboundConfig::confirmedThresholds, ZSDK_THRESHOLD_CONFIRMED},
    {SenderCount::Recipients, &OutboundConfig::recipientsThresholds, ZSDK_THRESHOLD_RECIPIENTS},
    {SenderCount::Virus, &OutboundConfig::virusThresholds, ZSDK_THRESHOLD_VIRUS},
};

// Each value is chosen separately: the own setting if it is not 0, else the one from the Center.
CounterWindow PatternsWindow(const CSettings& settings) {
    const OutboundConfig& own = settings.Config().outbound;
    const OutboundExSettings& center = settings.Ext().outbound;
    return {.slots = own.patternsWindows != 0 ? own.patternsWindows : center.localRpdWindows,
            .slotSeconds = own.patternsWindowSize != 0 ? own.patternsWindowSize : center.localRpdWindowSize};
}

// Which of a kind's three bits stands for the highest threshold that `total` has reached; 0 for none.
uint32_t HighestReached(uint32_t total, const OutboundThresholds& thresholds, uint32_t bits) {
    // Goes from the highest threshold down and skips those set to 0. With thresholds 10, 50 and 0,
    // a total of 60 and bits 0x38, level 1 matches and the result is 1 << (3 + 1) = 0x10.
    for (size_t level = thresholds.size(); level-- > 0;) {
        if (thresholds[level] != 0 && total >= thresholds[level]) return 1U << (std::countr_zero(bits) + level);
    }
    return 0;
}

void FillSenderID(CSenderID& record, const CSenderIDEntryInternal& entry, uint32_t crossed) {
    for (size_t kind = 0; kind < entry.counters.size(); ++kind) {
        if (entry.counters[kind]) record.totals[kind] = static_cast<int32_t>(entry.counters[kind]->GetTotal());
    }
    record.timer = entry.resetTime;
    record.threshold = static_cast<int32_t>(crossed);
}

// The columns are what was counted since the sender's last report.
std::string BuildThresholdReport(CSenderIDEntryInternal& entry, uint32_t crossed) {
    // Gives the sender, the crossed bits and one column per kind, with 0 for a kind that is not
    // counted. Taking the running totals resets them, so this may run only when the report will be
    // used.
    std::string report = entry.sender;
    kwb::AppendFormat(report, ",%u", crossed);
    for (std::optional<CCounter>& counter : entry.counters) {
        kwb::AppendFormat(report, ",%d", counter ? static_cast<int32_t>(counter->TakeRunningTotal()) : 0);
    }
    return report;
}

}  // namespace

// Both caches take their capacity from config_, which must therefore stay declared before them.
COSVORNEngine::COSVORNEngine(const CSettings& settings, CStatsCollector& stats)
    : config_(settings.Config().outbound),
      patterns_(config_.patternsCacheMaxEntries, PatternsWindow(settings), stats.outBoundPatternsCacheSize),
      senders_(config_.cacheMaxEntries, stats.outBoundSenderIdCacheSize) {}

SenderUpdate COSVORNEngine::Track(std::string_view sender, const SenderAmounts& amounts, bool wantsReport) {
    SenderUpdate update{.record = MakeObject<CSenderID>(), .report = {}};
    update.record->sender = sender;

    const std::lock_guard lock(mutex_);
    const int64_t now = kwb::Clock::UnixSeconds();
    CSenderIDEntryInternal& entry = senders_.GetEntry(sender, now);
    AdvanceCounters(entry, now);
    const uint32_t crossed = Count(entry, amounts);
    FillSenderID(*update.record, entry, crossed);
    if (crossed != 0 && wantsReport) update.report = BuildThresholdReport(entry, crossed);
    // Comes last, so that this message is still judged by the bits of the old interval and its
    // record shows that interval's start. The totals are kept; only the bits are cleared, and the
    // next message can cross the same threshold again.
    Resample(entry, now);
    return update;
}

void COSVORNEngine::AdvanceCounters(CSenderIDEntryInternal& entry, int64_t now) const {
    for (const auto& row : kKinds) {
        if (std::optional<CCounter>& counter = entry.counters[row.kind]) {
            counter->Advance(config_.windowSize, now);
        } else if (Counts(row.kind)) {
            counter.emplace(config_.windows, now);
        }
    }
}

uint32_t COSVORNEngine::Count(CSenderIDEntryInternal& entry, const SenderAmounts& amounts) const {
    const uint32_t before = entry.thresholdFlags;
    for (const auto& [kind, thresholds, bits] : kKinds) {
        std::optional<CCounter>& counter = entry.counters[kind];
        if (!counter || !amounts[kind]) continue;
        counter->Add(*amounts[kind]);
        entry.thresholdFlags |= HighestReached(counter->GetTotal(), config_.*thresholds, bits);
    }
    // Bits are only added above, so the XOR leaves the new ones: 0x08 before and 0x18 after gives
    // 0x10.
    return entry.thresholdFlags ^ before;
}

// A clock that went back ends the interval too.
void COSVORNEngine::Resample(CSenderIDEntryInternal& entry, int64_t now) const {
    // The cast turns a negative difference into a huge one: -5 becomes 4294967291, which exceeds
    // any ordinary interval.
    if (static_cast<uint32_t>(now - entry.resetTime) <= config_.resampleInterval) return;
    entry.resetTime = now;
    entry.thresholdFlags = 0;
}

}  // namespace VORNSDK
