#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kwb/text/header_block.hpp"

namespace kwb::http {

constexpr int32_t kStatusOk = 200;
constexpr int32_t kStatusNotModified = 304;
constexpr int32_t kStatusNotFound = 404;
constexpr int32_t kStatusProxyAuthenticationRequired = 407;

class KWBHttpResponse {
public:
    // Takes the status line and the header lines. A status line that makes no sense gives status 0.
    void ParseHeaders(std::string_view block);

    int32_t GetStatusCode() const { return statusCode_; }
    const std::string& GetReason() const { return reason_; }
    const CHeaderLines& GetHeaders() const { return headers_; }

    bool IsKeepAlive() const;       // By "Connection".
    bool IsProxyKeepAlive() const;  // By "Proxy-Connection".

    // None without the header; 0 for a value that is no number. Of several, the first.
    std::optional<int32_t> GetContentLength() const;
    // Whether two Content-Length headers give different texts, which leaves the end of the body unknown.
    bool HasConflictingContentLengths() const;
    bool HasTransferEncoding() const;
    std::string GetLastModified() const;

    const std::string& GetBody() const { return body_; }
    void SetBody(std::string body) { body_ = std::move(body); }
    // Leaves the body empty.
    std::string TakeBody() { return std::move(body_); }

private:
    void ParseStatusLine(std::string_view line);
    bool SaysKeepAlive(std::string_view header) const;

    int32_t statusCode_ = 0;
    std::string reason_;
    CHeaderLines headers_;
    std::string body_;
};

}  // namespace kwb::http
