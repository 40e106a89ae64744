#pragma once

#include <string>
#include <string_view>

#include "kwb/text/header_block.hpp"

namespace kwb::http {

enum class ContentType { Xml = 0, Unspecified = 1, MultipartFormData = 2 };

// The header lines and the body of a request. Lines are sent in the order in which they were first set.
// A value that holds CR or LF raises KWBHttpClient::CException.
class KWBHttpRequest {
public:
    // Sets "Content-Length" too, also for an empty body.
    void SetBody(std::string_view body);
    const std::string& GetBody() const { return body_; }

    // False, and no header, for ContentType::Unspecified.
    bool SetContentType(ContentType type, std::string_view boundary = {});
    void SetIfModifiedSince(std::string_view date);
    void SetKeepAlive(bool keepAlive);
    void SetBasicAuthorization(std::string_view user, std::string_view password);

    void SetHeader(std::string_view name, std::string_view value);
    void RemoveHeader(std::string_view name);

    // Every line with its CR LF, but not the empty line that ends a block.
    const std::string& GetHeaderText() const { return headers_.Text(); }

private:
    CHeaderLines headers_;
    std::string body_;
};

// "Basic ", then "user:password" in base64: the value of an authorization header.
std::string BasicCredentials(std::string_view user, std::string_view password);

// Raises KWBHttpClient::CException if `text` would end the line that it is written into.
void RefuseLineBreaks(std::string_view text);

}  // namespace kwb::http
