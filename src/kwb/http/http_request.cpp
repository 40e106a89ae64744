/*
 * Gathers the header lines and body of a request. The setters of headers all pass through
 * SetHeader, which checks the value before it touches the lines, so a refused value leaves them as
 * they were.
 */
#include "kwb/http/http_request.hpp"

#include "kwb/base/base64.hpp"
#include "kwb/http/http_exception.hpp"

namespace kwb::http {

void KWBHttpRequest::SetBody(std::string_view body) {
    body_ = body;
    // Taken from the stored body in bytes, so the two agree as long as the body is changed only
    // through here.
    SetHeader("Content-Length", std::to_string(body_.size()));
}

// The boundary is written as given, without quotes, and must be the one that the body uses. Xml
// ignores it. For other types, a Content-Type set earlier stays.
bool KWBHttpRequest::SetContentType(ContentType type, std::string_view boundary) {
    switch (type) {
        case ContentType::Xml:
            SetHeader("Content-Type", " text/xml");
            return true;
        case ContentType::MultipartFormData:
            SetHeader("Content-Type", std::string("multipart/form-data; boundary=").append(boundary));
            return true;
        default:
            return false;
    }
}

void KWBHttpRequest::SetIfModifiedSince(std::string_view date) { SetHeader("If-Modified-Since", date); }

void KWBHttpRequest::SetKeepAlive(bool keepAlive) {
    if (keepAlive) {
        SetHeader("Connection", "Keep-Alive");
    } else {
        // Without this header an HTTP/1.0 connection ends after the response, so nothing needs to
        // be sent to ask for that.
        RemoveHeader("Connection");
    }
}

void KWBHttpRequest::SetBasicAuthorization(std::string_view user, std::string_view password) {
    SetHeader("Authorization", BasicCredentials(user, password));
}

void KWBHttpRequest::SetHeader(std::string_view name, std::string_view value) {
    RefuseLineBreaks(value);
    headers_.SetHeader(name, value);
}

void KWBHttpRequest::RemoveHeader(std::string_view name) { headers_.RemoveHeader(name, CHeaderLines::Occurrence::All); }

std::string BasicCredentials(std::string_view user, std::string_view password) {
    // User "ann" with password "x1" gives "Basic YW5uOngx". The receiver splits at the first
    // colon, so a user name cannot contain one, but a password can.
    return "Basic " + Base64Encode(std::string(user).append(":").append(password));
}

void RefuseLineBreaks(std::string_view text) {
    if (text.find_first_of("\r\n") != std::string_view::npos) {
        throw HttpException(HttpError::BadRequest, "KWBHttpClient - Line break in a host, path or header value");
    }
}

}  // namespace kwb::http
