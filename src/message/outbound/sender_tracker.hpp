#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "message/outbound/outbound_engine.hpp"

namespace VORNSDK {

class CClass;
class CSessionBroker;
struct CMessage;

// The step that follows the classification of an outbound message. Thread-safe.
class SenderTracker {
public:
    SenderTracker(const CSettings& startUpSettings, CSessionBroker& broker, CStatsCollector& stats);

    // False when the configuration gives neither senders nor patterns any room.
    bool CanTrack() const { return engine_.has_value(); }

    // Does nothing unless the Center asks for tracking. Otherwise it makes an unknown message that keeps recurring
    // suspected, counts the message for its sender and gives the result the sender's record. A crossed threshold may
    // send a report and a sample before it returns; their failures are only traced.
    void HandleVORNOS(const CMessage& message, CClass& result, const CSettings& settings);

private:
    void TrackSender(std::string_view sender, const CMessage& message, CClass& result, const CSettings& settings);
    bool MarkIfSuspected(CClass& result, const CSettings& settings);
    std::optional<int32_t> CheckLocalRPD(CClass& result, const CSettings& settings);
    void ReportCrossing(std::string_view report) const;

    CSessionBroker& broker_;
    CStatsCollector& stats_;
    std::optional<COSVORNEngine> engine_;
};

}  // namespace VORNSDK
