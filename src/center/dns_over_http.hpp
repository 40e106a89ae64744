#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kwb/base/string_map.hpp"
#include "kwb/http/http_client.hpp"

namespace VORNSDK {

// Finds the centres' addresses for a machine that reaches the Internet only through a proxy. Not thread-safe.
class CDnsOverHttp {
public:
    // The longest answer that is read: what a DNS answer can hold. A longer one fails like a broken request.
    static constexpr size_t kMaxAnswerSize = 64 << 10;

    // Asks the service unless its last answer is still fresh. A failed request is traced and changes nothing.
    void Refresh(std::span<const std::string> hostNames, const kwb::http::CProxySettings& proxy,
                 kwb::http::HttpClientOptions options);

    // Replaces the answers with those of the lines "domain: <name>,<status>,<address>[,<seconds to live>]".
    void ParseReply(std::string_view body);

    bool IsFresh() const;
    std::optional<std::string> Find(std::string_view hostName) const;

private:
    void AddAnswer(std::string_view fields);

    kwb::CStaticHashMap<std::string> addresses_;
    int32_t minTtlSeconds_ = 0;
    int64_t lastReplyTime_ = 0;
};

}  // namespace VORNSDK
