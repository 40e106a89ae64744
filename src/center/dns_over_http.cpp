#include "center/dns_over_http.hpp"

#include <algorithm>

#include "kwb/base/ascii.hpp"
#include "kwb/base/trace.hpp"
#include "kwb/platform/clock.hpp"
#include "kwb/text/escaped_token_list.hpp"
#include "kwb/text/header_iterator.hpp"

#ifndef VORN_DNS_OVER_HTTP_HOST
#define VORN_DNS_OVER_HTTP_HOST "httpdns.vornsdk.invalid"
#endif

namespace VORNSDK {
namespace {

constexpr int32_t kLongestTtlSeconds = 999;

std::string QueryPath(std::span<const std::string> hostNames) {
    std::string path = "/httpdns?domains=";
    for (const std::string& name : hostNames) path += name + ',';
    if (!hostNames.empty()) path.pop_back();
    return path;
}

}  // namespace

void CDnsOverHttp::Refresh(std::span<const std::string> hostNames, const kwb::http::CProxySettings& proxy,
                           kwb::http::HttpClientOptions options) {
    if (IsFresh()) return;
    options.method = kwb::http::HttpMethod::Get;
    options.maxBodySize = kMaxAnswerSize;
    try {
        kwb::http::KWBHttpClient client(options);
        client.Open({.host = VORN_DNS_OVER_HTTP_HOST, .path = QueryPath(hostNames), .proxy = proxy});
        kwb::http::KWBHttpRequest request;
        client.SendRequest(request);
        const kwb::http::KWBHttpResponse response = client.ReadResponse();
        if (response.GetStatusCode() == kwb::http::kStatusOk) ParseReply(response.GetBody());
    } catch (const kwb::http::KWBHttpClient::CException& error) {
        kwb::KwbTrace("CSessionBroker::DnsOverHttp() - Got exception: %s", error.what());
    }
}

void CDnsOverHttp::ParseReply(std::string_view body) {
    addresses_.clear();
    minTtlSeconds_ = kLongestTtlSeconds;
    lastReplyTime_ = kwb::Clock::UnixSeconds();
    for (kwb::CHeaderIterator line(body); !line.AtEnd(); ++line) {
        if (kwb::StartsWithNoCase(line.GetName(), "domain")) AddAnswer(line.GetValue());
    }
}

void CDnsOverHttp::AddAnswer(std::string_view fields) {
    const kwb::CEscapedTokenList list(fields);
    if (list.Count() < 3) return;
    auto field = list.begin();
    std::string hostName = field++.GetString();
    const int32_t status = field++.GetInt();
    if (status != 0) return;
    addresses_.try_emplace(std::move(hostName), field++.GetString());
    if (!field.AtEnd()) minTtlSeconds_ = std::min(minTtlSeconds_, field.GetInt());
}

bool CDnsOverHttp::IsFresh() const { return kwb::Clock::UnixSeconds() - lastReplyTime_ < minTtlSeconds_; }

std::optional<std::string> CDnsOverHttp::Find(std::string_view hostName) const {
    const auto answer = addresses_.find(hostName);
    return answer == addresses_.end() ? std::nullopt : std::optional(answer->second);
}

}  // namespace VORNSDK
