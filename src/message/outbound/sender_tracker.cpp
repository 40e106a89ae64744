/*
 * Applies outbound tracking to a classified message. With a sender, the message may be marked as
 * suspected, is counted by the engine, gets the sender's record in its result and can set off a
 * threshold report and a sample. Without one, only the pattern check runs, and only for class
 * Unknown. The engine is set up from the start-up settings, while the other decisions follow the
 * settings passed with each message.
 */
#include "message/outbound/sender_tracker.hpp"

#include "center/session_broker.hpp"
#include "core/stats_collector.hpp"
#include "kwb/base/trace.hpp"
#include "message/model/class_result.hpp"
#include "message/outbound/sender_text.hpp"
#include "message/reports/message_reports.hpp"
#include "vornsdk/exceptions.hpp"
#include "vornsdk/zsdk.h"

namespace VORNSDK {
namespace {

constexpr int32_t kThresholdReportKind = 300;

// Flags by which the Center or a rule decides about an unknown outbound message, in place of the patterns.
constexpr uint32_t kAlwaysSuspectedFlag = 0x200;
constexpr uint32_t kNeverSuspectedFlag = 0x800;
constexpr int32_t kFlaggedLevel = 0;

// Of the subject-and-body values, only those that begin with "1-", "2-" or "3-" are patterns.
std::optional<int32_t> PatternLevel(std::string_view text) {
    // "2-abc" gives level 2, which later appears in the "sb" item; "4-abc" and "2" give nothing.
    if (text.size() < 2 || text[0] < '1' || text[0] > '3' || text[1] != '-') return std::nullopt;
    return text[0] - '0';
}

void MarkSuspected(CClass& result, int32_t level) {
    result.spamClass = SpamClass::Suspected;
    result.refId.AddNameInt("sb", level);
}

// A kind left without an amount is neither added nor held against its thresholds. Confirmed counts
// as Spam and Confirmed, Bulk as Spam and Bulk, and ValidBulk as neither. Suspected is left to
// TrackSender.
SenderAmounts AmountsOf(const CClass& result) {
    const SpamClass spamClass = result.GetClass();
    const VodLevel threat = result.GetVirusThreatLevel();
    SenderAmounts amounts;
    amounts[SenderCount::Messages] = 1;
    amounts[SenderCount::Recipients] = result.signature->recipientCount;
    if (spamClass == SpamClass::Bulk) amounts[SenderCount::Spam] = amounts[SenderCount::Bulk] = 1;
    if (spamClass == SpamClass::Confirmed) amounts[SenderCount::Spam] = amounts[SenderCount::Confirmed] = 1;
    if (threat == VodLevel::High || threat == VodLevel::Virus) amounts[SenderCount::Virus] = 1;
    return amounts;
}

}  // namespace

SenderTracker::SenderTracker(const CSettings& startUpSettings, CSessionBroker& broker, CStatsCollector& stats)
    : broker_(broker), stats_(stats) {
    const OutboundConfig& config = startUpSettings.Config().outbound;
    if (config.cacheMaxEntries != 0 || config.patternsCacheMaxEntries != 0) engine_.emplace(startUpSettings, stats);
}

void SenderTracker::HandleVORNOS(const CMessage& message, CClass& result, const CSettings& settings) {
    if (!settings.Ext().outbound.enabled) return;
    const std::string sender = FindSender(message, *result.signature);
    if (sender.empty()) kwb::KwbTrace("CMain::HandleVORNOS(): SenderID not found");
    // What follows dereferences engine_, which the constructor creates only if one of the two
    // caches has a capacity.
    if (!CanTrack()) return;
    if (!sender.empty()) {
        TrackSender(sender, message, result, settings);
    } else if (result.GetClass() == SpamClass::Unknown) {
        CheckLocalRPD(result, settings);
    }
}

void SenderTracker::TrackSender(std::string_view sender, const CMessage& message, CClass& result,
                                const CSettings& settings) {
    SenderAmounts amounts = AmountsOf(result);
    // If suspected messages are not counted, a tracked sender's patterns are not looked at either,
    // and the message is not marked.
    if (engine_->Counts(SenderCount::Suspected) && MarkIfSuspected(result, settings)) {
        amounts[SenderCount::Suspected] = 1;
    }
    const auto [record, report] = engine_->Track(sender, amounts, settings.Ext().outbound.reportCountersEnabled);
    // Set before the sample goes out, so SendSample gets the result with the record in it.
    result.senderId = record;
    stats_.CountOutboundResult(record->threshold);

    if (!report.empty()) ReportCrossing(report);
    // The bits are those that this message newly set, so a sample goes out on a crossing and not
    // for every suspected message.
    if ((record->threshold & ZSDK_THRESHOLD_SUSPECTED) && !settings.Config().outbound.manualOutboundSamples) {
        MessageReports(broker_, stats_).SendSample(&message, &result);
    }
}

// A recurring pattern is marked twice here: hosts know a tracked sender's reference id with both "sb" items.
bool SenderTracker::MarkIfSuspected(CClass& result, const CSettings& settings) {
    // The flag against suspicion is tested first and wins if both are set.
    if (result.GetClass() != SpamClass::Unknown || (result.GetFlags() & kNeverSuspectedFlag)) return false;
    // A flagged message skips the pattern count and gets level 0. The checks below ask whether a
    // level is present, not whether it is nonzero, so it is still marked, as "sb" with 0.
    const auto level = result.GetFlags() & kAlwaysSuspectedFlag ? kFlaggedLevel : CheckLocalRPD(result, settings);
    if (level) MarkSuspected(result, *level);
    return level.has_value();
}

// Counts the message's patterns up to the first that has been seen often enough, and returns that one's level.
std::optional<int32_t> SenderTracker::CheckLocalRPD(CClass& result, const CSettings& settings) {
    const OutboundExSettings& center = settings.Ext().outbound;
    if (center.disableLocalRpd) return std::nullopt;

    const uint32_t ownLimit = settings.Config().outbound.patternsThreshold;
    const uint32_t limit = ownLimit != 0 ? ownLimit : center.localRpdThreshold;
    for (const CFeatureText& value : result.signature->Values(FeatureKind::SubjectBody)) {
        const std::optional<int32_t> level = PatternLevel(value.GetText());
        // The level is tested first, so values that are not patterns take no room in the cache.
        // With a limit of 100, the 100th sighting within the window is the first to be marked, and
        // later ones are too while the pattern stays cached, as its total no longer ages.
        if (level && engine_->Patterns().CountPattern(value.GetHash(), limit) >= limit) {
            MarkSuspected(result, *level);
            return level;
        }
    }
    return std::nullopt;
}

// A CException is only traced, so a report that fails this way does not keep TrackSender from
// sending the sample.
void SenderTracker::ReportCrossing(std::string_view report) const try {
    broker_.GetSession()->Report2Center({.kind = kThresholdReportKind, .firstText = report, .secondText = "DUMMY"});
} catch (const CException& error) {
    kwb::KwbTrace("CMain::TrackSender(): Failed to send threshold report: %s (error code %d)", error.Text(),
                  error.Code());
}

}  // namespace VORNSDK
