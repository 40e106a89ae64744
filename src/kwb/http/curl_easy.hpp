#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kwb/http/curl_multi.hpp"
#include "kwb/http/curl_options.hpp"
#include "kwb/http/curl_request.hpp"

struct curl_slist;

namespace kwb::http {

// A libcurl easy handle, set up once and then used for one POST after another.
class CurlEasy {
public:
    // Null when libcurl has no handle to give. `options` must outlive the handle.
    static std::unique_ptr<CurlEasy> Create(const CurlOptions& options);
    CurlEasy(const CurlEasy&) = delete;
    ~CurlEasy();

    // The request must stay as it is until the transfer has ended. Throws KWBAppExcep when its body cannot be read.
    void PrepareEasyHandle(CCURLWrapperRequest& request, const CurlTarget& target);

    // Runs the prepared transfer on this thread and returns libcurl's result. A cancellation point.
    int32_t Perform();
    int32_t HttpStatus() const;

    // Whether the transfer that ended with `result` broke on a kept connection before a byte of the answer came, as it
    // does where the server closed that connection just as the request went out. It is then set up to go once more,
    // on a new connection; once for each prepared transfer.
    bool SendAgainOnNewConnection(int32_t result);

    NativeCurlHandle Native() const { return easy_; }

    // Adds received bytes to the answer of the prepared request. False ends the transfer with a write error.
    bool StoreResponse(std::string_view bytes) noexcept;
    // Takes one header line of the answer. False ends the transfer when the headers leave the end of the body in
    // doubt or pass ResponseParser::kMaxHeaderSize, as our own client would refuse it.
    bool NoteHeaderLine(std::string_view line) noexcept;

private:
    CurlEasy(NativeCurlHandle easy, const CurlOptions& options);

    void SetProxy();
    void SetHeaders(const std::string& hostName);
    size_t DeclaredLength() const;
    int32_t PerformOnce();
    bool ReusedAConnection() const;
    bool Refuse(const char* why) noexcept;

    const NativeCurlHandle easy_;
    const CurlOptions& options_;
    curl_slist* headers_ = nullptr;
    std::string headersHostName_;
    CCURLWrapperRequest* request_ = nullptr;    // Of the transfer that was prepared last.
    std::optional<std::string> contentLength_;  // The first of the answer, as written.
    bool transferEncoded_ = false;              // The answer names a Transfer-Encoding.
    size_t headerBlockSize_ = 0;                // Of the answer's header lines so far.
    bool sentAgain_ = false;
    std::optional<CurlMulti> ownMulti_;  // For Perform: unlike curl_easy_perform, its wait can be interrupted.
};

}  // namespace kwb::http
