#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "center/comm_status.hpp"
#include "center/envelope.hpp"
#include "center/session_owner.hpp"

namespace VORNSDK {

// How many failures of each kind it takes to give a centre up.
struct FailureLimits {
    int32_t connectFailures = 0;
    int32_t timeouts = 0;
    int32_t parseErrors = 0;
};

// Whether a session's centre is still worth asking. Thread-safe.
class CSessionHealth {
public:
    CSessionHealth(ISessionOwner& owner, FailureLimits limits) : owner_(owner), limits_(limits) {}

    CommStatus GetStatus() const { return status_.load(); }
    CommStatusText GetStatusText() const;
    void SetStatus(CommStatus status, std::string_view text);
    void MarkDownAndWake(std::string_view text);

    // Records what the status says about the centre, and throws for any but 0.
    void CheckResponseStatus(const CProtocolResponse& response);

    // Each signals failover when its count reaches the limit. Successes in between do not clear the counts.
    void OnParsingError();
    void OnCurlFailure(int32_t curlResult, std::string_view text);

private:
    ISessionOwner& owner_;
    const FailureLimits limits_;

    mutable std::mutex mutex_;  // Keeps the status and its text together.
    std::atomic<CommStatus> status_{CommStatus::Unknown};
    std::string statusText_ = "Unknown";

    std::atomic<int32_t> connectFailures_{0};
    std::atomic<int32_t> timeouts_{0};
    std::atomic<int32_t> parseErrors_{0};
};

// Throws for any status but 0. A refused operation says nothing about the centre.
void CheckOperationStatus(const CProtocolResponseOP& reply);

}  // namespace VORNSDK
