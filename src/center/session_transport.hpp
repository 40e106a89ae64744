#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "center/session_health.hpp"
#include "kwb/http/client_pool.hpp"
#include "kwb/http/curl_request.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

// The body of an answer, left where the transport received it: in our own client's buffer, or in libcurl's request.
class CenterReply {
public:
    explicit CenterReply(std::string body) : body_(std::move(body)) {}
    // Throws KWBAppExcep when an answer that went to a file cannot be mapped.
    explicit CenterReply(kwb::CRefCount<kwb::http::CCURLWrapperRequest> transfer)
        : transfer_(std::move(transfer)), transferred_(transfer_->ResponseBody().GetData()) {}

    std::string_view Bytes() const { return transfer_ ? transferred_ : body_; }

private:
    std::string body_;
    kwb::CRefCount<kwb::http::CCURLWrapperRequest> transfer_;
    std::string_view transferred_;
};

// Carries a session's bytes over libcurl or our own HTTP client, turns each failure into the host's kind of error and
// tells the session's health about it. Thread-safe.
class CSessionTransport {
public:
    CSessionTransport(ISessionOwner& owner, CSessionHealth& health, kwb::http::CurlTarget center,
                      CPtr<CSettings> settings);

    const kwb::http::CurlTarget& GetCenter() const { return center_; }

    // Answers longer than kMaxReplySize are refused.
    CenterReply SendRequest(std::string_view request);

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
    CenterReply SendCurlRequest(std::string_view request);
    [[noreturn]] void FailFromCurl(int32_t result, const std::string& refusal);
    [[noreturn]] void FailFromCurlStatus(int32_t httpStatus);

    CenterReply SendHttpRequest(std::string_view request);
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
