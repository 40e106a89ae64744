#pragma once

#include <string>
#include <string_view>

#include "center/session_health.hpp"
#include "kwb/http/client_pool.hpp"
#include "kwb/http/curl_request.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

// Carries a session's bytes over libcurl or our own HTTP client, turns each failure into the host's kind of error and
// tells the session's health about it. Thread-safe.
class CSessionTransport {
public:
    CSessionTransport(ISessionOwner& owner, CSessionHealth& health, kwb::http::CurlTarget center,
                      CPtr<CSettings> settings);

    const kwb::http::CurlTarget& GetCenter() const { return center_; }

    // Returns the body of the answer.
    std::string SendRequest(std::string_view request);

    bool CanQueue() const;
    // What a request for PushAsyncRequest is made with, besides GetCenter().
    kwb::TempNaming SpillNaming() const;
    void PushAsyncRequest(std::string_view request, const kwb::CRefCount<kwb::http::CCURLWrapperRequest>& carrier);

private:
    // Runs one of the three ways of sending, with the checks and the error handling that they share.
    template <class Leg>
    auto Guarded(Leg leg);

    void RequireAddress();
    void RefuseWhenDown() const;
    [[noreturn]] void FailFromClient(const kwb::http::HttpException& error);

    kwb::CRefCount<kwb::http::CCURLWrapperContainer> Container() const;
    std::string SendCurlRequest(std::string_view request);
    [[noreturn]] void FailFromCurl(int32_t result);
    [[noreturn]] void FailFromCurlStatus(int32_t httpStatus);

    std::string SendHttpRequest(std::string_view request);
    kwb::http::KWBHttpResponse PostReconnecting(kwb::http::KWBHttpClient& client, kwb::http::KWBHttpRequest& request);
    [[noreturn]] void FailFromClientStatus(const kwb::http::KWBHttpResponse& response);

    const Configuration& Config() const { return settings_->Config(); }

    ISessionOwner& owner_;
    CSessionHealth& health_;
    const kwb::http::CurlTarget center_;
    const CPtr<CSettings> settings_;
    kwb::http::CHttpClientPool clientPool_;
};

}  // namespace VORNSDK
