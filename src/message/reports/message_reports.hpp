#pragma once

#include <cstdint>

namespace VORNSDK {

class CClass;
class CSessionBroker;
class CStatsCollector;
struct CMessage;

// The ways in which a message's content leaves the machine. Each runs on the calling thread and reads the stream from
// its start. A null message counts as one without a stream. It keeps no state, so any number of threads may use it.
class MessageReports {
public:
    MessageReports(CSessionBroker& broker, CStatsCollector& stats) : broker_(broker), stats_(stats) {}

    // Send the whole message to the Center, unless it is empty. They throw what the session does, and CLogicError 3
    // when there is no stream.
    void ReportFP(const CMessage* message, int32_t value) const;
    void ReportFN(const CMessage* message, int32_t value) const;

    // Uploads the beginning of an outbound message, with its sender's record, to the first of the Center's sample
    // addresses that takes it. Failures are only traced.
    void SendSample(const CMessage* message, const CClass* result) const;

    // Sends the Center the first `size` bytes, and the rest of the chunk that they end in. Throws like the reports.
    void SaveSample(const CMessage& message, uint32_t size) const;

private:
    CSessionBroker& broker_;
    CStatsCollector& stats_;
};

}  // namespace VORNSDK
