#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kwb::http {

enum class HttpError : int32_t {
    ConnectFailed = 1,
    ConnectTimeout = 2,  // Also a connection that was refused.
    SendFailed = 3,
    SendTimeout = 4,
    BadFraming = 5,
    ReceiveTimeout = 6,
    RequestTimeout = 7,  // Not a byte of the response came.
    ReceiveFailed = 10,
    ProxyAuthentication = 11,
    BadRequest = 12,  // What was asked for cannot be put on the wire safely.
    NotFound = 13,    // Raised by the static downloader.
};

// Every failure of the HTTP client, known to callers as KWBHttpClient::CException.
class HttpException : public std::runtime_error {
public:
    HttpException(HttpError code, const std::string& message) : std::runtime_error(message), code_(code) {}

    HttpException(HttpError code, const std::string& message, int32_t socketError)
        : std::runtime_error(message + " - SocketError: " + std::to_string(socketError)),
          code_(code),
          socketError_(socketError) {}

    HttpError GetCode() const { return code_; }

    // 0 unless the socket failed.
    int32_t GetSocketError() const { return socketError_; }

private:
    HttpError code_;
    int32_t socketError_ = 0;
};

}  // namespace kwb::http
