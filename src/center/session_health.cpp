#include "center/session_health.hpp"

#include "kwb/base/format.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/http/curl_request.hpp"
#include "vornsdk/exceptions.hpp"

namespace VORNSDK {
namespace {

enum CenterStatus : uint32_t {
    kStatusSuccess = 0,
    kStatusRefused = 513,
    kStatusWithdrawn = 515,
    kStatusNotAuthenticated = 516,
    kStatusCenterUnusable = 1025,
};

[[noreturn]] void ThrowRefusal(uint32_t status, const std::string& text) {
    switch (status) {
        case kStatusRefused:
            throw CAuthError(kErrorAuthenticationRefused, text);
        case kStatusWithdrawn:
            throw CAuthError(kErrorAuthenticationWithdrawn, text);
        case kStatusNotAuthenticated:
            throw CAuthError(kErrorAuthentication, text);
        default:
            throw CGeneralError(kErrorCenterStatus,
                                kwb::FormatString("GeneralError: %d - %s", static_cast<int32_t>(status), text.c_str()));
    }
}

// Starts the count again once it has reached the limit. Failures that other threads add meanwhile stay counted.
bool TakeIfReached(std::atomic<int32_t>& count, int32_t limit) {
    int32_t seen = count.load();
    while (seen >= limit) {
        if (count.compare_exchange_weak(seen, 0)) return true;
    }
    return false;
}

}  // namespace

CommStatusText CSessionHealth::GetStatusText() const {
    const std::lock_guard lock(mutex_);
    return {status_, statusText_};
}

void CSessionHealth::SetStatus(CommStatus status, std::string_view text) {
    const std::lock_guard lock(mutex_);
    statusText_ = text;
    status_ = status;
}

void CSessionHealth::MarkDownAndWake(std::string_view text) {
    SetStatus(CommStatus::Down, text);
    owner_.WakeThread();
}

void CSessionHealth::CheckResponseStatus(const CProtocolResponse& response) {
    if (response.status == kStatusSuccess) return SetStatus(CommStatus::Up, "Center is Up");
    if (response.status == kStatusWithdrawn || response.status == kStatusCenterUnusable) {
        SetStatus(CommStatus::Down, response.statusText);
    }
    if (response.status == kStatusCenterUnusable) throw CCommError(kErrorStillUnableToConnect, response.statusText);
    ThrowRefusal(response.status, response.statusText);
}

void CSessionHealth::OnParsingError() {
    kwb::KwbTrace("CSession::OnParsingError() - Initiate failover.");
    ++parseErrors_;
    if (TakeIfReached(parseErrors_, limits_.parseErrors)) MarkDownAndWake("Request parsing error");
}

void CSessionHealth::OnCurlFailure(int32_t curlResult, std::string_view text) {
    if (curlResult == kwb::http::kCurlCouldNotConnect) ++connectFailures_;
    if (curlResult == kwb::http::kCurlTimedOut) ++timeouts_;
    if (TakeIfReached(connectFailures_, limits_.connectFailures) || TakeIfReached(timeouts_, limits_.timeouts)) {
        MarkDownAndWake(text);
    }
}

void CheckOperationStatus(const CProtocolResponseOP& reply) {
    if (reply.GetStatus() != kStatusSuccess) ThrowRefusal(reply.GetStatus(), reply.GetStatusText());
}

}  // namespace VORNSDK
